// Line render elements end to end: lintra-host renders the demo scene with a line effect
// and line render elements set up by the scene description, each written to its own PNG.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/lintra-host/rendered_picture.h"

namespace lineelementrender {
namespace {

using nlohmann::json;
using renderedpicture::Picture;

constexpr int Width = 160;
constexpr int Height = 120;
constexpr const char* ElementBlock = "Lintra4 Line render element parameters";

// A line set with ID 1 drawing visible and hidden outlines of every object.
json LineEffect(bool elementOnly) {
    const json lineset = {{"class", "Lintra4_Lineset"},
                          {"main", {{"objects", {"*"}}}},
                          {"edgeVisible", {{"edgeOutlineVisible", true}}},
                          {"edgeHidden", {{"edgeOutlineHidden", true}}}};
    return {{"class", "Lintra4_Line"},
            {"main",
             {{"lineSizeType", 0}, {"RenderElementOnly", elementOnly}, {"linesets", {lineset}}}}};
}

json Element(const std::string& output, const json& params) {
    return {{"class", "Lintra4_LineRenderElement"}, {"output", output}, {ElementBlock, params}};
}

int Inked(const Picture& picture) {
    int count = 0;
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4)
        if (picture.rgba[i] > 128) ++count;
    return count;
}

class LineElementRenderTest : public renderedpicture::FolderRenderTest {
protected:
    LineElementRenderTest() : FolderRenderTest("lintra_line_element_", Width, Height) {}
};

TEST_F(LineElementRenderTest, ElementsGetTheirLinesOverTheirBackgroundAndLeaveTheFrame) {
    const json elements = {
        Element("hidden.png", {{"visibleLineEnable", false},
                               {"lineBackgroundColorEnable", true},
                               {"lineBackgroundColor", {1, 1, 1}}}),
        Element("visible.png", {{"hiddenLineEnable", false}}),
        Element("no_set_1.png", {{"linesetID", {false, true, true, true, true, true, true, true}},
                                 {"lineBackgroundColorEnable", true},
                                 {"lineBackgroundColor", {0, 0, 1}}})};
    const Picture plain = Render("plain", {{"demo", true}, {"effects", {LineEffect(false)}}});
    const Picture withElements =
        Render("elements",
               {{"demo", true}, {"effects", {LineEffect(false)}}, {"renderElements", elements}});
    ASSERT_EQ(plain.width, Width);
    EXPECT_EQ(withElements.rgba, plain.rgba) << "the elements change the main picture";

    const Picture hidden = Read("hidden.png");
    const Picture visible = Read("visible.png");
    const Picture none = Read("no_set_1.png");
    ASSERT_EQ(hidden.width, Width);
    ASSERT_EQ(visible.width, Width);
    ASSERT_EQ(none.width, Width);
    const std::uint8_t* corner = hidden.At(0, 0);
    EXPECT_EQ(json({corner[0], corner[1], corner[2], corner[3]}), json({255, 255, 255, 0}));
    EXPECT_GT(Inked(hidden), 20);
    EXPECT_GT(Inked(visible), 20);
    EXPECT_NE(hidden.rgba, visible.rgba);
    // The only line set has ID 1: its element is background throughout.
    for (std::size_t i = 0; i < none.rgba.size(); i += 4)
        ASSERT_EQ(json({none.rgba[i], none.rgba[i + 1], none.rgba[i + 2], none.rgba[i + 3]}),
                  json({0, 0, 255, 0}))
            << i / 4;

    // With "RenderElementOnly" the main picture has no lines and the elements keep theirs.
    const Picture noLines = Render("no_lines", {{"demo", true}, {"effects", json::array()}});
    const Picture elementOnly =
        Render("element_only",
               {{"demo", true}, {"effects", {LineEffect(true)}}, {"renderElements", elements}});
    EXPECT_NE(noLines.rgba, plain.rgba);
    EXPECT_EQ(elementOnly.rgba, noLines.rgba);
    EXPECT_EQ(Read("hidden.png").rgba, hidden.rgba);
}

// --no-lines takes out every effect of a scene file, however many it holds: the picture is the
// one of the scene without effects, while the same file rendered with its effects has lines.
TEST_F(LineElementRenderTest, NoLinesAppliesNoneOfTheEffectsOfASceneFile) {
    constexpr int Effects = 9;
    json effects = json::array();
    for (int i = 0; i < Effects; ++i)
        effects.push_back(LineEffect(false));
    std::ofstream(folder / "many.json") << json{{"demo", true}, {"effects", effects}}.dump();
    const std::string save = "cd '" + folder.string() + "' && '" + LNT4_HOST_PROGRAM + "' save '" +
                             LNT4_DLT_2017 +
                             "' --root root --quiet --scene many.json --output many.scene "
                             ">save.log 2>&1";
    ASSERT_EQ(std::system(save.c_str()), 0);
    const Picture noLines = Render("no_lines", {{"demo", true}, {"effects", json::array()}});
    const std::string size =
        " --width " + std::to_string(Width) + " --height " + std::to_string(Height);
    for (const bool lines : {true, false}) {
        SCOPED_TRACE(lines ? "with its effects" : "--no-lines");
        const renderedpicture::RunResult run = renderedpicture::RenderIn(
            folder, "--scene many.scene --output many.png" + size + (lines ? "" : " --no-lines"));
        ASSERT_EQ(run.status, 0) << run.said;
        const Picture many = Read("many.png");
        ASSERT_EQ(many.width, Width);
        EXPECT_EQ(many.rgba == noLines.rgba, !lines);
    }
}

}  // namespace
}  // namespace lineelementrender
