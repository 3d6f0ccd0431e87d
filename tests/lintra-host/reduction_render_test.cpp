// Reductions by distance end to end: lintra-host renders two squares through a perspective
// camera, a near one and a far one six times as large and six times as far, so that both
// look the same and their outlines are drawn alike unless a reduction tells them apart. The
// line set's visible reduction is set up by the scene description; the tests measure the
// outer side of each square on the line render element's picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/lintra-host/rendered_picture.h"

namespace reductionrender {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using renderedpicture::Picture;

constexpr int Width = 160;
constexpr int Height = 120;

// The squares' depths: the reductions run from 200 to 800, so the near square lies before
// the start (factor 1) and the far one beyond the end (the curve's last value).
constexpr float NearDepth = 150.0f;
constexpr float FarDepth = 900.0f;
constexpr float FarScale = FarDepth / NearDepth;

// A vertical side of a square's outline on the picture: the columns across the line and
// the rows along it that stay clear of the corners. The squares span rows 38 to 82; the
// near one's left side lies near column 26, the far one's right side near column 134.
struct Side {
    int fromX, toX;  // [from, to)
    int fromY, toY;
};
constexpr Side NearLeft{14, 38, 48, 72};
constexpr Side FarRight{122, 146, 48, 72};

// The line along a side: its median ink across (its width in pixels) and its most covered
// pixel.
struct Line {
    float width = 0.0f;
    float coreAlpha = 0.0f;
};

Line LineOf(const Picture& lines, const Side& side) {
    std::vector<float> inks;
    Line line;
    for (int y = side.fromY; y < side.toY; ++y) {
        float ink = 0.0f;
        for (int x = side.fromX; x < side.toX; ++x) {
            ink += lines.Alpha(x, y);
            line.coreAlpha = std::max(line.coreAlpha, lines.Alpha(x, y));
        }
        inks.push_back(ink);
    }
    std::nth_element(inks.begin(), inks.begin() + inks.size() / 2, inks.end());
    line.width = inks[inks.size() / 2];
    return line;
}

struct Lines {
    Line nearLine;
    Line farLine;
};

class ReductionRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = renderedpicture::MakeRenderFolder("lintra_reduction_render_");
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(folder, ec);
        renders.clear();
    }

    // The members of the line set's entry: its blocks and references.
    static json Scene(const json& linesetEdits) {
        json lineset = renderedpicture::OutlineLineset({"Square"});
        json references = {{{"index", "brush"}, {"basic", {{"size", 6}}}}};
        for (const auto& [key, value] : linesetEdits.items()) {
            if (key == "references")
                references.insert(references.end(), value.begin(), value.end());
            else
                lineset[key] = value;
        }
        lineset["references"] = references;
        // The far square's centre projects where the near one's does mirrored.
        const float nearX = -22.0f;
        const float farX = -nearX * FarScale;
        return {
            {"objects",
             {{{"file", "square.obj"}, {"position", {nearX, NearDepth, 0}}},
              {{"file", "square.obj"}, {"position", {farX, FarDepth, 0}}, {"scale", FarScale}}}},
            {"camera", {{"position", {0, 0, 0}}, {"target", {0, 1, 0}}, {"fov", 40}}},
            {"lights",
             {{{"type", "directional"}, {"position", {0, -100, 0}}, {"target", {0, 0, 0}}},
              // A node at the far square's centre to measure from; it lights nothing.
              {{"name", "Marker"},
               {"type", "omni"},
               {"position", {farX, FarDepth, 0}},
               {"intensity", 0}}}},
            {"effects",
             {{{"class", "Lintra4_Line"},
               {"main", {{"lineSizeType", 0}, {"linesets", {lineset}}}}}}},
            {"renderElements",
             {{{"class", "Lintra4_LineRenderElement"}, {"output", "lines.png"}}}}};
    }

    // The two lines of the render; a failed render fails the test and answers zeros.
    static Lines RenderLines(const json& linesetEdits) {
        const std::string key = linesetEdits.dump();
        if (auto found = renders.find(key); found != renders.end()) return found->second;
        Lines& lines = renders[key];
        const std::string name = "scene" + std::to_string(renders.size());
        if (!renderedpicture::RenderScene(folder, name, Scene(linesetEdits), Width, Height))
            return lines;
        // The element's picture is written again by every render; read it now.
        const Picture picture = renderedpicture::ReadPicture(folder / "lines.png");
        if (picture.width == Width && picture.height == Height)
            lines = {LineOf(picture, NearLeft), LineOf(picture, FarRight)};
        return lines;
    }

    static inline fs::path folder;
    static inline std::map<std::string, Lines> renders;
};

// The visible reduction of one kind ("size" or "alpha") switched on, with its map's block.
json Reduction(const std::string& kind, const json& basic) {
    json range = basic;
    range["start"] = 200;
    range["end"] = 800;
    return {{"dampVisible", {{kind + "ReductionEnableVisible", true}}},
            {"references", {{{"index", kind + "Reduction"}, {"basic", range}}}}};
}

TEST_F(ReductionRenderTest, FarLinesAreThinnerOrFainterAndAReferenceObjectTurnsThatAround) {
    const Lines plain = RenderLines(json::object());
    ASSERT_GT(plain.nearLine.width, 6.5f);  // a size 6 line is 7 pixels wide
    EXPECT_NEAR(plain.farLine.width, plain.nearLine.width, 0.25f);

    // The default curve: 1 before the start, 0.1 beyond the end.
    const Lines size = RenderLines(Reduction("size", json::object()));
    EXPECT_NEAR(size.nearLine.width, plain.nearLine.width, 0.25f);
    EXPECT_LT(size.farLine.width, 0.2f * plain.farLine.width);

    const Lines alpha = RenderLines(Reduction("alpha", json::object()));
    EXPECT_GT(alpha.nearLine.coreAlpha, 0.97f);
    EXPECT_NEAR(alpha.farLine.coreAlpha, 0.1f, 0.02f);

    // Measured from the far square's centre, the near square is the far one.
    const Lines fromMarker =
        RenderLines(Reduction("size", {{"objectEnable", true}, {"objectNode", "Marker"}}));
    EXPECT_NEAR(fromMarker.farLine.width, plain.farLine.width, 0.25f);
    EXPECT_LT(fromMarker.nearLine.width, 0.3f * plain.nearLine.width);

    // Switched on without an object, the reduction is left out.
    const Lines noObject = RenderLines(Reduction("size", {{"objectEnable", true}}));
    EXPECT_NEAR(noObject.farLine.width, plain.farLine.width, 0.25f);
}

// A curve from the description: halfway down at the far square.
TEST_F(ReductionRenderTest, TheReductionsCurveComesFromTheDescription) {
    const Lines plain = RenderLines(json::object());
    json edits = Reduction("size", json::object());
    edits["references"][0]["references"] = {{{"index", 1}, {"points", {{0, 1}, {1, 0.5}}}}};
    const Lines halved = RenderLines(edits);
    // Ink across is twice the radius less the soft edge's pixel.
    EXPECT_NEAR(halved.farLine.width + 1.0f, 0.5f * (plain.farLine.width + 1.0f), 0.25f);
    EXPECT_NEAR(halved.nearLine.width, plain.nearLine.width, 0.25f);
}

}  // namespace
}  // namespace reductionrender
