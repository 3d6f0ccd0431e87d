#pragma once
// Brush tips: the tip shape function (edge profile, groove, grain, brush map) and the cache
// of 8-bit tip images that a brush pass renders once and every stamp samples.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/draw_settings.h"
#include "engine/texmap_interface.h"

namespace Lnt4Lib {

// The part of a brush the tip shape reads.
struct BrushTipSettings {
    BrushType brushType = BrushType::Solid;
    std::shared_ptr<TexmapInterface> map;
    float mapOpacity = 0.0f;
    float angle = 0.0f;  // degrees
    float angleRnd = 0.0f;
    float stretch = 0.0f;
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
};

BrushTipSettings TipSettingsOf(const BrushSettings& brush);

// Tip images with a one-texel border: texel (k + 1, j + 1) of a tip holds the tip at
// ((k + 0.5) / R, (j + 0.5) / R) for k, j from -1 to R.
struct BrushTipCache {
    std::int32_t tipCount = 0;
    std::int32_t resolution = 0;     // R
    std::int32_t pitch = 0;          // R + 2 bytes a row
    std::int32_t bytesPerTip = 0;    // (R + 2)^2
    std::vector<std::uint8_t> tips;  // tip after tip
    BrushTipSettings settings;
};

// The tip's opacity at (u, v) in [0, 1]^2 for one tip seed (0: the unrotated tip).
float SampleBrushTip(const BrushTipSettings& settings, float u, float v, std::int32_t seed);

// Coverage of the grain dots at a centred tip point (x, y) for one tip seed, in [0, 1].
float GrainCoverage(const BrushTipSettings& settings, float x, float y, std::int32_t seed);

// The two steps of BuildBrushTipCache, so that the tips can be rendered on several threads
// at once: sizing the cache for `tipCount` tips (all transparent), then rendering tip `tip`
// (0 to tipCount - 1; others are ignored) with its seed. Tips write disjoint bytes.
void PrepareBrushTipCache(BrushTipCache& cache, const BrushSettings& brush, std::int32_t resolution,
                          std::int32_t tipCount);
void RenderBrushTip(BrushTipCache& cache, std::int32_t tip, std::int32_t seed);

// Renders one tip per seed at resolution R; true once the images are made.
bool BuildBrushTipCache(BrushTipCache& cache, const BrushSettings& brush, std::int32_t resolution,
                        const std::vector<std::int32_t>& seeds);

// Bilinear sample of tip `tip` at 24.8 fixed-point texel coordinates; 0 outside the tip.
float SampleTipImage(const BrushTipCache& cache, std::int32_t u, std::int32_t v, std::int32_t tip);

}  // namespace Lnt4Lib
