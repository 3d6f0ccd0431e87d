// Material render elements end to end: lintra-host renders the demo scene with a toon
// material of three zones on the sphere and material render elements set up by the scene
// description, each written to its own PNG.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/lintra-host/rendered_picture.h"

namespace mtlelementrender {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using renderedpicture::Picture;

constexpr int Width = 160;
constexpr int Height = 120;
constexpr const char* ElementBlock = "Lintra4 Material render element parameters";
using Rgb = std::array<float, 3>;
constexpr Rgb ZoneColours[] = {{0.2f, 0.1f, 0.5f}, {0.9f, 0.4f, 0.1f}, {0.1f, 0.7f, 0.3f}};
constexpr Rgb HighlightColour = {1.0f, 1.0f, 0.0f};

// The sphere's toon material: zones with IDs 1, 2 and 3 from dark to light, and a pure
// yellow highlight.
json ToonSphere() {
    json zones = json::array();
    for (int i = 0; i < 3; ++i) {
        const Rgb& c = ZoneColours[i];
        zones.push_back({{"class", "Lintra4_Zone"},
                         {"basic",
                          {{"ID", i + 1},
                           {"posMin", i * 100.0 / 3},
                           {"posMax", (i + 1) * 100.0 / 3},
                           {"color", {c[0], c[1], c[2]}}}}});
    }
    return {{"class", "Lintra4_Material"},
            {"replace", "Sphere"},
            {"basic",
             {{"hiLevel", 90},
              {"hiGloss", 40},
              {"hiSharp", 100},
              {"hiColor", {HighlightColour[0], HighlightColour[1], HighlightColour[2]}},
              {"zones", zones}}}};
}

json Element(const std::string& output, const json& params) {
    return {{"class", "Lintra4_MtlRenderElement"}, {"output", output}, {ElementBlock, params}};
}

json OnlyZone(int id) {
    json on = json::array();
    for (int i = 1; i <= 8; ++i)
        on.push_back(i == id);
    return on;
}

std::uint8_t Byte(float linear) {
    const float v =
        linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

bool Is(const std::uint8_t* p, const Rgb& c, int alpha) {
    return p[0] == Byte(c[0]) && p[1] == Byte(c[1]) && p[2] == Byte(c[2]) && p[3] == alpha;
}

// Pixels of exactly that colour and alpha.
int Count(const Picture& picture, const Rgb& c, int alpha) {
    int count = 0;
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4)
        if (Is(&picture.rgba[i], c, alpha)) ++count;
    return count;
}

int WithAlpha(const Picture& picture, int alpha) {
    int count = 0;
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4)
        if (picture.rgba[i] == alpha) ++count;
    return count;
}

class MtlElementRenderTest : public renderedpicture::FolderRenderTest {
protected:
    MtlElementRenderTest() : FolderRenderTest("lintra_mtl_element_", Width, Height) {}
};

