/*
 * Evaluates a stroke map's hatching at one point. DeriveStrokeValues must run first: it fills the
 * cell size, reach, soft-edge and colour-range values that the other functions read.
 * StrokePatternAt visits every cell whose bar could reach the point (CellsAround), seeds each cell
 * through StrokeCellSeed from the two shared tables, and combines the results of StrokeCoverage
 * and, when a colour range is set, RangedColour. Each bar draws its random numbers in a fixed
 * order from its own generator, so reordering the draws changes every stroke.
 */
#include "material/stroke_pattern.h"

#include <algorithm>
#include <cmath>

#include <icurvctl.h>
#include <texutil.h>

#include "engine/blend_mode.h"
#include "engine/geometry.h"
#include "engine/noise_table.h"
#include "engine/random16.h"

namespace {

using Lnt4Lib::Random16;

using Lnt4Lib::DegToRad;
// The angle jitter spreads over angleRnd in all, half each way.
using Lnt4Lib::HalfDegToRad;
constexpr float JitterToRad = 0.0172787588f;

// The key's non-negative residue modulo the table size.
std::uint32_t TableKey(long long key) {
    // StrokeTableSize is a power of two, so the mask equals modulo; a negative key wraps through
    // the unsigned cast, e.g. -1 gives 65535.
    return static_cast<std::uint32_t>(key) & (StrokeTableSize - 1);
}

// Position along the bar (-1 at one end, 1 at the other) jittered by the noise of the
// stroke's own random value, as a curve position 0..1.
float TaperPosition(Random16& g, float along, float randomAmount) {
    // The noise is scaled by (1 - along²), so it fades out at both ends. Example: along 0, noise
    // 0.2, amount 0.5 gives (0.1 + 1) * 0.5 = 0.55.
    const float n = noise1(static_cast<float>(g.Next()) + along);
    return std::clamp((n * (1.0f - along * along) * randomAmount + along + 1.0f) * 0.5f, 0.0f,
                      1.0f);
}

float CurveAt(ICurve* curve, TimeValue t, float x) {
    Interval scratch = FOREVER;
    // Negative curve values read as 0, so a taper cannot flip the sign of a width or an alpha.
    return std::max(curve->GetValue(t, x, scratch, TRUE), 0.0f);
}

Color RangedColour(const StrokeSettings& s, Color colour, std::uint32_t seed) {
    // Adding 900 to the seed starts the colour draws from a different state than the bar's shape
    // draws. Each offset lies within ± its range, drawn in the order B, G, R.
    Random16 g((seed + 900u) & (StrokeTableSize - 1));
    const float dB = (2.0f * g.NextFloat() - 1.0f) * s.colorRangeB;
    const float dG = (2.0f * g.NextFloat() - 1.0f) * s.colorRangeG;
    const float dR = (2.0f * g.NextFloat() - 1.0f) * s.colorRangeR;
    if (s.colorRangeType == StrokeColorRange::Rgb) {
        return Color(std::clamp(colour.r + dR, 0.0f, 1.0f), std::clamp(colour.g + dG, 0.0f, 1.0f),
                     std::clamp(colour.b + dB, 0.0f, 1.0f));
    }
    Lnt4Lib::ColorHsv hsv = Lnt4Lib::RgbToHsv({colour.r, colour.g, colour.b});
    // In HSV mode the R range moves hue at half scale, G moves saturation and B moves value. Hue
    // wraps into 0..1 before the clamps.
    hsv.h += dR * 0.5f;
    hsv.s += dG;
    hsv.v += dB;
    while (hsv.h > 1.0f)
        hsv.h -= 1.0f;
    while (hsv.h < 0.0f)
        hsv.h += 1.0f;
    hsv.h = std::clamp(hsv.h, 0.0f, 1.0f);
    hsv.s = std::clamp(hsv.s, 0.0f, 1.0f);
    hsv.v = std::clamp(hsv.v, 0.0f, 1.0f);
    const Lnt4Lib::ColorRgb rgb = Lnt4Lib::HsvToRgb(hsv);
    return Color(rgb.r, rgb.g, rgb.b);
}

struct CellRange {
    int x0, x1, y0, y1;
};

// Truncated toward zero, as the pattern has always been laid out.
CellRange CellsAround(const StrokeSettings& s, Point2 p) {
    const float w = s.cellWidth;
    const float h = s.cellHeight;
    auto index = [](float v) {
        // Far outside the int range the pattern has no meaning left; keep the count finite.
        return static_cast<int>(std::clamp(v, -2.0e9f, 2.0e9f));
    };
    return {index((p.x - w - s.reachX) * (1.0f / w)), index((p.x + w + s.reachX) * (1.0f / w)),
            index((p.y - h - s.reachY) * (1.0f / h)), index((p.y + h + s.reachY) * (1.0f / h))};
}

}  // namespace

