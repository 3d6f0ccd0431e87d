// What a render says on stderr besides its faults: the plug-in's message boxes, which no
// one sees in a program without windows, and effects that cannot draw anything.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/lintra-host/rendered_picture.h"

namespace runmessages {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class RunMessagesTest : public ::testing::Test {
protected:
    void SetUp() override { folder = renderedpicture::MakeRenderFolder("lnt4_run_messages_"); }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    renderedpicture::RunResult Render(const json& scene, bool quiet, const std::string& more = "") {
        std::ofstream(folder / "scene.json") << scene.dump();
        return renderedpicture::RenderIn(
            folder, "--scene scene.json --output out.png --width 64 --height 48" + more, "", quiet);
    }
    // A gradation defaults file asking for more zones than a toon material keeps: the
    // plug-in shows a message box when the scene's toon material is made.
    json SceneShowingAMessageBox() {
        const fs::path configs =
            folder / "root/C/Users/Public/Documents/QUOLT/Lintra 4 for 3ds Max/Configs";
        fs::create_directories(configs);
        // Sound zones, so that the file is taken: the first 200 of them are kept.
        std::ofstream ini(configs / "lintra4_gradation.ini");
        ini << "[Default]\r\nZoneNum=999\r\n";
        for (int i = 0; i < 200; ++i)
            ini << i << "_posMin=" << i * 0.5 << "\r\n"
                << i << "_posMax=" << (i + 1) * 0.5 << "\r\n";
        return {{"demo", true},
                {"materials", {{{"class", "Lintra4_Material"}, {"nodes", {"Box"}}}}}};
    }

    static constexpr const char* ZonesWarning =
        "lintra-host: warning: Lintra 4: Maximum number of zones exceeded.\n";
    fs::path folder;
};

TEST_F(RunMessagesTest, ThePluginsMessageBoxesAreWarningsUnlessQuiet) {
    const json scene = SceneShowingAMessageBox();
    const renderedpicture::RunResult shown = Render(scene, false);
    EXPECT_EQ(shown.status, 0) << shown.said;
    EXPECT_NE(shown.said.find(ZonesWarning), std::string::npos) << shown.said;
    EXPECT_NE(shown.said.find("the render went on after the message above"), std::string::npos)
        << shown.said;

    const renderedpicture::RunResult quiet = Render(scene, true);
    EXPECT_EQ(quiet.status, 0) << quiet.said;
    EXPECT_EQ(quiet.said.find("warning"), std::string::npos) << quiet.said;
}

// The box came while the description was made; the merge after it fails the run.
TEST_F(RunMessagesTest, AMessageBoxIsToldAlsoWhenALaterStepFailsTheRender) {
    std::ofstream(folder / "damaged.scene") << "not a scene";
    const renderedpicture::RunResult run =
        Render(SceneShowingAMessageBox(), false, " --merge damaged.scene");
    EXPECT_EQ(run.status, 1) << run.said;
    EXPECT_NE(run.said.find("damaged.scene: not a scene file"), std::string::npos) << run.said;
    EXPECT_NE(run.said.find(ZonesWarning), std::string::npos) << run.said;
    EXPECT_EQ(run.said.find("went on"), std::string::npos) << run.said;
}

TEST_F(RunMessagesTest, AnEffectWithoutLinesetsSaysItDrawsNoLines) {
    const json line = {{"class", "Lintra4_Line"}};
    const json lineset = {{"class", "Lintra4_Line"},
                          {"main", {{"linesets", {{{"class", "Lintra4_Lineset"}}}}}}};
    const renderedpicture::RunResult run =
        Render({{"demo", true}, {"effects", {lineset, line}}}, true);
    EXPECT_EQ(run.status, 0) << run.said;
    EXPECT_NE(run.said.find("lintra-host: warning: effects[1] has no line sets: it draws no lines"),
              std::string::npos)
        << run.said;
    EXPECT_EQ(run.said.find("effects[0] has no"), std::string::npos) << run.said;
}

}  // namespace
}  // namespace runmessages
