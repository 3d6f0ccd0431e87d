// Small drawn scenes compared with stored pictures. A failing case writes its picture
// next to the test's temporary files; LNT4_REGENERATE_GOLDEN=1 rewrites the stored ones
// (only on purpose, after looking at them).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/texmap_context.h"
#include "engine/texmap_interface.h"
#include "tests/engine/draw_fixtures.h"
#include "tests/engine/png_image.h"
#include "tests/support/scratch_folder.h"

#ifndef LNT4_GOLDEN_DIR
#error "LNT4_GOLDEN_DIR names the folder of the stored pictures"
#endif

namespace Lnt4Lib {
namespace {

constexpr int Width = 160;
constexpr int Height = 120;
// Allowed per channel after 8-bit rounding, and pixels allowed beyond it: another compiler
// may round a few edge pixels differently.
constexpr float ChannelTolerance = 3.0f / 255.0f;
constexpr std::int64_t PixelTolerance = 10;

// Diagonal colour stripes in screen space, as a host map would answer at a surface point.
class StripeMap final : public TexmapInterface {
public:
    ColorFloat& EvalColor(ColorFloat& out, TexmapContext& context) override {
        const Point2 uv = context.GetScreenUV();
        const bool odd = static_cast<int>((uv.x + uv.y) * 12.0f) % 2 != 0;
        out = odd ? ColorFloat{0.1f, 0.3f, 1.0f, 1.0f} : ColorFloat{1.0f, 0.5f, 0.0f, 1.0f};
        return out;
    }
    float EvalMono(TexmapContext& context) override {
        ColorFloat c;
        EvalColor(c, context);
        return (c.r + c.g + c.b) / 3.0f;
    }
};

struct GoldenCase {
    const char* name;
    int boxes;
    ColorFloat background;
    std::function<void(LineDrawSettings&)> apply;
};

const GoldenCase Cases[] = {
    {"cube_solid", 1, {1.0f, 1.0f, 1.0f, 1.0f}, [](LineDrawSettings&) {}},
    {"cube_dashed",
     1,
     {1.0f, 1.0f, 1.0f, 1.0f},
     [](LineDrawSettings& s) {
         BrushSettings& b = s.lineSets[0].visibleBrushes[0];
         b.strokeStyle = Lnt4Lib::StrokeStyle::Dashed;
         b.strokeLength = 6.0f;
         b.strokeSpace = 4.0f;
     }},
    {"cube_textured",
     1,
     {1.0f, 1.0f, 1.0f, 1.0f},
     [](LineDrawSettings& s) {
         s.overSampling = 2;
         BrushSettings& b = s.lineSets[0].visibleBrushes[0];
         b.size = 4.0f;
         b.colorMap = std::make_shared<StripeMap>();
         b.colorMapOpacity = 1.0f;
     }},
    {"boxes_multiply",
     2,
     {0.9f, 0.6f, 0.3f, 1.0f},
     [](LineDrawSettings& s) {
         BrushSettings& visible = s.lineSets[0].visibleBrushes[0];
         visible.size = 3.0f;
         visible.color = {0.2f, 0.4f, 1.0f, 1.0f};
         visible.blend = 3;
         BrushSettings& hidden = s.lineSets[0].hiddenBrushes[0];
         hidden.color = {0.0f, 0.0f, 0.0f, 0.5f};
     }},
    {"boxes_screen",
     2,
     {0.2f, 0.1f, 0.3f, 1.0f},
     [](LineDrawSettings& s) {
         s.overSampling = 2;
         BrushSettings& visible = s.lineSets[0].visibleBrushes[0];
         visible.size = 3.0f;
         visible.color = {1.0f, 0.8f, 0.2f, 1.0f};
         visible.blend = 4;
         BrushSettings& hidden = s.lineSets[0].hiddenBrushes[0];
         hidden.color = {0.3f, 0.9f, 0.3f, 1.0f};
         hidden.blend = 4;
     }},
};

class DrawGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(DrawGolden, MatchesTheStoredPicture) {
    const GoldenCase& c = GetParam();
    const DrawFixtures::DrawScene scene = DrawFixtures::MakeBoxScene(Width, Height, c.boxes);
    LineDrawSettings settings = DrawFixtures::MakeDrawSettings(2.0f);
    c.apply(settings);
    Raster<ColorFloat> image = DrawFixtures::MakeRaster(Width, Height, c.background);
    const auto run = DrawFixtures::Draw(scene, settings, image, 2);
    ASSERT_TRUE(run.ok) << run.error;

    const std::string golden = std::string(LNT4_GOLDEN_DIR) + "/" + c.name + ".png";
    const char* regenerate = std::getenv("LNT4_REGENERATE_GOLDEN");
    if (regenerate != nullptr && std::string(regenerate) == "1") {
        ASSERT_TRUE(PngImage::Save(image, golden)) << golden;
        GTEST_SKIP() << "rewrote " << golden;
    }
    // Compare what the file can hold: the picture after 8-bit rounding.
    ScratchFolder scratch("lnt4-draw");
    const std::string actual = (scratch.path / (std::string(c.name) + ".png")).string();
    ASSERT_TRUE(PngImage::Save(image, actual));
    Raster<ColorFloat> rounded, expected;
    ASSERT_TRUE(PngImage::Load(actual, rounded));
    ASSERT_TRUE(PngImage::Load(golden, expected)) << "missing " << golden;
    const std::int64_t different = PngImage::CountDifferent(rounded, expected, ChannelTolerance);
    EXPECT_LE(different, PixelTolerance)
        << "largest difference " << PngImage::MaxDifference(rounded, expected) << "; see "
        << actual;
    if (different > PixelTolerance) scratch.Keep();
}

INSTANTIATE_TEST_SUITE_P(Scenes, DrawGolden, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Lnt4Lib
