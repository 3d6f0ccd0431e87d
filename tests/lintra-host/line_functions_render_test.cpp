// The line-functions material end to end: lintra-host renders a scene built for it, and the
// tests count line pixels by colour on the line render element's picture. A camera above
// looks at a square slab, Front, whose toon material carries the line functions; behind it
// stand two more slabs, Back on the right and Third on the left, whose inner edges Front
// hides, and a plank runs through Front, so that an intersection line crosses its face.
// Visible lines are black, hidden lines blue.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/lintra-host/rendered_picture.h"

namespace linefunctionsrender {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using renderedpicture::Picture;

constexpr int Width = 320;
constexpr int Height = 240;

// Picture regions, [from, to) in columns and rows.
struct Region {
    int fromX, toX;
    int fromY, toY;
};
// Where Front hides the inner edges of Back and of Third.
constexpr Region BackBehindFront{186, 220, 64, 104};
constexpr Region ThirdBehindFront{100, 135, 64, 104};
// Where the plank meets Front's face: the intersection line alone.
constexpr Region Junction{152, 168, 112, 122};
// Back's top outline, which nothing hides.
constexpr Region BackTop{200, 270, 10, 30};

struct Counts {
    int black = 0;
    int blue = 0;
    int red = 0;
};

Counts CountLines(const Picture& lines, const Region& r) {
    Counts c;
    for (int y = r.fromY; y < r.toY; ++y) {
        for (int x = r.fromX; x < r.toX; ++x) {
            const std::uint8_t* p = lines.At(x, y);
            if (p[3] < 128) continue;
            const bool redish = p[0] > 128, blueish = p[2] > 128;
            if (!redish && !blueish && p[1] < 80)
                ++c.black;
            else if (blueish && p[0] < 80)
                ++c.blue;
            else if (redish && p[2] < 80)
                ++c.red;
        }
    }
    return c;
}

// Four boxes: three slabs 30 x 2 x 30 and a plank 6 x 30 x 2 through the first.
void WriteSceneFiles(const fs::path& folder) {
    struct Box {
        const char* name;
        float cx, cy, cz, hx, hy, hz;
    };
    const Box boxes[] = {{"Front", 0, 100, 0, 15, 1, 15},
                         {"Back", 27, 160, 0, 15, 1, 15},
                         {"Third", -27, 160, 0, 15, 1, 15},
                         {"Plank", 0, 100, 0, 3, 15, 1}};
    std::ofstream obj(folder / "slabs.obj");
    obj << "mtllib slabs.mtl\n";
    int base = 0;
    for (const Box& b : boxes) {
        for (int k = 0; k < 8; ++k) {
            const int sx = (k == 1 || k == 2 || k == 5 || k == 6) ? 1 : -1;
            const int sy = (k == 2 || k == 3 || k == 6 || k == 7) ? 1 : -1;
            const int sz = k < 4 ? -1 : 1;
            obj << "v " << b.cx + sx * b.hx << ' ' << b.cy + sy * b.hy << ' ' << b.cz + sz * b.hz
                << '\n';
        }
        obj << "o " << b.name << "\nusemtl Paper\n";
        const int faces[6][4] = {{1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7},
                                 {4, 1, 5, 8}, {5, 6, 7, 8}, {1, 4, 3, 2}};
        for (const auto& f : faces)
            obj << "f " << base + f[0] << ' ' << base + f[1] << ' ' << base + f[2] << ' '
                << base + f[3] << '\n';
        base += 8;
    }
    std::ofstream(folder / "slabs.mtl") << "newmtl Paper\nKd 0.8 0.8 0.8\n";
}

class LineFunctionsRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = renderedpicture::MakeRenderFolder("lintra_line_functions_render_");
        WriteSceneFiles(folder);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(folder, ec);
        renders.clear();
    }

    // The scene with Front's line functions set by `functions` (the block "basic").
    static json Scene(const json& functions) {
        json lineset = {
            {"class", "Lintra4_Lineset"},
            {"main", {{"objects", {"*"}}}},
            {"edgeVisible",
             {{"edgeOutlineVisible", true},
              {"edgeObjectVisible", false},
              {"edgeIsectVisible", true},
              {"edgeSmoothVisible", false},
              {"edgeMatIDVisible", false}}},
            {"edgeHidden", {{"edgeOutlineHidden", true}}},
            {"references",
             {{{"index", "brush"}, {"basic", {{"color", {0, 0, 0}}, {"size", 2}}}},
              {{"index", "brush_Hidden"}, {"basic", {{"color", {0, 0, 1}}, {"size", 2}}}}}}};
        return {{"objects", {{{"file", "slabs.obj"}}}},
                {"camera", {{"position", {0, 0, 40}}, {"target", {0, 100, 0}}, {"fov", 40}}},
                {"lights",
                 {{{"type", "directional"}, {"position", {0, -100, 50}}, {"target", {0, 0, 0}}}}},
                {"materials",
                 {{{"class", "Lintra4_Material"},
                   {"nodes", {"Front"}},
                   {"basic", {{"lineFunctionsMaterial", {{"basic", functions}}}}}}}},
                {"effects",
                 {{{"class", "Lintra4_Line"},
                   {"main", {{"lineSizeType", 0}, {"linesets", {lineset}}}}}}},
                {"renderElements",
                 {{{"class", "Lintra4_LineRenderElement"}, {"output", "lines.png"}}}}};
    }

    // The lines of the render; a failed render fails the test and answers an empty picture.
    static const Picture& RenderLines(const json& functions) {
        const std::string key = functions.dump();
        if (auto found = renders.find(key); found != renders.end()) return found->second;
        Picture& lines = renders[key];
        const std::string name = "scene" + std::to_string(renders.size());
        if (!renderedpicture::RenderScene(folder, name, Scene(functions), Width, Height))
            return lines;
        // The element's picture is written again by every render; read it now.
        lines = renderedpicture::ReadPicture(folder / "lines.png");
        if (lines.width != Width || lines.height != Height) lines = {};
        return lines;
    }
    static Counts In(const json& functions, const Region& region) {
        const Picture& lines = RenderLines(functions);
        return lines.width == Width ? CountLines(lines, region) : Counts{};
    }

    static inline fs::path folder;
    static inline std::map<std::string, Picture> renders;
};