TEST_F(MtlElementRenderTest, ElementsHoldTheZonesHighlightAndAlphaTheyAskFor) {
    const json elements = {
        Element("zones.png", {{"colorHi", false}, {"alphaHi", false}}),
        Element(
            "highlight.png",
            {{"colorZoneID", OnlyZone(0)}, {"colorZoneMap", false}, {"alphaZoneID", OnlyZone(0)}}),
        Element("zone_2.png", {{"colorHi", false},
                               {"alphaHi", false},
                               {"colorZoneID", OnlyZone(2)},
                               {"alphaZoneID", OnlyZone(2)},
                               {"backgroundColorEnable", true},
                               {"backgroundColor", {1, 1, 1}}}),
        Element("zone_2_covers.png", {{"colorHi", false},
                                      {"alphaHi", false},
                                      {"colorZoneID", OnlyZone(2)},
                                      {"colorZoneBG", false}}),
        Element("alpha_1.png",
                {{"colorHi", false}, {"alphaHi", false}, {"alphaZoneID", OnlyZone(1)}}),
        Element("other_id.png",
                {{"matID", 2}, {"backgroundColorEnable", true}, {"backgroundColor", {0, 0, 1}}})};
    const Picture plain = Render("plain", {{"demo", true}, {"materials", {ToonSphere()}}});
    const Picture withElements = Render(
        "elements", {{"demo", true}, {"materials", {ToonSphere()}}, {"renderElements", elements}});
    ASSERT_EQ(plain.width, Width);
    EXPECT_EQ(withElements.rgba, plain.rgba) << "the elements change the main picture";

    const Picture zones = Read("zones.png");
    ASSERT_EQ(zones.width, Width);
    int zonePixels[3];
    for (int i = 0; i < 3; ++i) {
        zonePixels[i] = Count(zones, ZoneColours[i], 255);
        EXPECT_GT(zonePixels[i], 100) << "zone " << i + 1;
    }
    EXPECT_EQ(Count(zones, HighlightColour, 255), 0);

    // The highlight alone: yellow where it is, transparent black elsewhere on the sphere.
    const Picture highlight = Read("highlight.png");
    const int yellow = Count(highlight, HighlightColour, 255);
    EXPECT_GT(yellow, 20);
    EXPECT_LT(yellow, zonePixels[2]);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Count(highlight, ZoneColours[i], 255), 0) << "zone " << i + 1;

    // Zone ID 2 with the zones' shapes kept: its own pixels, and the other zones show the
    // element's white background with alpha 0.
    const Picture zone2 = Read("zone_2.png");
    // Pixels on a zone border mix with the background, so only most stay pure.
    EXPECT_NEAR(Count(zone2, ZoneColours[1], 255), zonePixels[1], zonePixels[1] / 20);
    EXPECT_EQ(Count(zone2, ZoneColours[0], 255), 0);
    EXPECT_GT(Count(zone2, {1, 1, 1}, 0), zonePixels[0] + zonePixels[2]);

    // Without the shapes, zone 2's colour covers the whole sphere, zone borders included.
    const Picture covers = Read("zone_2_covers.png");
    EXPECT_GT(Count(covers, ZoneColours[1], 255), zonePixels[0] + zonePixels[1] + zonePixels[2]);
    EXPECT_EQ(Count(covers, ZoneColours[0], 255) + Count(covers, ZoneColours[2], 255), 0);

    // Alpha of zone ID 1 only: its pixels are opaque, the others keep their colour with
    // alpha 0 (the PNG keeps unpremultiplied colour only where alpha is above 0).
    const Picture alpha1 = Read("alpha_1.png");
    EXPECT_EQ(Count(alpha1, ZoneColours[0], 255), zonePixels[0]);
    EXPECT_EQ(Count(alpha1, ZoneColours[1], 255), 0);
    EXPECT_GE(WithAlpha(alpha1, 0), zonePixels[1] + zonePixels[2]);

    // Another material ID takes nothing of the toon sphere: everything hit shows its blue
    // background.
    const Picture other = Read("other_id.png");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Count(other, ZoneColours[i], 255), 0) << "zone " << i + 1;
    EXPECT_EQ(WithAlpha(other, 255), 0);
    EXPECT_GT(Count(other, {0, 0, 1}, 0), zonePixels[0] + zonePixels[1] + zonePixels[2]);
}

// Pixels whose colour is near pure red, at any alpha.
int Reddish(const Picture& picture) {
    int count = 0;
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        const std::uint8_t* p = &picture.rgba[i];
        if (p[0] > 200 && p[1] < 60 && p[2] < 60) ++count;
    }
    return count;
}

// Stroke maps on the zones reach the element's colour only while it asks for strokes.
TEST_F(MtlElementRenderTest, StrokesShowInTheElementOnlyWhenItTakesThem) {
    json sphere = ToonSphere();
    for (json& zone : sphere["basic"]["zones"])
        zone["basic"]["strokes"] = {{{"class", "Lintra4_Stroke"},
                                     {"strokes",
                                      {{"color", {1, 0, 0}},
                                       {"size", 3},
                                       {"length", 30},
                                       {"hSpace", 6},
                                       {"vSpace", 7},
                                       {"angle", 30}}}}};
    const json elements = {
        Element("with_strokes.png", {{"colorHi", false}}),
        Element("without_strokes.png", {{"colorHi", false}, {"colorStroke", false}})};
    const Picture main =
        Render("strokes", {{"demo", true}, {"materials", {sphere}}, {"renderElements", elements}});
    ASSERT_EQ(main.width, Width);
    const int inPicture = Reddish(main);
    EXPECT_GT(inPicture, 50) << "no hatching in the picture";

    const Picture with = Read("with_strokes.png");
    const Picture without = Read("without_strokes.png");
    ASSERT_EQ(with.width, Width);
    ASSERT_EQ(without.width, Width);
    EXPECT_GT(Reddish(with), inPicture / 2);
    EXPECT_EQ(Reddish(without), 0);
    // Without its strokes the element holds the plain zones where the bars were.
    int zonePixels = 0;
    for (const Rgb& c : ZoneColours)
        zonePixels += Count(without, c, 255);
    EXPECT_GT(zonePixels, Count(with, ZoneColours[0], 255) + Count(with, ZoneColours[1], 255) +
                              Count(with, ZoneColours[2], 255));
}

// The example of the README renders, and its element holds the sphere's middle zone.
TEST_F(MtlElementRenderTest, TheExampleRenders) {
    std::ifstream in(fs::path(LNT4_EXAMPLES_DIR) / "mtl_elements.json");
    const json scene = json::parse(in);
    const Picture main = Render("mtl_elements", scene);
    ASSERT_EQ(main.width, Width);
    for (const char* file :
         {"mtl_elements_zones.png", "mtl_elements_zone_2.png", "mtl_elements_highlight.png"}) {
        const Picture element = Read(file);
        EXPECT_EQ(element.width, Width) << file;
        EXPECT_GT(WithAlpha(element, 255), 20) << file;
    }
}

}  // namespace
}  // namespace mtlelementrender