void DeriveStrokeValues(StrokeSettings& s) {
    // The size floor keeps cellHeight above zero for the divisions in CellsAround.
    s.size = std::max(s.size, 0.001f);
    s.hSpace = std::max(s.hSpace, 0.0f);
    s.vSpace = std::max(s.vSpace, 0.0f);
    const float size = s.size;
    const float length = s.length;
    s.cellWidth = 2.0f * size + length + s.hSpace;
    // Example: size 5, length 20, hSpace 10 gives 40 - 0.75 * 5 = 36.25.
    if (size < length) s.cellWidth -= (1.0f - size / length) * size;
    s.cellHeight = 2.0f * size + s.vSpace;
    s.innerEdge = 0.9f - s.anti * 0.009f;
    // Past anti 100 the edge goes negative and is compressed so it stays above -2. Example: anti
    // 200 gives -0.9 / 1.45 ≈ -0.62.
    if (s.innerEdge < 0.0f) s.innerEdge = s.innerEdge / (1.0f - s.innerEdge * 0.5f);
    s.widthFactor = 1.0f + s.anti * 0.0075f;
    // The reach uses the widest random half-width plus half the longest random length.
    const float w1 = (s.sizeRnd * 0.01f + 1.0f) * size * s.widthFactor;
    const float l1 = (s.lengthRnd * 0.005f + 0.5f) * length;
    s.reachX = w1 + l1;
    s.reachY = std::sin(s.angleRnd * HalfDegToRad) * l1 + w1;
    s.cosAngle = std::cos(s.angle * DegToRad);
    s.sinAngle = std::sin(s.angle * DegToRad);
    // The flag is tested before the ranges are scaled. The scaling happens in place, so a second
    // call on the same settings would scale them again.
    s.colorRangeActive = s.colorRangeR != 0.0f || s.colorRangeG != 0.0f || s.colorRangeB != 0.0f;
    s.colorRangeR *= 0.01f;
    s.colorRangeG *= 0.01f;
    s.colorRangeB *= 0.01f;
}

const StrokeTables& GetStrokeTables() {
    // A function-local static is initialised once, even with concurrent first calls.
    static const StrokeTables tables = [] {
        StrokeTables t;
        Random16 a(1024);
        Random16 b(55535);
        for (std::uint32_t i = 0; i < StrokeTableSize; ++i) {
            t.a[i] = a.Next();
            t.b[i] = b.Next();
        }
        return t;
    }();
    return tables;
}

std::uint32_t StrokeCellSeed(int cx, int cy, int animationIndex) {
    static_assert(StrokeTableSize == static_cast<std::uint32_t>(Lnt4Lib::NoiseTableSize));
    const StrokeTables& tables = GetStrokeTables();
    // Negative indices are shifted by 65536, so -1 and 65535 share a seed; indices below -65536
    // are folded by the absolute value.
    const long long ux = cx < 0 ? cx + 65536LL : cx;
    const long long uy = cy < 0 ? cy + 65536LL : cy;
    const std::uint32_t a = tables.a[TableKey(ux < 0 ? -ux : ux)];
    const std::uint32_t b = tables.b[TableKey(uy < 0 ? -uy : uy)];
    // Unsigned arithmetic wraps, and the mask brings the seed back into the table range.
    return (a * (b + 1u) + b + tables.a[TableKey(animationIndex)]) & (StrokeTableSize - 1);
}