// Without line functions Front hides the inner edges behind it: blue lines.
TEST_F(LineFunctionsRenderTest, WithoutFunctionsFrontHidesTheEdgesBehindIt) {
    const json none = json::object();
    for (const Region& r : {BackBehindFront, ThirdBehindFront}) {
        const Counts c = In(none, r);
        EXPECT_GT(c.blue, 40);
        EXPECT_EQ(c.black, 0);
    }
    EXPECT_GT(In(none, Junction).black, 20);
    EXPECT_EQ(In(none, BackTop).red, 0);
}

// "maskingDisable": Front hides no lines, so the edges behind it are drawn as visible.
TEST_F(LineFunctionsRenderTest, MaskingDisabledShowsEveryHiddenEdgeAsVisible) {
    const json functions = {{"maskingDisable", true}};
    for (const Region& r : {BackBehindFront, ThirdBehindFront}) {
        const Counts c = In(functions, r);
        EXPECT_EQ(c.blue, 0);
        EXPECT_GT(c.black, 40);
    }
}

// Masking off for listed targets only: Back's edges show, Third's stay hidden. With masking
// disabled the list has no say.
TEST_F(LineFunctionsRenderTest, MaskingOffTargetsShowsOnlyTheListedObject) {
    const json functions = {{"maskingOffTargetsEnable", true}, {"maskingOffObjects", {"Back"}}};
    const Counts back = In(functions, BackBehindFront);
    EXPECT_EQ(back.blue, 0);
    EXPECT_GT(back.black, 40);
    const Counts third = In(functions, ThirdBehindFront);
    EXPECT_GT(third.blue, 40);
    EXPECT_EQ(third.black, 0);

    // A listed material: every object that wears it shows its edges.
    const json byMaterial = {{"maskingOffTargetsEnable", true}, {"maskingOffMtls", {"Paper"}}};
    for (const Region& r : {BackBehindFront, ThirdBehindFront}) {
        const Counts c = In(byMaterial, r);
        EXPECT_EQ(c.blue, 0);
        EXPECT_GT(c.black, 40);
    }

    // The switch off, the list does nothing.
    const json off = {{"maskingOffObjects", {"Back"}}};
    EXPECT_GT(In(off, BackBehindFront).blue, 40);
}

