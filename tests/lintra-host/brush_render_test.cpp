// Brushes end to end: lintra-host renders a square slab, seen head-on through an
// orthographic camera, with one line set drawing its outline, whose main visible brush the
// scene description edits. The tests read the brush's settings back off the PNGs: the line
// render element's picture (the lines alone over transparent black) and the main picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/lintra-host/rendered_picture.h"

namespace brushrender {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int Width = 160;
constexpr int Height = 120;

using renderedpicture::Picture;
using renderedpicture::ReadPicture;

// One side of the square's outline: a window across the line, and the positions along it
// that stay clear of the corners.
struct Side {
    bool vertical = true;  // a column of rows (left, right) or a row of columns (top, bottom)
    int acrossFrom = 0;    // the window across the line, [from, to)
    int acrossTo = 0;
    int alongFrom = 0;  // positions along the line, [from, to)
    int alongTo = 0;
};

// The square spans about x 35..125 and y 15..105.
constexpr Side Left{true, 22, 50, 28, 92};
constexpr Side Right{true, 110, 138, 28, 92};
constexpr Side Top{false, 2, 30, 48, 112};
constexpr Side Bottom{false, 90, 118, 48, 112};
constexpr Side Sides[] = {Left, Right, Top, Bottom};

// The line across one position of a side: its ink (coverage summed across, which is its
// width in pixels), its centre, its most covered pixel.
struct Cross {
    float ink = 0.0f;
    float centre = 0.0f;
    int coreX = 0;
    int coreY = 0;
    float coreAlpha = 0.0f;
};

Cross CrossAt(const Picture& lines, const Side& side, int along) {
    Cross c;
    float moment = 0.0f;
    for (int across = side.acrossFrom; across < side.acrossTo; ++across) {
        const int x = side.vertical ? across : along;
        const int y = side.vertical ? along : across;
        const float a = lines.Alpha(x, y);
        c.ink += a;
        moment += a * static_cast<float>(across);
        if (a > c.coreAlpha) {
            c.coreAlpha = a;
            c.coreX = x;
            c.coreY = y;
        }
    }
    c.centre = c.ink > 0.0f ? moment / c.ink : 0.0f;
    return c;
}

std::vector<Cross> CrossesOf(const Picture& lines, const Side& side) {
    std::vector<Cross> crosses;
    for (int along = side.alongFrom; along < side.alongTo; ++along)
        crosses.push_back(CrossAt(lines, side, along));
    return crosses;
}

float Median(std::vector<float> values) {
    if (values.empty()) return 0.0f;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The line's width in pixels along the left side: the median ink across it.
float LineWidth(const Picture& lines) {
    std::vector<float> inks;
    for (const Cross& c : CrossesOf(lines, Left))
        inks.push_back(c.ink);
    return Median(inks);
}

// The widths along all four sides, corners left out.
std::vector<float> OutlineWidths(const Picture& lines) {
    std::vector<float> inks;
    for (const Side& side : Sides)
        for (const Cross& c : CrossesOf(lines, side))
            inks.push_back(c.ink);
    return inks;
}

// The most covered pixel of the left side at mid-height, where the line is whole.
Cross CoreOf(const Picture& lines) {
    return CrossAt(lines, Left, Height / 2);
}

// How far the left line's centre wanders, in pixels (largest minus smallest).
float CentreSpread(const Picture& lines) {
    float low = 1e9f, high = -1e9f;
    for (const Cross& c : CrossesOf(lines, Left)) {
        if (c.ink < 0.05f) continue;
        low = std::min(low, c.centre);
        high = std::max(high, c.centre);
    }
    return high >= low ? high - low : 0.0f;
}

// Runs along the left line: lengths of the drawn pieces (ink above half the line's width)
// and of the gaps between them, whole runs only.
struct Runs {
    std::vector<int> drawn;
    std::vector<int> gaps;
};

Runs RunsOf(const Picture& lines, float width) {
    Runs runs;
    const std::vector<Cross> crosses = CrossesOf(lines, Left);
    std::vector<std::pair<bool, int>> all;
    for (const Cross& c : crosses) {
        const bool drawn = c.ink > 0.5f * width;
        if (all.empty() || all.back().first != drawn)
            all.push_back({drawn, 1});
        else
            ++all.back().second;
    }
    // The first and last runs are cut by the window.
    for (std::size_t i = 1; i + 1 < all.size(); ++i)
        (all[i].first ? runs.drawn : runs.gaps).push_back(all[i].second);
    return runs;
}

float Mean(const std::vector<int>& values) {
    if (values.empty()) return 0.0f;
    return static_cast<float>(std::accumulate(values.begin(), values.end(), 0)) /
           static_cast<float>(values.size());
}

// How deep the left line's streaks are: in each row, the deepest pixel inside the line
// below the lower of the most covered pixels on either side of it (0 for a line whose
// coverage rises to one plateau and falls, as a solid brush draws it); the median over rows.
float StreakDepth(const Picture& lines) {
    std::vector<float> depths;
    for (int y = Left.alongFrom; y < Left.alongTo; ++y) {
        std::vector<float> across;
        for (int x = Left.acrossFrom; x < Left.acrossTo; ++x)
            across.push_back(lines.Alpha(x, y));
        float deepest = 0.0f;
        for (std::size_t i = 1; i + 1 < across.size(); ++i) {
            const float before = *std::max_element(across.begin(), across.begin() + i);
            const float after = *std::max_element(across.begin() + i + 1, across.end());
            deepest = std::max(deepest, std::min(before, after) - across[i]);
        }
        depths.push_back(deepest);
    }
    return Median(depths);
}

// 8-bit sRGB of a linear channel, as the program writes colours (alpha stays linear).
int Srgb8(float linear) {
    const float v =
        linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

float Linear(int srgb8) {
    const float v = static_cast<float>(srgb8) / 255.0f;
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

// The two pictures of one render.
struct Render {
    Picture main;
    Picture lines;
};

// Renders the square with the main visible brush edited by `brush` (the members of a
// reference entry: blocks and the brush's own references), once per brush.
class BrushRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = renderedpicture::MakeRenderFolder("lintra_brush_render_");
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(folder, ec);
        renders.clear();
    }

    static json Scene(const json& brush) {
        json entry = brush;
        entry["index"] = "brush";
        json lineset = renderedpicture::OutlineLineset({"*"});
        lineset["references"] = json::array({entry});
        json scene = renderedpicture::SquareScene(lineset);
        scene["renderElements"] = {
            {{"class", "Lintra4_LineRenderElement"}, {"output", "lines.png"}}};
        return scene;
    }

    // The render of the brush; a failed render fails the test and answers empty pictures.
    static const Render& RenderOf(const json& brush) {
        const std::string key = brush.dump();
        if (auto found = renders.find(key); found != renders.end()) return found->second;
        const std::string name = "scene" + std::to_string(renders.size());
        Render& r = renders[key];
        if (!renderedpicture::RenderScene(folder, name, Scene(brush), Width, Height)) return r;
        r.main = ReadPicture(folder / (name + ".png"));
        // The element's picture is written again by every render; read it now.
        r.lines = ReadPicture(folder / "lines.png");
        return r;
    }

    static inline fs::path folder;
    static inline std::map<std::string, Render> renders;
};

// The default brush: a solid black line of one pixel, straight, even and whole all round.
TEST_F(BrushRenderTest, DefaultBrushDrawsAThinSolidBlackOutline) {
    const Render& r = RenderOf(json::object());
    ASSERT_EQ(r.lines.width, Width);
    EXPECT_NEAR(LineWidth(r.lines), 1.0f, 0.25f);
    for (float ink : OutlineWidths(r.lines))
        ASSERT_NEAR(ink, 1.0f, 0.25f);
    const Cross core = CoreOf(r.lines);
    const std::uint8_t* c = r.lines.At(core.coreX, core.coreY);
    EXPECT_LE(std::max({c[0], c[1], c[2]}), 2);
    EXPECT_LT(CentreSpread(r.lines), 0.5f);
    EXPECT_TRUE(RunsOf(r.lines, 1.0f).gaps.empty());
}

// Each case renders a brush that differs from its base brush in one setting, and checks
// on the pictures that the line changed as the setting says. The base is the default brush
// or, where the measure needs a line whose middle is fully covered, the same made wider.
struct BrushCase {
    const char* name;
    const char* base;   // brush edits, as in a reference entry
    const char* brush;  // the base's edits with one setting changed
    std::function<void(const Render& base, const Render& changed)> check;
};

void ExpectColour(const Picture& picture, int x, int y, std::array<int, 3> rgb, int tolerance) {
    const std::uint8_t* p = picture.At(x, y);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(p[i], rgb[static_cast<std::size_t>(i)], tolerance) << "channel " << i;
}

// The engine draws a solid line of size s >= 2 with radius (s + 2) / 2 at full
// antialiasing, its soft edge taking half a pixel on each side: s + 1 pixels of ink across.
// Below 2 the radius scales with the size: size 1 gives one pixel.
const BrushCase BrushCases[] = {
    {"size: the line is one pixel wider than the size", "{}", R"({"basic": {"size": 4}})",
     [](const Render& base, const Render& changed) {
         EXPECT_NEAR(LineWidth(base.lines), 1.0f, 0.25f);
         EXPECT_NEAR(LineWidth(changed.lines), 5.0f, 0.25f);
     }},
    {"colour: the line's middle has the brush colour", R"({"basic": {"size": 4}})",
     R"({"basic": {"size": 4, "color": [1, 0.5, 0]}})",
     [](const Render& base, const Render& changed) {
         const Cross core = CoreOf(changed.lines);
         ASSERT_GT(core.coreAlpha, 0.97f);
         const std::array<int, 3> orange{255, Srgb8(0.5f), 0};
         ExpectColour(changed.lines, core.coreX, core.coreY, orange, 2);
         ExpectColour(changed.main, core.coreX, core.coreY, orange, 2);
         ExpectColour(base.lines, core.coreX, core.coreY, {0, 0, 0}, 2);
     }},
    {"alpha: the line covers that fraction", R"({"basic": {"size": 4}})",
     R"({"basic": {"size": 4, "alpha": 50}})",
     [](const Render& base, const Render& changed) {
         EXPECT_GT(CoreOf(base.lines).coreAlpha, 0.97f);
         EXPECT_NEAR(CoreOf(changed.lines).coreAlpha, 0.5f, 0.01f);
         EXPECT_NEAR(LineWidth(changed.lines), 0.5f * LineWidth(base.lines), 0.05f);
     }},
    {"blend: an additive line lightens the slab a normal one darkens",
     R"({"basic": {"size": 4, "color": [0.25, 0.25, 0.25]}})",
     R"({"basic": {"size": 4, "color": [0.25, 0.25, 0.25], "blend": 1}})",
     [](const Render& base, const Render& changed) {
         // A pixel of the line's inner half, over the slab and fully covered.
         const int y = Height / 2;
         const int x = static_cast<int>(std::lround(CrossAt(base.lines, Left, y).centre)) + 1;
         ASSERT_GT(base.lines.Alpha(x, y), 0.97f);
         const int slab = changed.main.At(Width / 2, y)[0];
         EXPECT_NEAR(base.main.At(x, y)[0], Srgb8(0.25f), 2);
         EXPECT_NEAR(changed.main.At(x, y)[0], Srgb8(std::min(Linear(slab) + 0.25f, 1.0f)), 2);
         EXPECT_GT(changed.main.At(x, y)[0], slab);
     }},
    {"dashes: pieces and gaps of the stroke length and space", "{}",
     R"({"basic": {"detail": {"stroke": {"strokeStyle": 1, "strokeLength": 10,
         "strokeSpace": 6}}}})",
     [](const Render& base, const Render& changed) {
         EXPECT_TRUE(RunsOf(base.lines, 1.0f).gaps.empty());
         const Runs runs = RunsOf(changed.lines, 1.0f);
         ASSERT_GE(runs.gaps.size(), 3u);
         // Each piece's round ends lengthen it by the line's width, one pixel, and
         // shorten the gaps as much.
         EXPECT_NEAR(Mean(runs.drawn), 11.0f, 0.5f);
         EXPECT_NEAR(Mean(runs.gaps), 5.0f, 0.5f);
     }},
    {"tip type: a multiple tip draws streaks along the line", R"({"basic": {"size": 12}})",
     R"({"basic": {"size": 12, "detail": {"basic": {"type": 1}}}})",
     [](const Render& base, const Render& changed) {
         EXPECT_EQ(StreakDepth(base.lines), 0.0f);
         EXPECT_GT(StreakDepth(changed.lines), 0.2f);
     }},
    {"size map: a map black everywhere at half amount halves the radius",
     R"({"basic": {"size": 4}})",
     // The brush detail is a map that evaluates to black everywhere.
     R"({"basic": {"size": 4, "sizeMapAmount": 50, "sizeMap": {"class": "Lintra4_BrushDetail"}}})",
     [](const Render& base, const Render& changed) {
         // Ink across is twice the radius less the soft edge's pixel.
         EXPECT_NEAR(LineWidth(changed.lines) + 1.0f, 0.5f * (LineWidth(base.lines) + 1.0f), 0.1f);
     }},
    {"noise switch: noise bends the line only when switched on",
     R"({"basic": {"size": 2, "detail": {"noise": {"noiseAmount": 5}}}})",
     R"({"basic": {"size": 2, "detail": {"noise": {"noiseAmount": 5, "noiseEnable": true}}}})",
     [](const Render& base, const Render& changed) {
         EXPECT_LT(CentreSpread(base.lines), 0.1f);
         EXPECT_GT(CentreSpread(changed.lines), 4.0f);
     }},
    {"size reduction: the default curve thins a stroke to nothing at its ends",
     R"({"basic": {"size": 4}})",
     R"({"basic": {"size": 4, "detail": {"sizeReduction": {"sizeReductionEnable": true}}}})",
     [](const Render& base, const Render& changed) {
         const std::vector<float> before = OutlineWidths(base.lines);
         const std::vector<float> after = OutlineWidths(changed.lines);
         EXPECT_GT(*std::min_element(before.begin(), before.end()), 4.5f);
         EXPECT_LT(*std::min_element(after.begin(), after.end()), 0.5f);
         EXPECT_GT(*std::max_element(after.begin(), after.end()), 4.5f);
     }},
    {"size reduction: a curve from the description", R"({"basic": {"size": 4}})",
     R"({"basic": {"size": 4, "detail": {"sizeReduction": {"sizeReductionEnable": true},
         "references": [{"index": 6, "points": [[0, 0.5], [1, 0.5]]}]}}})",
     [](const Render& base, const Render& changed) {
         // Half the radius all round.
         for (float ink : OutlineWidths(changed.lines))
             ASSERT_NEAR(ink + 1.0f, 0.5f * (LineWidth(base.lines) + 1.0f), 0.1f);
     }},
};

TEST_F(BrushRenderTest, EachSettingChangesTheLineAsItSays) {
    for (const BrushCase& c : BrushCases) {
        SCOPED_TRACE(c.name);
        const Render& base = RenderOf(json::parse(c.base));
        const Render& changed = RenderOf(json::parse(c.brush));
        if (base.lines.width != Width || changed.lines.width != Width) continue;
        c.check(base, changed);
    }
}

}  // namespace
}  // namespace brushrender
