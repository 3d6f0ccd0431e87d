/*
 * Turns one stroke piece, between two stroke points, into coverage stamps on a band of rows, drawn
 * either as a solid capsule or as a run of brush tip images. StampSegment drives it.
 * PrepareSegment fills context.segment with oversampled geometry, radius, tip stretch and the
 * colour-replacement choice. StampSolid or StampTips then visits pixels. For each sample,
 * SampleSegment writes depth, size and opacity factors and the texmap point, and SegmentColor
 * reads that state, so sampling must come before colour. The previous piece's ends stay in the
 * context so that a joined piece can skip its start cap or turn a rake tip.
 */
#include "engine/brush_stamp.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/blend_mode.h"
#include "engine/curve_interface.h"
#include "engine/float_to_int.h"
#include "engine/noise_table.h"
#include "engine/pixel_blend_mode.h"
#include "engine/random16.h"
#include "engine/render_object.h"
#include "engine/texmap_interface.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Lnt4Lib {
namespace {

// Float to int for pixel bounds; far-off or NaN coordinates must not reach a conversion
// that is undefined for them.
int ToInt(float v) {
    return ClampedTrunc(v);
}

// Output pixel with its depth back to camera space.
Point3 ToCamera(const SceneView& view, Point2 p, float depth) {
    // Inverts the projection. Orthographic divides the offset from the centre by the scale;
    // perspective also multiplies it by depth.
    if (view.projection == ProjectionOrthographic)
        return {(p.x - view.center.x) / view.scale.x, (p.y - view.center.y) / view.scale.y, depth};
    // A depth of exactly 0 is replaced by NearZeroDepth so that x and y do not all become 0.
    const float z = depth == 0.0f ? NearZeroDepth : depth;
    return {(p.x - view.center.x) * z / view.scale.x, (p.y - view.center.y) * z / view.scale.y,
            depth};
}

Point2 Rotate(Point2 v, float c, float s) {
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The tip matrix rows of an angle given as cosine and sine.
void TipMatrix(float c, float s, Point2& r1, Point2& r2) {
    // The second row is the rotated second axis negated: angle 0 gives rows (1, 0) and (0, -1).
    r1 = {c, -s};
    r2 = {-s, -c};
}

// Stamps one tip image of half-size m centred at p into the band's stamp rows. The caller supplies
// colour, opacity, depth, key and the tip rows r1 and r2.
void StampTip(DrawLineThreadContext& context, Point2 p, float m, const ColorRgb& color, float alpha,
              float depth, std::int32_t key, Point2 r1, Point2 r2) {
    if (!(m > 0.0f)) return;
    const DrawLineSegment& seg = context.segment;
    const BrushTipCache& cache = context.drawContext.tipCache;
    if (cache.tipCount <= 0) return;
    const int colFrom = std::max(0, ToInt(p.x - m));
    // The +1 makes the column and row ends exclusive, just past the last pixel the tip can touch.
    const int colTo = std::min(seg.layerWidth, ToInt(p.x + m) + 1);
    const int rowFrom = std::max(context.bandTop, ToInt(p.y - m));
    const int rowTo = std::min(context.bandBottom, ToInt(p.y + m) + 1);
    if (colFrom >= colTo || rowFrom >= rowTo) return;

    // inv scales the tip's full width 2m to 1 in tip space. The +0.5 added below puts p at the
    // middle of the image.
    const float inv = 1.0f / (2.0f * m);
    float e = r1.x * inv, f = r1.y * inv;
    float g = r2.x * inv, d = r2.y * inv;
    std::int32_t tip = context.stroke.tipIndex;
    if (context.brush.strokeType == StrokeType::Random) {
        // Every stamp picks its own tip and angle from where it lies, so the same output
        // pixel gets the same tip in every frame.
        const float invS = context.drawContext.invOverSampling;
        const int ox = ToInt(p.x * invS);
        const int oy = ToInt(p.y * invS);
        // The seed comes from the noise table at the output pixel, with oversampling divided out.
        // Skipping by the low two bits of x - y then varies the draw between neighbouring places.
        Random16 random(static_cast<std::uint32_t>(GetNoiseTable()[(oy * 2697 + ox) * 3]));
        random.Skip(ToInt(p.x * invS - p.y * invS) & 3);
        const float v1 = static_cast<float>(random.Next());
        const float v2 = static_cast<float>(random.Next());
        // v1 / 65536 is scaled by the tip count, so v1 40000 with 4 tips gives 2.44 and tip 2. The
        // min guards the top end.
        tip =
            std::min(static_cast<std::int32_t>(v1 / 65536.0f * static_cast<float>(cache.tipCount)),
                     cache.tipCount - 1);
        // v2 maps to an angle in -π..π: v2 49152 gives π/2.
        const float angle = (v2 / 32768.0f - 1.0f) * Pi;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        const Point2 ef = Rotate({e, f}, c, s);
        const Point2 gd = Rotate({g, d}, c, s);
        e = ef.x;
        f = ef.y;
        g = gd.x;
        d = gd.y;
    }
    // The stroke's own tip index is clamped as well, so tip sampling stays inside the cache.
    tip = std::clamp(tip, 0, cache.tipCount - 1);
    const float scale = static_cast<float>(cache.resolution) * 256.0f;
    // u and v are tip-image positions times 256, which gives 8 fraction bits. Each column adds
    // stepU and stepV instead of recomputing the position.
    const int stepU = ToInt(scale * e);
    const int stepV = ToInt(scale * f);
    const float softness = context.drawContext.softness;
    StrokeStamps& stamps = context.stamps;
    for (int y = rowFrom; y < rowTo; ++y) {
        StrokeStamps::Row row = stamps.RowAt(y - context.bandTop);
        const float dy = static_cast<float>(y) + 0.5f - p.y;
        const float dx0 = static_cast<float>(colFrom) + 0.5f - p.x;
        int u = ToInt(scale * (dx0 * e + dy * g + 0.5f));
        int v = ToInt(scale * (dx0 * f + dy * d + 0.5f));
        for (int x = colFrom; x < colTo; ++x, u += stepU, v += stepV) {
            const float z = SampleTipImage(cache, u, v, tip);
            // A zero tip sample skips the ellipse coverage work. The coverage below also clips the
            // image's square corners to the ellipse of radius m.
            if (z == 0.0f) continue;
            const Point2 c{static_cast<float>(x) + 0.5f - p.x, dy};
            const float a = EllipseCoverage(Dot(c, r1), Dot(c, r2), m, softness, context.segment.sx,
                                            context.segment.sy) *
                            z * alpha;
            if (a != 0.0f) row.Add(x, color, a, depth, key);
        }
    }
}

// The depth at place a in [0, 1] along a piece.
struct PieceDepth {
    // Perspective depth is linear on screen only in 1/z, so 1/z = (1-a)/z0 + a/z1, which gives
    // z0·z1 / ((z0 - z1)a + z1). With z0 2, z1 4 and a 0.5 this is 8/3, nearer than the linear 3.
    // A zero denominator yields 0.
    explicit PieceDepth(const DrawLineSegment& seg)
        : z0(seg.startDepth),
          z1(seg.endDepth),
          orthographic(seg.projection == ProjectionOrthographic) {}

    float At(float a) const {
        if (a <= 0.0f) return z0;
        if (a >= 1.0f) return z1;
        if (orthographic) return (1.0f - a) * z0 + a * z1;
        const float denominator = (z0 - z1) * a + z1;
        return denominator == 0.0f ? 0.0f : z0 * z1 / denominator;
    }

    float z0;
    float z1;
    bool orthographic;
};

// Whether every sample of the piece has size and opacity factors of 1 and one colour: no
// distance reduction, curve, map or surface to evaluate per sample.
bool PlainSamples(const DrawLineThreadContext& context) {
    // Replacement colour and colour range are the same over a whole piece. Only the colour map
    // varies per sample, so a plain piece calls SegmentColor once.
    const DrawLineSegment& seg = context.segment;
    const BrushSettings& brush = context.brush;
    return !seg.needs3D && !seg.needsSurface && !brush.sizeReductionCurve &&
           !brush.alphaReductionCurve && !brush.sizeMap && !brush.colorMap;
}

#if defined(__GNUC__)
// Four columns of a row at once. Each lane does the IEEE single operations of the
// one-column loop in the same order (there is no fused multiply-add without -march), so
// every column gets the same bits either way.
using FloatLanes = float __attribute__((vector_size(16)));
using MaskLanes = std::int32_t __attribute__((vector_size(16)));
using IndexLanes = std::uint32_t __attribute__((vector_size(16)));
constexpr int ColumnLanes = 4;

// Lane by lane: where m is set, a, else b.
inline FloatLanes Select(MaskLanes m, FloatLanes a, FloatLanes b) {
    // Vector comparisons give lanes of all ones or all zeros, so a bitwise mix picks whole floats.
    return reinterpret_cast<FloatLanes>((m & reinterpret_cast<MaskLanes>(a)) |
                                        (~m & reinterpret_cast<MaskLanes>(b)));
}

// Bit i set where lane i of m is set.
inline unsigned LaneBits(MaskLanes m) {
#if defined(__SSE2__)
    return static_cast<unsigned>(_mm_movemask_ps(reinterpret_cast<__m128>(m)));
#else
    // Mask lanes are 0 or -1, so masking lane i with bit i keeps just that bit.
    return (m[0] & 1u) | (m[1] & 2u) | (m[2] & 4u) | (m[3] & 8u);
#endif
}

// The columns [from, to) of row y of a plain piece. A first pass over four columns at a
// time finds which of them the capsule reaches, with their coverage along the body and
// their depth, so the many columns at a row's ends that it misses cost a quarter of a
// test each; the stamps then go in one by one, in column order.
void StampPlainColumns(const DrawLineSegment& seg, StrokeStamps::Row& row, bool joined,
                       std::int32_t key, Point2 n, float invO, float f, float softness,
                       const ColorRgb& color, int y, int from, int to) {
    const Point2 s = seg.start;
    const Point2 d = seg.d;
    const float cy = static_cast<float>(y) + 0.5f - s.y;
    const float cyDx = cy * d.x;
    const float cyNx = cy * n.x;
    const float z0 = seg.startDepth;
    const float z1 = seg.endDepth;
    const float z0z1 = z0 * z1;
    const float zChange = z0 - z1;
    const bool orthographic = seg.projection == ProjectionOrthographic;
    const MaskLanes laneIndex{0, 1, 2, 3};
    const MaskLanes noSign = MaskLanes{} + 0x7FFFFFFF;
    const FloatLanes zero{};
    const FloatLanes one = zero + 1.0f;
    for (int x0 = from; x0 < to; x0 += ColumnLanes) {
        // Lanes past `to` are never stamped; unsigned, so they wrap rather than overflow.
        const auto columns = reinterpret_cast<MaskLanes>(reinterpret_cast<IndexLanes>(laneIndex) +
                                                         static_cast<std::uint32_t>(x0));
        const FloatLanes cx = __builtin_convertvector(columns, FloatLanes) + 0.5f - s.x;
        // These are the same basis coordinates as the scalar loop in StampSolidRows, four columns
        // at a time.
        const FloatLanes across = (cx * d.y - cyDx) * invO;
        const FloatLanes along = (cx * n.y - cyNx) * invO;
        // The laneIndex test drops the lanes past the span's end.
        MaskLanes reached = (across >= -1.0f) & (across <= 1.0f) & (laneIndex < to - x0);
        // A joined piece drops pixels at or behind its start, which the previous piece's end cap
        // already covered.
        if (joined) reached &= ~(along <= 0.0f);
        unsigned reachedBits = LaneBits(reached);
        if (reachedBits == 0) continue;
        // Coverage across the body.
        const FloatLanes absAcross =
            reinterpret_cast<FloatLanes>(reinterpret_cast<MaskLanes>(across) & noSign);
        // g is the distance to the side in pixels, because f is the half-width. With f 3 and
        // across 0.9, g is 0.3, and softness 1 gives coverage 0.3.
        const FloatLanes g = f - absAcross * f;
        const FloatLanes soft = g * softness;
        const FloatLanes body = Select(g > 0.0f, Select(one < soft, one, soft), zero);
        const MaskLanes inBody = (along >= 0.0f) & (along <= 1.0f);
        // Depth at the clamped place along the piece.
        const FloatLanes a = Select(along < 0.0f, zero, Select(one < along, one, along));
        FloatLanes inner;
        if (orthographic) {
            inner = (1.0f - a) * z0 + a * z1;
        } else {
            const FloatLanes denominator = zChange * a + z1;
            inner = Select(denominator == 0.0f, zero, z0z1 / denominator);
        }
        const FloatLanes depth = Select(a <= 0.0f, zero + z0, Select(a >= 1.0f, zero + z1, inner));
        const unsigned bodyBits = LaneBits(inBody);
        // Clearing the lowest set bit each turn visits the reached lanes from low to high, which
        // keeps the stamps in column order.
        for (; reachedBits != 0; reachedBits &= reachedBits - 1) {
            const int i = std::countr_zero(reachedBits);
            const int x = x0 + i;
            float alpha = body[i];
            // Lanes outside the body use the ellipse cap around the nearer end, as the scalar path
            // does.
            if (((bodyBits >> i) & 1u) == 0) {
                const Point2 c{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                const Point2 rel = c - (along[i] < 0.0f ? s : seg.end);
                alpha = EllipseCoverage(Dot(rel, seg.r1), Dot(rel, seg.r2), seg.radius, softness,
                                        seg.sx, seg.sy);
            }
            if (alpha != 0.0f) row.Add(x, color, alpha, depth[i], key);
        }
    }
}
#endif

// The capsule of a solid piece, row by row. A plain piece's samples differ only in depth
// and coverage, so its loop evaluates neither factors nor colour per sample.
template <bool Plain>
void StampSolidRows(DrawLineThreadContext& context, bool joined, std::int32_t key, Point2 n,
                    int colFrom, int colTo, int rowFrom, int rowTo) {
    DrawLineSegment& seg = context.segment;
    const float r = seg.radius;
    // f is the length of the half-width vector n; for an unstretched tip it equals the radius.
    const float f = Length(n);
    const Point2 s = seg.start;
    const Point2 e = seg.end;
    const Point2 d = seg.d;
    // Writing a pixel offset c as along·d plus a multiple of n and solving by Cramer's rule with
    // invO = 1/det gives along. along is 0 at the start and 1 at the end. across is minus the n
    // coefficient: ±1 at the capsule's sides.
    const float invO = 1.0f / (d.x * n.y - d.y * n.x);
    const float softness = context.drawContext.softness;
    // A plain piece has one colour, so it is computed once here.
    const ColorRgb plainColor = Plain ? SegmentColor(context) : ColorRgb{};
    const PieceDepth pieceDepth(seg);
    const SolidRowSpans spans(colFrom, colTo, s.x, d, invO);
    for (int y = rowFrom; y < rowTo; ++y) {
        const float cy = static_cast<float>(y) + 0.5f - s.y;
        const ColumnSpan span = spans.Row(cy);
        if (span.from >= span.to) continue;
        StrokeStamps::Row row = context.stamps.RowAt(y - context.bandTop);
#if defined(__GNUC__)
        if constexpr (Plain) {
            StampPlainColumns(seg, row, joined, key, n, invO, f, softness, plainColor, y, span.from,
                              span.to);
            continue;
        }
#endif
        for (int x = span.from; x < span.to; ++x) {
            const float cx = static_cast<float>(x) + 0.5f - s.x;
            const float across = (cx * d.y - cy * d.x) * invO;
            // Written negated so that a NaN across is skipped as well.
            if (!(across >= -1.0f && across <= 1.0f)) continue;
            const float along = (cx * n.y - cy * n.x) * invO;
            if (along <= 0.0f && joined) continue;
            float sizeFactor = 1.0f;
            float alphaFactor = 1.0f;
            float depth;
            if constexpr (Plain) {
                depth = pieceDepth.At(std::clamp(along, 0.0f, 1.0f));
            } else {
                // SampleSegment fills in the factors, depth and texmap point for this place. A
                // zero factor drops the pixel.
                if (!SampleSegment(context, along)) continue;
                sizeFactor = seg.sizeFactor;
                alphaFactor = seg.alphaFactor;
                depth = seg.depth;
            }
            float g;
            if (along >= 0.0f && along <= 1.0f) {
                // across stays relative to the full radius, so sizeFactor narrows the body. With f
                // 4, sizeFactor 0.5 and across 0.25, g = 2 - 1 = 1.
                g = f * sizeFactor - std::fabs(across) * f;
                g = g > 0.0f ? std::min(g * softness, 1.0f) : 0.0f;
            } else {
                const Point2 c{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                const Point2 rel = c - (along < 0.0f ? s : e);
                g = EllipseCoverage(Dot(rel, seg.r1), Dot(rel, seg.r2), r * sizeFactor, softness,
                                    seg.sx, seg.sy);
            }
            const float alpha = alphaFactor * g;
            if (alpha != 0.0f)
                row.Add(x, Plain ? plainColor : SegmentColor(context), alpha, depth, key);
        }
    }
}

// Builds the half-width vector n, clips the capsule's box to the layer and the band, and picks the
// plain or the sampled row loop.
void StampSolid(DrawLineThreadContext& context, bool joined, std::int32_t key) {
    const DrawLineSegment& seg = context.segment;
    const float r = seg.radius;
    Point2 n;
    if (seg.stretch == 0.0f) {
        // For a round tip, n is perpendicular to the piece and has length r.
        n = r * Point2{seg.u.y, -seg.u.x};
    } else {
        // The ellipse's extreme point across the piece.
        const Point2 p{seg.u.y, -seg.u.x};
        // For a stretched tip, n is the point of the ellipse farthest along the perpendicular p. q
        // is p measured in the ellipse's scaled frame, and mapping q/|q| back gives that support
        // point. The capsule is then as wide as the ellipse seen across the piece.
        const Point2 q{r * seg.sx * Dot(p, seg.r1), r * seg.sy * Dot(p, seg.r2)};
        const float ql = Length(q);
        n = ql > 0.0f ? (q.x * r * seg.sx * seg.r1 + q.y * r * seg.sy * seg.r2) * (1.0f / ql)
                      : Point2{};
    }
    const Point2 s = seg.start;
    const Point2 e = seg.end;
    // sx and sy are at most 1, so r plus one pixel bounds the ellipse caps too.
    const int colFrom = std::max(0, ToInt(std::min(s.x, e.x) - r - 1.0f));
    const int colTo = std::min(seg.layerWidth, ToInt(std::max(s.x, e.x) + r + 1.0f));
    const int rowFrom = std::max(context.bandTop, ToInt(std::min(s.y, e.y) - r - 1.0f));
    const int rowTo = std::min(context.bandBottom, ToInt(std::max(s.y, e.y) + r + 1.0f));
    const Point2 d = seg.d;
    const float o = d.x * n.y - d.y * n.x;
    // A zero or non-finite determinant has no basis to solve for, so the piece draws nothing.
    if (o == 0.0f || !std::isfinite(o)) return;
    if (PlainSamples(context))
        StampSolidRows<true>(context, joined, key, n, colFrom, colTo, rowFrom, rowTo);
    else
        StampSolidRows<false>(context, joined, key, n, colFrom, colTo, rowFrom, rowTo);
}

void StampTips(DrawLineThreadContext& context, bool joined, std::int32_t key) {
    DrawLineSegment& seg = context.segment;
    const float length = seg.length;
    const float sf = static_cast<float>(context.drawContext.overSampling);
    // f + 1 places are spaced about half an output pixel apart. A length of 10 at oversampling 2
    // gives f 11, and t = g/11 for g 0..11. A joined piece skips g = 0, which is the previous
    // piece's last stamp.
    const int f = 1 + ToInt(2.0f * length / sf);
    Point2 r1 = seg.r1;
    Point2 r2 = seg.r2;
    int first = joined ? 1 : 0;
    // Without a size curve a tip never grows past the radius, so stamps that cannot reach
    // the band are left out before their (possibly mapped) values are evaluated.
    const bool sizeCapped = !context.brush.sizeReductionCurve &&
                            (context.sizeReduction == nullptr || !context.sizeReduction->curve);
    // The +2 margin keeps a tip that could still reach the band from being skipped.
    const float reach = std::fabs(seg.radius) + 2.0f;
    const float top = static_cast<float>(context.bandTop);
    const float bottom = static_cast<float>(context.bandBottom);
    const auto missesBand = [&](float t) {
        const float y = (seg.start + t * seg.d).y;
        return sizeCapped && (y + reach < top || y - reach > bottom);
    };
    if (context.brush.strokeType == StrokeType::Rake) {
        // The tip follows the piece's direction.
        const float c = seg.cosAngle * seg.u.x - seg.sinAngle * seg.u.y;
        const float s = seg.sinAngle * seg.u.x + seg.cosAngle * seg.u.y;
        TipMatrix(c, s, r1, r2);
        // The turn is spread only when this piece starts within one output pixel (sf oversampled
        // pixels) of the previous end.
        if (context.hasPrevious && Length(seg.start - context.previousEnd) < sf) {
            // Spread the turn from the previous direction over the start of the piece.
            const Point2 pd0 = context.previousEnd - context.previousStart;
            const float pl = Length(pd0);
            const Point2 pd = pl > 0.0f ? pd0 * (1.0f / pl) : Point2{1.0f, 0.0f};
            const float dot = Dot(pd, seg.u);
            // The turn spans about one tip circumference, clamped to 0..length. A reversal (dot at
            // or below 0) gives w 0, and so share 0.
            const float w = std::min(std::max(dot * seg.radius * TwoPi, 0.0f), length);
            const float theta = std::atan2(pd.y * seg.u.x - pd.x * seg.u.y, dot);
            const float share = w / length;
            const int turnStamps = std::max(std::abs(ToInt(theta * 7.1619725f)) + 1,
                                            ToInt(share * static_cast<float>(f)));
            // Turning from pd towards u is turning by -theta.
            const float step = -theta / static_cast<float>(turnStamps);
            // The turn starts from the tip orientation of the previous direction.
            const float pc = seg.cosAngle * pd.x - seg.sinAngle * pd.y;
            const float ps = seg.sinAngle * pd.x + seg.cosAngle * pd.y;
            {
                for (int i = 0; i < turnStamps; ++i) {
                    const float t = static_cast<float>(i) * share / static_cast<float>(turnStamps);
                    // Each stamp turns by a half-step more. theta -0.4 over 4 stamps gives turns
                    // 0.05, 0.15, 0.25 and 0.35, and the main loop then uses the full direction.
                    const float turn = step * (static_cast<float>(i) + 0.5f);
                    const float tc = std::cos(turn);
                    const float ts = std::sin(turn);
                    Point2 a1, a2;
                    TipMatrix(pc * tc - ps * ts, ps * tc + pc * ts, a1, a2);
                    if (missesBand(t) || !SampleSegment(context, t)) continue;
                    const ColorRgb color = SegmentColor(context);
                    StampTip(context, seg.start + t * seg.d, seg.radius * seg.sizeFactor, color,
                             seg.alphaFactor, seg.depth, key, a1, a2);
                }
                // The regular stamps resume after the turning stretch.
                first = std::max(first, ToInt(share * static_cast<float>(f)));
            }
        }
    }
    for (int g = first; g <= f; ++g) {
        const float t = static_cast<float>(g) / static_cast<float>(f);
        if (missesBand(t) || !SampleSegment(context, t)) continue;
        const ColorRgb color = SegmentColor(context);
        StampTip(context, seg.start + t * seg.d, seg.radius * seg.sizeFactor, color,
                 seg.alphaFactor, seg.depth, key, r1, r2);
    }
}

}  // namespace

// Precomputes, for each row, the interval of columns where |across| can be at most 1.
// StampSolidRows then skips the columns beside the capsule. Because across = cx·a - cy·crossX is
// linear in cx, each row's interval is solved directly, in double precision.
SolidRowSpans::SolidRowSpans(int colFrom, int colTo, float startX, Point2 d, float invO)
    : colFrom(colFrom), colTo(colTo), startX(startX), crossX(static_cast<double>(d.x) * invO) {
    const double a = static_cast<double>(d.y) * invO;  // across per column
    // With a near 0, across does not change along a row, so no interval can be solved and the
    // whole column range is used.
    flat = std::fabs(a) < 1e-30;
    columnsPerAcross = flat ? 0.0 : 1.0 / a;
    // edgeReach is the largest |cx| in the range; it scales the rounding margin below.
    edgeReach = std::max(std::fabs(colFrom + 0.5 - startX), std::fabs(colTo + 0.5 - startX));
}

ColumnSpan SolidRowSpans::Row(float cy) const {
    if (flat) return {colFrom, colTo};
    const double b = -static_cast<double>(cy) * crossX;
    // Solving cx·a + b = ±1 gives cx = (±1 - b)/a. A negative a reverses the ends, hence the swap.
    double lo = (-1.0 - b) * columnsPerAcross;
    double hi = (1.0 - b) * columnsPerAcross;
    if (lo > hi) std::swap(lo, hi);
    // The margin of two columns, plus slack relative to the magnitudes involved, covers the float
    // error of the per-column test. Columns that are too wide are only tested and skipped.
    const double margin = 2.0 + 1e-6 * (edgeReach + std::fabs(b * columnsPerAcross));
    // Columns whose cx lies in [lo, hi], widened.
    const double first = std::floor(lo + startX - 0.5 - margin);
    const double last = std::ceil(hi + startX - 0.5 + margin) + 1.0;
    if (!std::isfinite(first) || !std::isfinite(last)) return {colFrom, colTo};
    ColumnSpan span;
    // The clamping is done in double before the int conversion, so huge values are never
    // converted, and to is never below from.
    span.from = first <= colFrom ? colFrom : first >= colTo ? colTo : static_cast<int>(first);
    span.to = last >= colTo ? colTo : last <= span.from ? span.from : static_cast<int>(last);
    return span;
}

DrawLineContext MakeDrawLineContext(const LineDrawSettings& settings) {
    DrawLineContext context;
    // Oversampling is at least 1.
    context.overSampling = std::max<std::int32_t>(settings.overSampling, 1);
    context.invOverSampling = 1.0f / static_cast<float>(context.overSampling);
    context.antialiasing = std::min(settings.antialiasing, 1.0f);
    const float product = static_cast<float>(context.overSampling) * context.antialiasing;
    // Edge coverage ramps over 1/softness oversampled pixels. Oversampling 4 with antialiasing 1
    // gives softness 0.25, so coverage reaches full one output pixel inside the edge. Antialiasing
    // 0 gives FloatMax, a hard edge.
    context.softness = product == 0.0f ? FloatMax : 1.0f / product;
    context.filter = MakeResolveFilter(settings.antialiasing, context.overSampling);
    return context;
}

DrawLineThreadContext::DrawLineThreadContext(const Scene& scene, const LineDrawSettings& settings,
                                             const ReductionSettings* sizeReduction,
                                             const ReductionSettings* alphaReduction,
                                             const BrushSettings& brush,
                                             const DrawLineContext& drawContext,
                                             StrokeStamps& stamps)
    : scene(scene),
      settings(settings),
      sizeReduction(sizeReduction),
      alphaReduction(alphaReduction),
      brush(brush),
      drawContext(drawContext),
      stamps(stamps),
      bandBottom(stamps.Height()),
      texmap(&scene) {}

// Returns false for a zero-length or NaN piece, which then draws nothing.
bool PrepareSegment(DrawLineThreadContext& context, const StrokePoint& from, const StrokePoint& to,
                    std::int32_t edgeKind) {
    DrawLineSegment& seg = context.segment;
    const DrawLineContext& draw = context.drawContext;
    const BrushSettings& brush = context.brush;
    const SceneView& view = context.scene.view;
    const float sf = static_cast<float>(draw.overSampling);
    seg.projection = view.projection;
    seg.start = {from.x * sf, from.y * sf};
    seg.end = {to.x * sf, to.y * sf};
    seg.startDepth = from.depth;
    seg.endDepth = to.depth;
    seg.startFraction = from.fraction;
    seg.endFraction = to.fraction;
    const float a = draw.antialiasing;
    const float width = context.stroke.width;
    // Lines at least 2 wide get half of width plus antialiasing plus 1. Thinner lines scale with
    // their width. With sf 1 and a 1, widths 2, 1 and 0.5 give radii 2, 1 and 0.5.
    seg.radius = width >= 2.0f ? sf * 0.5f * (width + a + 1.0f) : sf * 0.5f * (a + 1.0f) * width;
    seg.cosAngle = context.stroke.tipCos;
    seg.sinAngle = context.stroke.tipSin;
    seg.stretch = context.stroke.tipStretch;
    seg.layerWidth = context.stamps.Width();
    seg.d = seg.end - seg.start;
    seg.length = Length(seg.d);
    if (!(seg.length > 0.0f)) return false;
    seg.u = seg.d * (1.0f / seg.length);
    TipMatrix(seg.cosAngle, seg.sinAngle, seg.r1, seg.r2);
    const float s = seg.stretch;
    // Positive stretch narrows along r1 and negative stretch along r2: stretch 1 gives sx 1/6, and
    // stretch -1 gives sy 1/6.
    seg.sx = s > 0.0f ? 1.0f / (5.0f * s + 1.0f) : 1.0f;
    seg.sy = s < 0.0f ? 1.0f / (1.0f - 5.0f * s) : 1.0f;
    seg.needsSurface = brush.colorMap != nullptr || brush.sizeMap != nullptr;
    seg.needs3D =
        seg.needsSurface || context.sizeReduction != nullptr || context.alphaReduction != nullptr;
    // Face weights at both ends, and their difference, let SampleSegment interpolate a surface
    // point at any place along the piece.
    if (seg.needsSurface) {
        const Point3 p0 = ToCamera(view, {from.x, from.y}, from.depth);
        const Point3 p1 = ToCamera(view, {to.x, to.y}, to.depth);
        seg.startWeights = context.texmap.FaceBarycentricCoords(p0);
        seg.weightChange = context.texmap.FaceBarycentricCoords(p1) - seg.startWeights;
    }
    seg.replace = false;
    const std::int32_t object = context.texmap.objectIndex;
    const auto& replaceColors = context.settings.replaceColors;
    if (object >= 0 && static_cast<std::size_t>(object) < replaceColors.size() && edgeKind >= 0 &&
        edgeKind < EdgeKindCount) {
        const auto& list = replaceColors[static_cast<std::size_t>(object)];
        if (!list.empty()) {
            const auto count = static_cast<std::int32_t>(list.size());
            // The double modulo keeps a negative ID in range: ID -1 with 3 entries gives slot 2.
            const std::int32_t slot = ((context.texmap.GetMaterialID() % count) + count) % count;
            const LineFunctionColors& entry = list[static_cast<std::size_t>(slot)];
            const float amount = entry.replaceAmount[static_cast<std::size_t>(edgeKind)];
            // A zero amount leaves replace off, so SegmentColor skips the mix.
            if (amount != 0.0f) {
                seg.replace = true;
                seg.replaceAmount = amount;
                seg.replaceColor = entry.replaceColor[static_cast<std::size_t>(edgeKind)];
            }
        }
    }
    return true;
}

bool SampleSegment(DrawLineThreadContext& context, float t) {
    DrawLineSegment& seg = context.segment;
    const BrushSettings& brush = context.brush;
    seg.sizeFactor = 1.0f;
    seg.alphaFactor = 1.0f;
    // Geometry uses t clamped to 0..1; the stroke fraction below clamps only its result.
    const float a = std::clamp(t, 0.0f, 1.0f);
    seg.parameter = a;
    seg.depth = PieceDepth(seg).At(a);
    const float z0 = seg.startDepth;
    const float z1 = seg.endDepth;
    const bool orthographic = seg.projection == ProjectionOrthographic;
    if (seg.needs3D) {
        // The point goes back to output pixels, because the view's centre and scale are in those
        // units.
        seg.screenPoint = (seg.start + a * seg.d) * context.drawContext.invOverSampling;
        seg.cameraPoint = ToCamera(context.scene.view, seg.screenPoint, seg.depth);
        seg.sizeFactor *= EvaluateReduction(context.sizeReduction, seg.cameraPoint, context.scene);
        seg.alphaFactor *=
            EvaluateReduction(context.alphaReduction, seg.cameraPoint, context.scene);
    }
    const float e = std::clamp((1.0f - t) * seg.startFraction + t * seg.endFraction, 0.0f, 1.0f);
    if (brush.sizeReductionCurve) seg.sizeFactor *= brush.sizeReductionCurve->Evaluate(e);
    if (brush.alphaReductionCurve) seg.alphaFactor *= brush.alphaReductionCurve->Evaluate(e);
    if (seg.needsSurface) {
        float h = a;
        if (!orthographic) {
            // This converts the screen place into the place along the piece in 3D. With z0 2, z1 4
            // and a 0.5, h is 1/3, which matches the point at depth 8/3.
            const float denominator = a * z0 + (1.0f - a) * z1;
            h = a <= 0.0f             ? 0.0f
                : a >= 1.0f           ? 1.0f
                : denominator == 0.0f ? 0.0f
                                      : a * z0 / denominator;
        }
        TexmapContext3D& texmap = context.texmap;
        texmap.point = seg.cameraPoint;
        texmap.screenPosition = seg.screenPoint;
        texmap.bary = seg.startWeights + h * seg.weightChange;
        // Marks derivatives as not valid for the new point.
        texmap.derivativesValid = false;
    }
    if (brush.sizeMap) {
        // A map value of 1 changes nothing, and the amount scales the change: map 0.4 with amount
        // 0.5 gives 0.7.
        const float g = std::clamp(
            (brush.sizeMap->EvalMono(context.texmap) - 1.0f) * brush.sizeMapAmount + 1.0f, 0.0f,
            1.0f);
        seg.sizeFactor *= g;
    }
    // Either factor at or below 0, or NaN, makes the sample be skipped.
    return seg.sizeFactor > 0.0f && seg.alphaFactor > 0.0f;
}

// The order is: brush colour, the clamped mix toward the colour map, the unclamped mix toward the
// replacement colour, then the stroke's colour range.
ColorRgb SegmentColor(DrawLineThreadContext& context) {
    const BrushSettings& brush = context.brush;
    const DrawLineSegment& seg = context.segment;
    ColorRgb c{brush.color.r, brush.color.g, brush.color.b};
    if (brush.colorMap) {
        ColorFloat mapped;
        brush.colorMap->EvalColor(mapped, context.texmap);
        const float o = brush.colorMapOpacity;
        c.r = std::clamp(c.r + (mapped.r - c.r) * o, 0.0f, 1.0f);
        c.g = std::clamp(c.g + (mapped.g - c.g) * o, 0.0f, 1.0f);
        c.b = std::clamp(c.b + (mapped.b - c.b) * o, 0.0f, 1.0f);
    }
    if (seg.replace) {
        c.r += (seg.replaceColor.r - c.r) * seg.replaceAmount;
        c.g += (seg.replaceColor.g - c.g) * seg.replaceAmount;
        c.b += (seg.replaceColor.b - c.b) * seg.replaceAmount;
    }
    ApplyColorRange(context.stroke, brush.colorRangeHsv, c);
    return c;
}

void ApplyColorRange(const StrokeStampValues& stroke, bool hsv, ColorRgb& color) {
    const float* o = stroke.colorRange;
    // All three offsets at 0 leave the colour untouched.
    if (o[0] == 0.0f && o[1] == 0.0f && o[2] == 0.0f) return;
    if (!hsv) {
        color.r = std::clamp(color.r + o[0], 0.0f, 1.0f);
        color.g = std::clamp(color.g + o[1], 0.0f, 1.0f);
        color.b = std::clamp(color.b + o[2], 0.0f, 1.0f);
        return;
    }
    ColorHsv h = ColorToHsv(color.r, color.g, color.b);
    // The hue moves by three quarters of o[0], wrapped: o[0] 0.4 moves it by 0.3.
    h.h = WrapHue(h.h + o[0] * 0.75f);
    h.s += o[1];
    h.v += o[2];
    color = HsvToColor(std::clamp(h.h, 0.0f, 1.0f), std::clamp(h.s, 0.0f, 1.0f),
                       std::clamp(h.v, 0.0f, 1.0f));
}

// Without a reduction or its curve the factor is 1. Otherwise the distance is measured from the
// object in camera space, or else taken as the negated camera z.
float EvaluateReduction(const ReductionSettings* reduction, const Point3& p, const Scene& scene) {
    if (reduction == nullptr || !reduction->curve) return 1.0f;
    float distance;
    if (reduction->objectEnable) {
        const Point3 d = p - TransformPoint(scene.view.worldToCamera, reduction->objectPosition);
        distance = std::sqrt(Dot(d, d));
    } else {
        distance = -p.z;
    }
    const float s = reduction->start;
    const float e = reduction->end;
    float t;
    // A reversed range maps the same way: start 10, end 20 and start 20, end 10 both give 0.5 at
    // distance 15. Equal ends take the first branch and never divide.
    if (e >= s) {
        t = distance <= s ? 0.0f : distance >= e ? 1.0f : (distance - s) / (e - s);
    } else {
        t = distance >= s ? 0.0f : distance <= e ? 1.0f : (distance - s) / (e - s);
    }
    return reduction->curve->Evaluate(t);
}

// a and b are the offsets along r1 and r2, m is the radius and k is the softness. An unstretched
// first axis with b 0 reduces to a one-dimensional distance.
float EllipseCoverage(float a, float b, float m, float k, float sx, float sy) {
    if (b == 0.0f && sx == 1.0f) {
        const float g = m - std::fabs(a);
        return g > 0.0f ? std::min(g * k, 1.0f) : 0.0f;
    }
    const float a2 = a / sx;
    const float b2 = sy == 1.0f ? b : b / sy;
    const float q = a2 * a2 + b2 * b2;
    // Offsets at or beyond the scaled ellipse get no coverage.
    if (q >= m * m) return 0.0f;
    const float g = m - std::sqrt(q);
    if (sx == 1.0f && sy == 1.0f) return std::min(g * k, 1.0f);
    if (q == 0.0f) return 1.0f;
    // g is measured in the scaled space. The square-root factor converts it to pixels along the
    // ray: sx 0.5, a 1, b 0 and m 3 give q 4, g 1 and factor 0.5. q 0 is the centre, which has
    // full coverage.
    return std::min(g * std::sqrt((a * a + b * b) / q) * k, 1.0f);
}

void StampSegment(DrawLineThreadContext& context, const StrokePoint& from, const StrokePoint& to,
                  std::int32_t key, std::int32_t edgeKind) {
    const bool prepared = PrepareSegment(context, from, to, edgeKind);
    const DrawLineSegment& seg = context.segment;
    // The join test compares exact oversampled points.
    const bool joined = context.hasPrevious && seg.start == context.previousEnd;
    // An empty band (a walk for the draw delegate alone) stamps nothing.
    if (prepared && context.bandTop < context.bandBottom) {
        if (context.brush.brushType == BrushType::Solid)
            StampSolid(context, joined, key);
        else
            StampTips(context, joined, key);
    }
    // Solid pieces that continue the previous one leave out its end cap; tip brushes turn
    // from its direction.
    context.previousStart = seg.start;
    // This piece's ends are recorded even when it drew nothing, so the next piece's join test and
    // rake turn see them.
    context.previousEnd = seg.end;
    context.hasPrevious = true;
}

}  // namespace Lnt4Lib