float StrokeCoverage(const StrokeSettings& s, const StrokeCurves& curves, Point2 p, int cx, int cy,
                     std::uint32_t seed) {
    // Draw order: x and y jitter, angle, width, length, size taper, then alpha taper.
    Random16 g(seed);
    const float jx = g.NextFloat() - 0.5f;
    const float jy = g.NextFloat() - 0.5f;
    const float dx = (jx * s.hSpaceRnd * 0.01f + static_cast<float>(cx) + 0.5f) * s.cellWidth - p.x;
    const float dy =
        (jy * s.vSpaceRnd * 0.01f + static_cast<float>(cy) + 0.5f) * s.cellHeight - p.y;
    const float a = (g.NextFloat() - 0.5f) * s.angleRnd * JitterToRad;
    // Most maps have no angle jitter: skip the two transcendental calls then.
    const float dirX = a == 0.0f ? 1.0f : std::cos(a);
    const float dirY = a == 0.0f ? 0.0f : std::sin(a);
    const float wr = (g.NextFloat() - 0.5f) * s.sizeRnd * 0.02f;
    float hw = (wr + s.widthFactor) * s.size;
    // dn is the distance across the bar's axis and dl the distance along it.
    const float dn = std::fabs(dx * dirY - dy * dirX);
    if (dn > hw) return 0.0f;
    const float hl = ((g.NextFloat() - 0.5f) * s.lengthRnd * 0.02f + 1.0f) * s.length * 0.5f;
    const float dl = dx * dirX + dy * dirY;
    const float adl = std::fabs(dl);
    if (adl > hl + hw) return 0.0f;
    float q = 0.0f;
    if (adl > hl) {
        // Beyond the straight part, the distance is measured to the end's centre, which gives a
        // rounded cap.
        q = (adl - hl) * (adl - hl) + dn * dn;
        if (q > hw * hw) return 0.0f;
    }
    float edge = s.innerEdge;
    if (s.sizeReductionEnable && curves.size) {
        const float x = TaperPosition(g, -dl / (hl + hw), s.sizeReductionRandom);
        const float f = CurveAt(curves.size, curves.t, x);
        hw *= f;
        edge *= f;
    } else {
        // The taper's draw is still consumed, so the alpha taper reads the same number whether or
        // not the size taper is on.
        g.Next();
    }
    // A bar tapered to nothing covers nothing (and would divide by zero below).
    if (!(hw > 0.0f)) return 0.0f;
    float r = (q > 0.0f ? std::sqrt(q) : dn) / hw;
    if (r > 1.0f) return 0.0f;
    // A bar narrowed by jitter pushes r outward. Example: wr -0.2, r 0.5 gives 1 - 0.5 * 0.8 =
    // 0.6.
    if (wr < 0.0f) r = 1.0f - (1.0f - r) * (1.0f + wr);
    float alpha = 1.0f;
    if (r > edge) {
        const float x = (r - edge) / (1.0f - edge);
        // This cubic gives 1 at x = 0 and 0 at x = 1.
        alpha = 0.5f + 1.3333334f * (x + 0.5f) * (x - 0.5f) * (x - 1.5f);
    }
    if (s.alphaReductionEnable && curves.alpha) {
        const float x = TaperPosition(g, -dl / (hl + hw), s.alphaReductionRandom);
        alpha *= CurveAt(curves.alpha, curves.t, x);
    }
    return alpha;
}

AColor StrokePatternAt(const StrokeSettings& s, const StrokeCurves& curves, Point2 p,
                       int animationIndex, const Color& base) {
    if (s.size == 100.0f) return AColor(base.r, base.g, base.b, 1.0f);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return AColor(0.0f, 0.0f, 0.0f, 0.0f);
    const CellRange cells = CellsAround(s, p);
    float sA = 0.0f;
    Color sum(0.0f, 0.0f, 0.0f);
    float coverage = 0.0f;
    for (int cx = cells.x0; cx < cells.x1; ++cx)
        for (int cy = cells.y0; cy < cells.y1; ++cy) {
            const std::uint32_t seed = StrokeCellSeed(cx, cy, animationIndex);
            const float alpha = StrokeCoverage(s, curves, p, cx, cy, seed);
            if (alpha == 0.0f) continue;
            const Color colour = s.colorRangeActive ? RangedColour(s, base, seed) : base;
            sA += alpha;
            sum += colour * alpha;
            // Coverages combine as independent layers: two strokes at 0.5 give 0.75.
            coverage = 1.0f - (1.0f - alpha) * (1.0f - coverage);
        }
    // Dividing by the total alpha turns the weighted sum into a weighted average.
    if (sA > 0.0f && sA != 1.0f) sum = sum / sA;
    return AColor(sum.r, sum.g, sum.b, coverage);
}

long long StrokeCellsVisited(const StrokeSettings& s, Point2 p) {
    if (s.size == 100.0f || !std::isfinite(p.x) || !std::isfinite(p.y)) return 0;
    const CellRange cells = CellsAround(s, p);
    // Empty ranges count as 0, and multiplying in long long keeps a huge cell count from
    // overflowing int.
    return static_cast<long long>(std::max(cells.x1 - cells.x0, 0)) *
           std::max(cells.y1 - cells.y0, 0);
}
