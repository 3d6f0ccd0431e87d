#pragma once
// From supersampled samples to output pixels: the resolve filter of a brush pass and the
// compositing of a visibility half into a target raster.

#include <cstdint>
#include <vector>

#include "engine/draw_settings.h"
#include "engine/fragment_layer.h"
#include "engine/line_effect_raster.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {

// Output rows one worker resolves and composites together: a window's sample rows then
// serve its neighbours below from the worker's own cache. The pixel layer's rows are owned
// in bands of this many.
constexpr std::int32_t ResolveBandRows = 8;

// The resolve kernel, built once per draw from the supersampling and filter settings.
struct ResolveFilter {
    std::int32_t overSampling = 1;
    std::int32_t size = 1;             // K: the kernel covers K x K samples
    std::int32_t offset = 0;           // first sample of a pixel's window: offset + overSampling x
    std::vector<float> weights{1.0f};  // K x K, row-major, summing to 1
    // Output pixels by which coverage is dilated: every pixel whose window holds a sample
    // of a marked pixel is resolved, and no other.
    std::int32_t Reach() const;
};

// c = antialiasing (0 gives a box of the supersamples), S = overSampling >= 1.
ResolveFilter MakeResolveFilter(float antialiasing, std::int32_t overSampling);

// Worker t of T: filters the sample layer into the pixel layer at every output row y with
// (y / ResolveBandRows) mod T = t, at the columns near marked mask bytes. Records get brush index
// j. Within a pixel, records of different keys are rescaled so together they cover no more than the
// samples did. With `poll`, stops early once it reports an abort.
void ResolvePass(PixelLayer& pixels, const SampleLayer& samples, const CoverageMask& mask,
                 const ResolveFilter& filter, std::int32_t brushIndex, std::int32_t t,
                 std::int32_t T, const ThreadProcessInfo* poll = nullptr);

// Worker t of T: blends the pixel layer into the target at every row y with
// (y / ResolveBandRows) mod T = t.
// Records are sorted by key, then depth, and laid over the main raster's pixels brush by
// brush with each brush's blend mode and colour alpha. A render-element target keeps
// (1 - coverage) of its own content. brushes[j] is brush index j's settings. With `poll`,
// stops early once it reports an abort.
void CompositeHalf(LineEffectRasterInterface& target, LineEffectRasterInterface& main,
                   const PixelLayer& pixels, const std::vector<const BrushSettings*>& brushes,
                   std::int32_t t, std::int32_t T, const ThreadProcessInfo* poll = nullptr);

}  // namespace Lnt4Lib
