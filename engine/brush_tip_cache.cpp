/*
 * Evaluates a brush tip's opacity at a point and stores it as 8-bit tip images that stamps read
 * back bilinearly. SampleBrushTip rotates and stretches the centred point, can carve grooves,
 * applies the radial edge profile, multiplies in grain dots for multiple-tip brushes and then the
 * brush map. PrepareBrushTipCache must size the cache before RenderBrushTip fills a tip, and
 * BuildBrushTipCache runs both steps on one thread. Each seed drives its own Random16 streams
 * through the noise table, so a tip's angle, grain offset and dots depend only on the brush and
 * its seed.
 */
#include "engine/brush_tip_cache.h"

#include <algorithm>
#include <cmath>

#include "engine/float_to_int.h"
#include "engine/lattice_noise.h"
#include "engine/noise_table.h"
#include "engine/random16.h"
#include "engine/texmap_context_2d.h"

namespace Lnt4Lib {
namespace {

// 1 / (2 pi), so an angle in radians becomes a fraction of a turn.
constexpr float InvTwoPi = 0.15915494f;

// The smooth step the tip edges and the grain dots share.
float Smooth(float v) {
    // A cubic through (0, 0), (0.5, 0.5) and (1, 1).
    return 0.5f - (v + 0.5f) * (v - 0.5f) * (v - 1.5f) * 1.3333334f;
}

float Sample(Random16& random) {
    return static_cast<float>(random.Next());
}

float DotCoverage(const BrushTipSettings& s, std::int32_t seed, int i, int j, float x, float y,
                  float cw, float ch, float h, float g) {
    const NoiseTable& table = GetNoiseTable();
    // Each grid cell (i, j) seeds its own generator, so a dot's jitter and size depend only on the
    // tip seed and that cell.
    Random16 random(static_cast<std::uint32_t>(table[seed + (i ^ j) + 34117] + table[i + 2880] +
                                               table[j + 1080]));
    const float r1 = Sample(random);
    const float r2 = Sample(random);
    const float r3 = Sample(random);
    // Offset from the sample point to the dot centre, which is jittered by up to half of hSpaceRnd
    // (or vSpaceRnd) cells around cell (i, j).
    const float px = ((r1 / 65536.0f - 0.5f) * s.hSpaceRnd + static_cast<float>(i)) * cw - x;
    const float py = ((r2 / 65536.0f - 0.5f) * s.vSpaceRnd + static_cast<float>(j)) * ch - y;
    const float k = (r3 / 32768.0f - 1.0f) * s.detailSizeRnd;
    const float rho = (k + g) * s.detailSize;
    const float d2 = px * px + py * py;
    // A dot of radius 0 covers nothing (and would divide 0 by 0 below).
    if (!(rho * rho > 0.0f) || d2 > rho * rho) return 0.0f;
    // The squared distance over the squared radius: 0 at the centre, 1 at the rim.
    const float q = d2 / (rho * rho);
    // The solid core is q <= w; anti = 0.5 with k = 0 gives h = 0.45 and w = 0.2025, and from
    // there to q = 1 the coverage falls off through Smooth.
    float w = h * h * (k + 1.0f);
    if (h < 0.0f) w = -w;
    if (q <= w) return 1.0f;
    const float t = std::sqrt((q - w) / (1.0f - w));
    return 1.0f - Smooth(t);
}

}  // namespace

BrushTipSettings TipSettingsOf(const BrushSettings& b) {
    BrushTipSettings s;
    s.brushType = b.brushType;
    s.map = b.map;
    s.mapOpacity = b.mapOpacity;
    s.angle = b.angle;
    s.angleRnd = b.angleRnd;
    s.stretch = b.stretch;
    s.groove = b.groove;
    s.grooveNum = b.grooveNum;
    s.detailSize = b.detailSize;
    s.detailSizeRnd = b.detailSizeRnd;
    s.anti = b.anti;
    s.hSpace = b.hSpace;
    s.hSpaceRnd = b.hSpaceRnd;
    s.vSpace = b.vSpace;
    s.vSpaceRnd = b.vSpaceRnd;
    s.reductionStart = b.reductionStart;
    s.reductionEnd = b.reductionEnd;
    return s;
}

float GrainCoverage(const BrushTipSettings& s, float x, float y, std::int32_t seed) {
    // Seeds 1 and up shift the whole grain field by up to 256 units each way, so tips do not share
    // dots; seed 0 keeps it unshifted.
    if (seed >= 1) {
        Random16 random(static_cast<std::uint32_t>(GetNoiseTable()[seed + 19843]));
        const float r1 = Sample(random);
        const float r2 = Sample(random);
        y += (r1 / 32768.0f - 1.0f) * 256.0f;
        x += (r2 / 32768.0f - 1.0f) * 256.0f;
    }
    x *= 0.5f;
    y *= 0.5f;
    // A cell is a dot diameter plus the spacing.
    const float cw = std::max(2.0f * s.detailSize + s.hSpace, 0.0f);
    const float ch = std::max(2.0f * s.detailSize + s.vSpace, 0.0f);
    // Without a cell size there is no dot grid to walk.
    if (!(cw > 0.0f) || !(ch > 0.0f)) return 0.0f;
    // With anti above 1, h turns negative and is compressed by h / (1 - h / 2); anti = 0.5 gives h
    // = 0.45 and g = 1.375.
    float h = (1.0f - s.anti) * 0.9f;
    if (h < 0.0f) h = h / (1.0f - 0.5f * h);
    const float g = s.anti * 0.75f + 1.0f;
    const float reach = (s.detailSizeRnd + 1.0f) * s.detailSize * g;
    // The cell range reaches a cell plus the dot reach past the point, so that jittered dots from
    // neighbouring cells are counted.
    const int i0 = ClampedTrunc((x - cw - reach) / cw + 0.5f);
    const int i1 = ClampedTrunc((x + cw + reach) / cw + 0.5f);
    const int j0 = ClampedTrunc((y - ch - reach) / ch + 0.5f);
    const int j1 = ClampedTrunc((y + ch + reach) / ch + 0.5f);
    float sum = 0.0f;
    // The loops stop once the sum reaches 1, because the result is clamped to 1 anyway.
    for (int i = i0; i < i1 && sum < 1.0f; ++i) {
        for (int j = j0; j < j1 && sum < 1.0f; ++j)
            sum += DotCoverage(s, seed, i, j, x, y, cw, ch, h, g);
    }
    return std::min(sum, 1.0f);
}

float SampleBrushTip(const BrushTipSettings& s, float u, float v, std::int32_t seed) {
    Random16 random(static_cast<std::uint32_t>(GetNoiseTable()[seed + 777]));
    float angle = s.angle;
    // Seed 0 keeps the brush angle; other seeds turn it by up to half of angleRnd either way.
    if (seed != 0) angle += (Sample(random) / 32768.0f - 1.0f) * s.angleRnd * 0.5f;
    float c = 1.0f;
    float sn = 0.0f;
    if (angle != 0.0f) {
        c = std::cos(angle * DegToRad);
        sn = std::sin(angle * DegToRad);
    }
    // The centred point runs from -1 to 1 across the tip and is then rotated.
    const float cu = 2.0f * u - 1.0f;
    const float cv = 2.0f * v - 1.0f;
    float x = c * cu - sn * cv;
    float y = sn * cu + c * cv;
    // Stretch 0.2 scales x by 2, which halves the tip's width; a negative stretch scales y
    // instead.
    if (s.stretch > 0.0f)
        x *= 5.0f * s.stretch + 1.0f;
    else
        y *= 1.0f - 5.0f * s.stretch;
    float q = x * x + y * y;

    // Grooves: b counts grooveNum ridges around the tip, with noise jittering their angle, cc is a
    // triangle wave in [0, 1], and d scales q up so the edge pulls inward at each ridge.
    if (UsesTips(s.brushType) && s.groove > 0.0f) {
        LatticeNoise noise;
        noise.SetSeed(0);
        const float radius = std::sqrt(x * x + y * y);
        const Point2 unit = radius > 0.0f ? Point2{x / radius, y / radius} : Point2{1.0f, 0.0f};
        noise.SetPoint(unit, 0.125f);
        const float b = static_cast<float>(s.grooveNum) *
                        (noise.Value01(0) * 0.25f + std::atan2(x, y) + Pi) * InvTwoPi;
        const float cc = std::fabs((b - std::trunc(b)) * 2.0f - 1.0f);
        noise.SetPoint(unit, 0.05f);
        const float d = (noise.Value01(100) * 0.5f + 1.25f) * cc * cc * cc * s.groove;
        x *= 1.0f - d * 0.25f;
        y *= 1.0f - d * 0.25f;
        q *= d * 1.25f + 1.0f;
    }
    // Points beyond the (grooved) unit circle are transparent.
    if (q >= 1.0f) return 0.0f;

    float value = 1.0f;
    if (UsesTips(s.brushType)) {
        const float i = s.reductionStart * s.reductionStart;
        const float o = s.reductionEnd * s.reductionEnd;
        // The profile runs between the squared radii: solid inside the start, fading linearly to 0
        // at the end, or as a ring when start > end. Start 0.5 and end 1 at q = 0.625 gives 0.5,
        // which Smooth keeps at 0.5.
        if (i <= o) {
            value = q <= i ? 1.0f : q <= o ? 1.0f - (q - i) / (o - i) : 0.0f;
        } else {
            value = q < o ? 0.0f : q < i ? 1.0f - (i - q) / (i - o) : 1.0f;
        }
        if (value < 1.0f) value = Smooth(value);
    }
    if (s.brushType == BrushType::MultipleTip && value > 0.0f)
        value *= GrainCoverage(s, x, y, seed);
    if (s.map && s.mapOpacity > 0.0f) {
        TexmapContext2D context({x * 0.5f + 0.5f, y * 0.5f + 0.5f});
        // The map is read at the rotated, stretched point remapped to [0, 1], and mapOpacity
        // blends its factor towards 1.
        value *= s.map->EvalMono(context) * s.mapOpacity + (1.0f - s.mapOpacity);
    }
    return value;
}

void PrepareBrushTipCache(BrushTipCache& cache, const BrushSettings& brush, std::int32_t resolution,
                          std::int32_t tipCount) {
    cache.settings = TipSettingsOf(brush);
    // The resolution is at least 1 and the count at least 0, and each row has two border texels.
    const std::int32_t r = std::max<std::int32_t>(resolution, 1);
    const std::int32_t pitch = r + 2;
    const std::int32_t bytesPerTip = pitch * pitch;
    const std::int32_t count = std::max<std::int32_t>(tipCount, 0);
    // Every tip starts fully transparent.
    cache.tips.assign(static_cast<std::size_t>(count) * static_cast<std::size_t>(bytesPerTip), 0);
    cache.tipCount = count;
    cache.resolution = r;
    cache.pitch = pitch;
    cache.bytesPerTip = bytesPerTip;
}

void RenderBrushTip(BrushTipCache& cache, std::int32_t tip, std::int32_t seed) {
    if (tip < 0 || tip >= cache.tipCount) return;
    const std::int32_t r = cache.resolution;
    std::size_t at = static_cast<std::size_t>(tip) * static_cast<std::size_t>(cache.bytesPerTip);
    const float inv = 1.0f / static_cast<float>(r);
    // Rows and columns -1 to r fill the one-texel border, each texel sampled at its centre.
    for (std::int32_t j = -1; j <= r; ++j) {
        for (std::int32_t k = -1; k <= r; ++k) {
            const float value = SampleBrushTip(cache.settings, (static_cast<float>(k) + 0.5f) * inv,
                                               (static_cast<float>(j) + 0.5f) * inv, seed);
            // A NaN from a host map must not reach the integer conversion.
            const float clamped = value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
            // Rounds to 0 through 255.
            cache.tips[at++] = static_cast<std::uint8_t>(clamped * 255.0f + 0.5f);
        }
    }
}

bool BuildBrushTipCache(BrushTipCache& cache, const BrushSettings& brush, std::int32_t resolution,
                        const std::vector<std::int32_t>& seeds) {
    // Tip i uses seeds[i]; the function returns true in every case.
    PrepareBrushTipCache(cache, brush, resolution, static_cast<std::int32_t>(seeds.size()));
    for (std::int32_t tip = 0; tip < cache.tipCount; ++tip)
        RenderBrushTip(cache, tip, seeds[static_cast<std::size_t>(tip)]);
    return true;
}

float SampleTipImage(const BrushTipCache& cache, std::int32_t u, std::int32_t v, std::int32_t tip) {
    // Adds half a texel before splitting into the texel index (u >> 8) and an 8-bit fraction; for
    // example u = 384 gives iu = 2 and fu = 0.
    u += 128;
    v += 128;
    const std::int32_t iu = u >> 8;
    const std::int32_t iv = v >> 8;
    // An index up to the resolution is allowed because the read of iu + 1 still lands inside the
    // border column.
    if (iu < 0 || iu > cache.resolution || iv < 0 || iv > cache.resolution) return 0.0f;
    if (tip < 0 || tip >= cache.tipCount) return 0.0f;
    const std::uint8_t* t =
        &cache.tips[static_cast<std::size_t>(tip) * static_cast<std::size_t>(cache.bytesPerTip) +
                    static_cast<std::size_t>(iv * cache.pitch + iu)];
    const std::int32_t t00 = t[0];
    const std::int32_t t01 = t[1];
    const std::int32_t t10 = t[cache.pitch];
    const std::int32_t t11 = t[cache.pitch + 1];
    const std::int32_t fu = u & 255;
    const std::int32_t fv = v & 255;
    const std::int32_t top = t00 * 256 + (t01 - t00) * fu;
    const std::int32_t bottom = t10 * 256 + (t11 - t10) * fu;
    // Top and bottom carry 8 fraction bits each, so the divisor maps the result back to [0, 1]:
    // four texels of 255 give exactly 1.
    return static_cast<float>(top * 256 + (bottom - top) * fv) / (256.0f * 255.0f * 256.0f);
}

}  // namespace Lnt4Lib