// Hidden-line masking of listed targets: Back's edges behind Front are not drawn at all.
TEST_F(LineFunctionsRenderTest, MaskHiddenLinesTargetsRemovesTheListedObjectsHiddenLines) {
    const json functions = {{"maskHiddenLinesTargetsEnable", true},
                            {"maskHiddenLinesObjects", {"Back"}}};
    const Counts back = In(functions, BackBehindFront);
    EXPECT_EQ(back.blue, 0);
    EXPECT_EQ(back.black, 0);
    EXPECT_GT(In(functions, ThirdBehindFront).blue, 40);
    // Masking disabled wins over the target list: the edges show as visible lines.
    const json both = {{"maskingDisable", true},
                       {"maskHiddenLinesTargetsEnable", true},
                       {"maskHiddenLinesObjects", {"Back"}}};
    EXPECT_GT(In(both, BackBehindFront).black, 40);
}

TEST_F(LineFunctionsRenderTest, IntersectionOffRemovesTheLineWhereThePlankMeetsFront) {
    EXPECT_GT(In(json::object(), Junction).black, 20);
    EXPECT_EQ(In({{"isectDisable", true}}, Junction).black, 0);
}

// Front's outline turns red, fully or partway; Back's outline keeps its black.
TEST_F(LineFunctionsRenderTest, ColorReplaceRecoloursOnlyTheMaterialsKind) {
    const json red = {{"replaceEnableOutline", true}, {"replaceColorOutline", {1, 0, 0}}};
    const Picture& lines = RenderLines(red);
    ASSERT_EQ(lines.width, Width);
    const Counts whole = CountLines(lines, {0, Width, 0, Height});
    EXPECT_GT(whole.red, 300);
    EXPECT_EQ(In(red, BackTop).red, 0);
    EXPECT_GT(In(red, BackTop).black, 40);
    // The intersection kind keeps its colour.
    EXPECT_GT(In(red, Junction).black, 20);

    // Half the amount lies halfway between black and red: 0.5 is 188 in the picture's sRGB.
    json half = red;
    half["replaceAmountOutline"] = 50;
    const Picture& halfLines = RenderLines(half);
    ASSERT_EQ(halfLines.width, Width);
    int halfway = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const std::uint8_t* p = halfLines.At(x, y);
            if (p[3] == 255 && p[0] > 175 && p[0] < 200 && p[1] < 20 && p[2] < 20) ++halfway;
        }
    EXPECT_GT(halfway, 100);
    // Switched off, the colour does nothing.
    EXPECT_EQ(
        CountLines(RenderLines({{"replaceColorOutline", {1, 0, 0}}}), {0, Width, 0, Height}).red,
        0);
}

// Two materials that list each other's objects render: Back wears one that masks Front, while
// Front's masks Back, whose edges behind Front then show as visible lines as they do alone.
TEST_F(LineFunctionsRenderTest, MaterialsListingEachOthersObjectsRender) {
    const json functions = {{"maskingOffTargetsEnable", true}, {"maskingOffObjects", {"Back"}}};
    json scene = Scene(functions);
    scene["materials"].push_back(
        {{"class", "Lintra4_Material"},
         {"nodes", {"Back"}},
         {"basic",
          {{"lineFunctionsMaterial",
            {{"basic", {{"maskingOffTargetsEnable", true}, {"maskingOffObjects", {"Front"}}}}}}}}});
    ASSERT_TRUE(renderedpicture::RenderScene(folder, "mutual", scene, Width, Height));
    const Picture lines = renderedpicture::ReadPicture(folder / "lines.png");
    ASSERT_EQ(lines.width, Width);
    const Counts back = CountLines(lines, BackBehindFront);
    EXPECT_EQ(back.blue, 0);
    EXPECT_GT(back.black, 40);
    EXPECT_GT(CountLines(lines, ThirdBehindFront).blue, 40);
}

}  // namespace
}  // namespace linefunctionsrender
