/*
 * Checks that DrawLines gives bit-identical images for 1, 2, 3 and 8 workers. The first suite runs
 * several brush styles on a box scene, and the second uses an odd-sized image where wide stamps
 * and offset strokes cross band edges. In each suite, a one-worker reference is drawn once and
 * kept in static storage shared by all instances of that suite, and every later worker count is
 * compared to it.
 */
#include "engine/draw_lines.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "tests/engine/draw_fixtures.h"

namespace Lnt4Lib {
namespace {

// Brush set-ups that exercise every per-worker path: solid and tip stamping, per-stamp
// tips, grain, dashes, noise, offsets, extensions, colour ranges and blend modes.
struct Style {
    const char* name;
    std::function<void(LineDrawSettings&)> apply;
};

// Each style changes the settings from MakeDrawSettings(2.0f) so that a different per-worker
// drawing path is used.
const Style Styles[] = {
    {"solid supersampled",
     [](LineDrawSettings& s) {
         s.overSampling = 2;
         s.lineSets[0].hiddenBrushes[0].color = {1.0f, 0.0f, 0.0f, 0.6f};
         s.lineSets[0].hiddenBrushes[0].blend = 3;
     }},
    {"grain tips",
     [](LineDrawSettings& s) {
         s.overSampling = 3;
         BrushSettings& b = s.lineSets[0].visibleBrushes[0];
         b.brushType = Lnt4Lib::BrushType::MultipleTip;
         b.size = 5.0f;
         b.strokeType = Lnt4Lib::StrokeType::Random;
         b.angleRnd = 90.0f;
         b.strokeSizeRnd = 0.5f;
         b.groove = 0.5f;
     }},
    {"dashes and noise",
     [](LineDrawSettings& s) {
         BrushSettings& b = s.lineSets[0].visibleBrushes[0];
         b.strokeStyle = Lnt4Lib::StrokeStyle::Dashed;
         b.strokeLength = 6.0f;
         b.strokeLengthRnd = 0.5f;
         b.strokeSpace = 3.0f;
         b.noiseAmount = 1.5f;
         b.noiseCycle = 20.0f;
         b.noiseAmountRandom = 0.5f;
         b.strokeNormalOffset = 1.0f;
         b.strokeExtend = 4.0f;
         b.strokeExtendRnd = 0.5f;
         b.colorRangeR = 0.3f;
         b.strokeCopy = 2;
         b.strokeCopyRnd = 1;
     }},
    {"turning tips",
     [](LineDrawSettings& s) {
         s.overSampling = 2;
         s.antialiasing = 1.5f;
         BrushSettings& b = s.lineSets[0].visibleBrushes[0];
         b.brushType = Lnt4Lib::BrushType::Tip;
         b.strokeType = Lnt4Lib::StrokeType::Rake;
         b.size = 4.0f;
         b.stretch = 0.5f;
         b.reductionStart = 0.4f;
     }},
};

class DrawLinesWorkers : public ::testing::TestWithParam<int> {};

TEST_P(DrawLinesWorkers, ImageIsBitIdenticalToOneWorker) {
    static const DrawFixtures::DrawScene scene = DrawFixtures::MakeBoxScene(160, 120, 2);
    // Static, so the one-worker reference for each style is drawn by the first instance that
    // reaches it and reused by the rest.
    static std::map<std::string, Raster<ColorFloat>> reference;
    for (const Style& style : Styles) {
        SCOPED_TRACE(style.name);
        LineDrawSettings settings = DrawFixtures::MakeDrawSettings(2.0f);
        style.apply(settings);
        auto draw = [&](int workers) {
            Raster<ColorFloat> raster =
                DrawFixtures::MakeRaster(160, 120, {0.9f, 0.8f, 0.7f, 1.0f});
            const auto run = DrawFixtures::Draw(scene, settings, raster, workers);
            EXPECT_TRUE(run.ok) << run.error;
            return raster;
        };
        if (!reference.count(style.name)) reference[style.name] = draw(1);
        const Raster<ColorFloat> image = draw(GetParam());
        EXPECT_EQ(image.rows, reference[style.name].rows);
        // Guards against a blank image, which would match trivially.
        EXPECT_NE(image.rows, DrawFixtures::MakeRaster(160, 120, {0.9f, 0.8f, 0.7f, 1.0f}).rows);
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, DrawLinesWorkers, ::testing::Values(1, 2, 3, 8));

// An odd image height leaves a short last band; stamps wider than a band, and strokes pushed
// off their edges across band edges, reach bands their edges do not.
class DrawLinesBandEdges : public ::testing::TestWithParam<int> {};

TEST_P(DrawLinesBandEdges, ImageIsBitIdenticalToOneWorker) {
    // 161 x 121 makes the height odd, so the last band is short.
    static const DrawFixtures::DrawScene scene = DrawFixtures::MakeBoxScene(161, 121, 2);
    static Raster<ColorFloat> reference;
    LineDrawSettings settings = DrawFixtures::MakeDrawSettings(2.0f);
    settings.overSampling = 2;
    BrushSettings& visible = settings.lineSets[0].visibleBrushes[0];
    visible.size = 30.0f;
    visible.color = {0.2f, 0.4f, 0.9f, 0.5f};
    BrushSettings& hidden = settings.lineSets[0].hiddenBrushes[0];
    hidden.strokeOffsetY = 11.0f;
    hidden.strokeOffsetYRnd = 6.0f;
    hidden.strokeExtend = 9.0f;
    hidden.noiseAmount = 3.0f;
    hidden.noiseCycle = 15.0f;
    Raster<ColorFloat> raster;
    for (int workers : {1, GetParam()}) {
        // The one-worker pass is skipped once a reference exists; on the first instance that runs,
        // the reference is the first image drawn.
        if (workers == 1 && !reference.rows.empty()) continue;
        raster = DrawFixtures::MakeRaster(161, 121, {0.9f, 0.8f, 0.7f, 1.0f});
        const auto run = DrawFixtures::Draw(scene, settings, raster, workers);
        ASSERT_TRUE(run.ok) << run.error;
        if (reference.rows.empty()) reference = raster;
    }
    EXPECT_EQ(raster.rows, reference.rows);
}

INSTANTIATE_TEST_SUITE_P(Workers, DrawLinesBandEdges, ::testing::Values(1, 2, 3, 8));

}  // namespace
}  // namespace Lnt4Lib
