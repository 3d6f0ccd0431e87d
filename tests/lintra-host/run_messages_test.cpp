// What a render says on stderr besides its faults: the plug-in's message boxes, which no
// one sees in a program without windows, and effects that cannot draw anything.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// A name reaches a message as the scene gives it, and a terminal would act on its control
// bytes: they are shown quoted, on stdout (the "wrote" lines) as on stderr (faults and
// warnings), so no message is split, recoloured or cut short.
TEST_F(RunMessagesTest, NamesInMessagesShowTheirControlBytesQuoted) {
    const json savingTwo = {
        {"demo", true},
        {"effects",
         {{{"class", "Lintra4_Line"},
           {"main",
            {{"linesets",
              {{{"class", "Lintra4_Lineset"}, {"main", {{"save", "\x1B[31mred.ln4"}}}},
               {{"class", "Lintra4_Lineset"}, {"main", {{"save", "new\nline.ln4"}}}}}}}}}}}};
    struct Case {
        const char* what;
        std::string description;  // the scene description's text
        int status;
        std::vector<std::string> said;  // each in the run's output
    };
    const Case cases[] = {
        {"files written",
         savingTwo.dump(),
         0,
         {"\nwrote \\x1B[31mred.ln4 (", "\nwrote new\\x0Aline.ln4 ("}},
        {"a NUL in a key",
         "{\"demo\": true, \"a\\u0000b\": 1}",
         1,
         {"lintra-host: bad scene description \"scene.json\": a\\x00b: a key holds a NUL "
          "character\n"}},
        {"a name the scene lacks",
         json{{"demo", true},
              {"materials", {{{"class", "Lintra4_Material"}, {"nodes", {"\x1B[2J\x7F"}}}}}}
             .dump(),
         1,
         {"no object named \"\\x1B[2J\\x7F\"\n"}},
        {"a file that cannot be written",
         json{{"demo", true},
              {"effects",
               {{{"class", "Lintra4_Line"}},
                {{"class", "Lintra4_Fileout"},
                 {"lintra4_fileout", {{"fileType", 1}, {"fileName", "no\tfolder/\x01.eps"}}}}}}}
             .dump(),
         0,
         {"warning: effects[1].lintra4_fileout.fileName: \"no\\x09folder/\\x01.eps\": "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(folder / "scene.json", std::ios::binary) << c.description;
        const renderedpicture::RunResult run = renderedpicture::RenderIn(
            folder, "--scene scene.json --output out.png --width 16 --height 12");
        EXPECT_EQ(run.status, c.status) << run.said;
        for (const std::string& text : c.said)
            EXPECT_NE(run.said.find(text), std::string::npos) << text << "\n" << run.said;
        for (const char raw : {'\x1B', '\x01', '\t', '\x7F', '\0'})
            EXPECT_EQ(run.said.find(raw), std::string::npos) << int(raw) << "\n" << run.said;
        EXPECT_EQ(run.said.find("\nline.ln4"), std::string::npos) << run.said;
    }
}

}  // namespace
}  // namespace runmessages
