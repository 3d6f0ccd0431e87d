#pragma once
// From supersampled samples to output pixels: the resolve filter of a brush pass and the
// compositing of a visibility half into a target raster.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/draw_settings.h"
#include "engine/fragment_layer.h"
#include "engine/line_effect_raster.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {

// The resolve kernel, built once per draw from the supersampling and filter settings.
struct ResolveFilter {
    std::int32_t overSampling = 1;
    std::int32_t size = 1;             // K: the kernel covers K x K samples
    std::int32_t offset = 0;           // first sample of a pixel's window: offset + overSampling x
    std::vector<float> weights{1.0f};  // K x K, row-major, summing to 1
    // Output pixels by which coverage is dilated: every pixel whose window holds a sample
    // of a marked pixel is resolved, and no other. It is also how many output rows beyond
    // its own a band's windows and dilation read, each side.
    std::int32_t Reach() const;
};

// c = antialiasing (0 gives a box of the supersamples), S = overSampling >= 1.
ResolveFilter MakeResolveFilter(float antialiasing, std::int32_t overSampling);

// Output rows [from, to) and the layers of a band that hold them: the mask's row 0 is output
// row `top` and the samples' row 0 its first supersampled row. The layers hold every image
// row within the filter's reach of the band's rows (rows past their end count as empty).
struct ResolveRows {
    std::int32_t top = 0;
    std::int32_t from = 0;
    std::int32_t to = 0;
};

// A worker's resolve of bands, one after another: it keeps its buffers from one band and
// brush pass to the next. Used by one thread at a time.
class BandResolver {
public:
    BandResolver();
    ~BandResolver();
    BandResolver(BandResolver&&) noexcept;
    BandResolver& operator=(BandResolver&&) noexcept;

    // Filters the band's samples into the pixel layer at its rows, at the columns within the
    // filter's reach of marked mask bytes. Records get brush index brushIndex. Within a
    // pixel, records of different keys are rescaled so together they cover no more than the
    // samples did. With `poll`, stops early once it reports an abort.
    void Resolve(PixelLayer& pixels, const SampleLayer& samples, const CoverageMask& mask,
                 const ResolveFilter& filter, std::int32_t brushIndex, ResolveRows rows,
                 const ThreadProcessInfo* poll = nullptr);
    // Resolve and CompositeHalf of the band's rows in one go, the records never kept: for a
    // half whose only brush pass this is, so the pixel layer holds nothing there. brushIndex
    // is the pass's brush index; pixels get the target's colours as CompositeHalf lays them.
    void ResolveAndComposite(LineEffectRasterInterface& target, LineEffectRasterInterface& main,
                             const SampleLayer& samples, const CoverageMask& mask,
                             const ResolveFilter& filter,
                             const std::vector<const BrushSettings*>& brushes,
                             std::int32_t brushIndex, ResolveRows rows,
                             const ThreadProcessInfo* poll = nullptr);

    struct Scratch;

private:
    std::unique_ptr<Scratch> scratch;
};

// Blends the pixel layer into the target at rows [from, to).
// Records are sorted by key, then depth, and laid over the main raster's pixels brush by
// brush with each brush's blend mode and colour alpha. A render-element target keeps
// (1 - coverage) of its own content. brushes[j] is brush index j's settings. With `poll`,
// stops early once it reports an abort.
void CompositeHalf(LineEffectRasterInterface& target, LineEffectRasterInterface& main,
                   const PixelLayer& pixels, const std::vector<const BrushSettings*>& brushes,
                   std::int32_t from, std::int32_t to, const ThreadProcessInfo* poll = nullptr);

}  // namespace Lnt4Lib
