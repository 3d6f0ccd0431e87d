#pragma once
// How connected strokes are painted: the brushes of every line set half, reductions by
// distance, colour replacement, render-element outputs and the supersampling set-up.
// Lengths are output pixels; the host's percentages arrive multiplied by 0.01.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/connection_settings.h"
#include "engine/curve_interface.h"
#include "engine/edge_kind.h"
#include "engine/geometry.h"
#include "engine/line_effect_raster.h"
#include "engine/texmap_interface.h"

namespace Lnt4Lib {

// How a brush lays its stroke down: a solid round pen with analytic coverage, or stamps of
// a cached tip image; the multiple tip adds grain to the tip. The numbers are the engine's,
// not the brush detail's "type" (see BrushTypeOfDetailType).
enum class BrushType : std::int32_t { Solid = 0, Tip = 1, MultipleTip = 2 };

// How a tip brush turns along a stroke: kept at the tip's angle, turned with the stroke
// (a rake), or a tip and angle of its own at every stamp.
enum class StrokeType : std::int32_t { Normal = 0, Rake = 1, Random = 2 };

// Drawn whole, or in dashes of strokeLength with gaps of strokeSpace.
enum class StrokeStyle : std::int32_t { Solid = 0, Dashed = 1 };

constexpr bool UsesTips(BrushType type) {
    return type != BrushType::Solid;
}

// One brush of one half of a line set.
struct BrushSettings {
    BrushType brushType = BrushType::Solid;
    float size = 1.0f;  // pixels
    float strokeSizeRnd = 0.0f;
    std::shared_ptr<TexmapInterface> sizeMap;  // set only when sizeMapAmount > 0
    float sizeMapAmount = 0.0f;
    ColorFloat color{0.0f, 0.0f, 0.0f, 1.0f};
    std::shared_ptr<TexmapInterface> colorMap;  // set only when colorMapOpacity > 0
    float colorMapOpacity = 0.0f;
    std::int32_t blend = 0;                // blend mode number
    std::shared_ptr<TexmapInterface> map;  // set only when mapOpacity > 0
    float mapOpacity = 0.0f;
    float angle = 0.0f;  // degrees
    float angleRnd = 0.0f;
    float stretch = 0.0f;
    float stretchRnd = 0.0f;
    float groove = 0.0f;
    std::int32_t grooveNum = 5;
    float detailSize = 0.16f;
    float detailSizeRnd = 0.8f;
    float anti = 0.5f;
    float hSpace = 0.1f;
    float hSpaceRnd = 1.0f;
    float vSpace = 0.1f;
    float vSpaceRnd = 1.0f;
    float reductionStart = 1.0f;
    float reductionEnd = 1.0f;
    float strokeDirectionAngle = -30.0f;  // degrees
    bool strokeLoopDirectionOff = true;
    float strokeMinLength = 0.0f;  // pixels
    StrokeStyle strokeStyle = StrokeStyle::Solid;
    float strokeLength = 5.0f;  // pixels
    float strokeLengthRnd = 0.0f;
    float strokeSpace = 5.0f;  // pixels
    float strokeSpaceRnd = 0.0f;
    std::int32_t strokeCopy = 1;
    std::int32_t strokeCopyRnd = 0;
    float strokeExtend = 0.0f;  // pixels
    float strokeExtendRnd = 0.0f;
    float strokeOffsetX = 0.0f;          // pixels
    float strokeOffsetY = 0.0f;          // pixels
    float strokeOffsetXRnd = 0.0f;       // pixels
    float strokeOffsetYRnd = 0.0f;       // pixels
    float strokeNormalOffset = 0.0f;     // pixels
    float strokeNormalOffsetRnd = 0.0f;  // pixels
    StrokeType strokeType = StrokeType::Normal;
    float noiseAmount = 0.0f;  // pixels; 0 when noise is off
    float noiseAmountRandom = 0.0f;
    float noiseCycle = 100.0f;  // pixels
    float noiseCycleRandom = 0.0f;
    float noisePhase = 0.0f;
    float noisePhaseRandom = 0.0f;
    std::shared_ptr<TexmapInterface> noiseMap;  // set only when noiseMapOpacity > 0
    float noiseMapOpacity = 0.0f;               // not a percentage
    bool colorRangeHsv = false;
    float colorRangeR = 0.0f;
    float colorRangeG = 0.0f;
    float colorRangeB = 0.0f;
    std::shared_ptr<CurveInterface> sizeReductionCurve;
    std::shared_ptr<CurveInterface> alphaReductionCurve;
};

// Size or alpha reduction by distance.
struct ReductionSettings {
    float start = 100.0f;
    float end = 1000.0f;
    std::shared_ptr<CurveInterface> curve;
    bool objectEnable = false;
    Point3 objectPosition;  // world space, at the frame time
};

// Colour replacement of a line-functions material, per material slot.
struct LineFunctionColors {
    std::array<ColorRgb, EdgeKindCount> replaceColor{};  // by EdgeKind
    std::array<float, EdgeKindCount> replaceAmount{};    // 0: no replacement
};

struct LineSetSettings {
    std::int32_t id = 0;  // the line set's ID, 1 to 8 once filled
    std::int32_t randomSeedOffset = 0;
    std::array<BrushSettings, BrushSlotCount> visibleBrushes;  // by brush slot
    std::array<BrushSettings, BrushSlotCount> hiddenBrushes;
    // Empty unless the reduction is on and a reduction map is set.
    std::shared_ptr<ReductionSettings> visibleSizeReduction;
    std::shared_ptr<ReductionSettings> visibleAlphaReduction;
    std::shared_ptr<ReductionSettings> hiddenSizeReduction;
    std::shared_ptr<ReductionSettings> hiddenAlphaReduction;
};

// An extra target raster of a line render element.
struct RenderElementOutput {
    std::shared_ptr<LineEffectRasterInterface> raster;  // the main raster's size
    bool skipVisible = false;
    bool skipHidden = false;
    std::vector<std::int32_t> excludedLineSetIds;  // 1 to 8
    std::vector<std::int32_t> excludedEdgeKinds;   // EdgeKind values
};

struct LineDrawSettings {
    std::vector<LineSetSettings> lineSets;  // as many as the connection result holds
    // By render object, then by material slot.
    std::vector<std::vector<LineFunctionColors>> replaceColors;
    std::vector<RenderElementOutput> renderElementOutputSettings;
    std::int32_t randomSeed = 0;
    std::int32_t overSampling = 1;  // at least 1
    float antialiasing = 1.0f;
    bool renderElementOnly = false;  // nothing drawn into the main raster
    float randomGridSize = 8.0f;     // pixels
};

// Multiplies randomGridSize and the thirteen size-like fields of every brush by the factor
// (relative line sizes). Random fractions, angles and opacities stay.
void ScaleLineDrawSettings(LineDrawSettings& settings, float factor);

}  // namespace Lnt4Lib
