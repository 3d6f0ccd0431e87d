/*
 * Rescales line draw settings for a different output size: the public function multiplies the
 * random grid size, then passes each visible and hidden brush of every line set to a local helper.
 */
#include "engine/draw_settings.h"

namespace Lnt4Lib {
namespace {

// Changes the brush in place; with factor 2, size 1 becomes 2 and strokeLength 5 becomes 10.
void ScaleBrush(BrushSettings& brush, float factor) {
    brush.size *= factor;
    brush.strokeMinLength *= factor;
    brush.strokeLength *= factor;
    brush.strokeSpace *= factor;
    brush.strokeExtend *= factor;
    brush.strokeOffsetX *= factor;
    brush.strokeOffsetY *= factor;
    brush.strokeOffsetXRnd *= factor;
    brush.strokeOffsetYRnd *= factor;
    brush.strokeNormalOffset *= factor;
    brush.strokeNormalOffsetRnd *= factor;
    brush.noiseAmount *= factor;
    brush.noiseCycle *= factor;
}

}  // namespace

// Repeated calls compound, so factors 2 and then 3 give 6.
void ScaleLineDrawSettings(LineDrawSettings& settings, float factor) {
    settings.randomGridSize *= factor;
    for (LineSetSettings& lineSet : settings.lineSets) {
        for (BrushSettings& brush : lineSet.visibleBrushes)
            ScaleBrush(brush, factor);
        for (BrushSettings& brush : lineSet.hiddenBrushes)
            ScaleBrush(brush, factor);
    }
}

}  // namespace Lnt4Lib
