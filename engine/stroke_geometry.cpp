/*
 * Turns linked chains of detected edges into stamped stroke pieces. ChooseStrokeStart picks the
 * start link and walk direction, StartStroke resets per-stroke progress, and DrawStrokeEdges walks
 * the chain, refreshing joint normals and drawing each edge. DrawStrokeEdge steps along an edge
 * about once per pixel to add sine noise and noise-map push along the normals, merging runs whose
 * push changes nearly linearly. StampStrokePiece then cuts pieces into dashes before handing them
 * to the sink. Distance drawn, dash position and normals live in state that carries across the
 * edges of one stroke, so StartStroke must come before a stroke's edges are drawn.
 */
#include "engine/stroke_geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/float_to_int.h"
#include "engine/texmap_interface.h"

namespace Lnt4Lib {
namespace {

// A run of noise parts stays one piece while its push changes linearly within this many
// pixels per step.
constexpr float MergeTolerance = 0.025f;
// Calls f for every link of a walk from start in direction t, until the chain ends or
// comes back to the start edge (closed strokes).
template <typename F>
void ForEachInWalk(const EdgeLink& start, std::int32_t t, F&& f) {
    // The stop test runs after advancing, so the start edge is visited first and a closed loop
    // visits each edge once.
    EdgeLink link = start;
    while (link.edge != nullptr) {
        f(link);
        link = NextInWalk(link, t);
        if (link.edge == start.edge) break;
    }
}

// End 0 means the walk enters the edge at its start, so the entered depth is startDepth and the
// far depth is endDepth.
float EnteredDepth(const EdgeLink& link) {
    return link.end == 0 ? link.edge->startDepth : link.edge->endDepth;
}
float FarDepth(const EdgeLink& link) {
    return link.end == 0 ? link.edge->endDepth : link.edge->startDepth;
}

// The edge's unit direction from its entered end to its far end; the stored direction is
// (1, 0) for an edge of length 0, so this is never NaN.
Point2 WalkDirection(const EdgeLink& link) {
    const Point2 d = link.edge->direction;
    return link.end == 0 ? d : Point2{-d.x, -d.y};
}

// Depth goes through InterpolateDepth so perspective depth stays correct; the other fields are
// linear.
StrokePoint Interpolate(const StrokePoint& p0, const StrokePoint& p1, float q, bool orthographic) {
    StrokePoint p;
    p.x = p0.x + (p1.x - p0.x) * q;
    p.y = p0.y + (p1.y - p0.y) * q;
    p.depth = InterpolateDepth(p0.depth, p1.depth, q, orthographic);
    p.fraction = p0.fraction + (p1.fraction - p0.fraction) * q;
    p.offset = p0.offset + (p1.offset - p0.offset) * q;
    return p;
}

// Back to at most Pi. A step under one turn, the common case, is one subtraction; a
// longer one (a cycle far shorter than a pixel) wraps by one division, not turn by turn.
float WrapPhase(float phase) {
    // Example: 7 becomes 0.717 after one subtraction; 20 becomes 13.72, still above Pi, so
    // remainder brings it to about 1.15.
    if (phase > Pi) phase -= TwoPi;
    if (phase > Pi) phase = std::remainder(phase, TwoPi);
    return phase;
}

}  // namespace

// Returns the walk direction (0 next links, 1 previous) and the start link. For an open stroke,
// the walk vectors are summed along the axis; if the chain runs against it overall, the walk
// starts at last going backwards. Example: axis (1, 0) and a chain running from x = 10 to x = 2
// gives -8, so it starts at last.
StrokeStart ChooseStrokeStart(const StrokeRecord& stroke, float directionCos, float directionSin,
                              Point2 viewScale, bool strokeLoopDirectionOff) {
    StrokeStart result{0, stroke.first};
    if (stroke.first.edge == nullptr) return result;
    const Point2 axis{directionCos, directionSin};

    if (!stroke.closed) {
        float along = 0.0f;
        ForEachInWalk(stroke.first, 0, [&](const EdgeLink& link) {
            along += Dot(FarPoint(link) - EnteredPoint(link), axis);
        });
        if (along < 0.0f && stroke.last.edge != nullptr) result = {1, stroke.last};
        return result;
    }

    // Closed strokes: the axis is stretched by the bounding box's width and height, so a wide box
    // weights the x part.
    Box2 bounds;
    ForEachInWalk(stroke.first, 0, [&](const EdgeLink& link) {
        bounds.Extend(link.edge->start);
        bounds.Extend(link.edge->end);
    });
    const Point2 c = bounds.Center();
    Point2 d{bounds.Width() * directionCos, bounds.Height() * directionSin};
    const float dLength = Length(d);
    d = dLength > 0.0f ? d * (1.0f / dLength) : Point2{1.0f, 0.0f};

    // The summed cross products about the centre give twice the loop's signed area; a negative
    // area switches the walk to previous links.
    float turn = 0.0f;
    ForEachInWalk(stroke.first, 0, [&](const EdgeLink& link) {
        turn += Cross(EnteredPoint(link) - c, FarPoint(link) - c);
    });
    std::int32_t t = turn < 0.0f && stroke.last.edge != nullptr ? 1 : 0;

    // The start is the edge lying furthest against d; the first one wins a tie.
    const EdgeLink from = t == 0 ? stroke.first : stroke.last;
    EdgeLink best = from;
    bool haveBest = false;
    float bestDot = 0.0f;
    ForEachInWalk(from, t, [&](const EdgeLink& link) {
        const Point2 mid = (link.edge->start + link.edge->end) * 0.5f;
        const float along = Dot(mid - c, d);
        if (!haveBest || along < bestDot) {
            haveBest = true;
            bestDot = along;
            best = link;
        }
    });

    // The direction is flipped when exactly one of two things holds: the view scale mirrors one
    // axis, or strokeLoopDirectionOff is set. Flipping best.end makes the walk enter the chosen
    // edge from its other end.
    const bool normalCamera = viewScale.x * viewScale.y > 0.0f;
    if (normalCamera != !strokeLoopDirectionOff) {
        t = 1 - t;
        best.end = 1 - best.end;
    }
    return {t, best};
}

// Normal at the joint with the next (r 0) or previous neighbour. Since u has length l and v length
// m, s is l·m times the sum of their unit directions, so its rotation is the bisector normal.
// Example: u (2, 0), v (0, 3) give s (6, 6) and normal (-0.707, 0.707). Without a neighbour it is
// the edge's own left normal.
Point2 JointNormal(const EdgeLink& link, std::int32_t r, bool negate) {
    const DetectedEdge& edge = *link.edge;
    const Point2 u = FarPoint(link) - EnteredPoint(link);
    const float l = edge.length;
    const Point2 unit = l > 0.0f ? u * (1.0f / l) : WalkDirection(link);
    const EdgeLink neighbour = r == 0 ? edge.next : edge.previous;
    Point2 normal;
    if (neighbour.edge != nullptr) {
        const Point2 v = FarPoint(neighbour) - EnteredPoint(neighbour);
        const float m = neighbour.edge->length;
        // The two unit directions summed, each scaled by the other's length.
        const Point2 s = m * u + l * v;
        const float sLength = Length(s);
        normal = sLength > 0.0f ? Point2{-s.y / sLength, s.x / sLength} : unit;
    } else {
        normal = {-unit.y, unit.x};
    }
    return negate ? Point2{-normal.x, -normal.y} : normal;
}

// Views the start edge from its other end and asks for the opposite neighbour, giving the normal
// at the joint behind the start, negated unless reversed.
Point2 StartNormal(const EdgeLink& start, std::int32_t t, bool reversed) {
    return JointNormal({start.edge, 1 - start.end}, 1 - t, !reversed);
}

// Perspective depth interpolates 1/z linearly. Example: z0 1, z1 3, q 0.5 give 3 / 2 = 1.5, and
// 1/1.5 is the mean of 1 and 1/3. q outside 0..1 returns an end depth.
float InterpolateDepth(float z0, float z1, float q, bool orthographic) {
    if (q <= 0.0f) return z0;
    if (q >= 1.0f) return z1;
    if (orthographic) return (1.0f - q) * z0 + q * z1;
    const float denominator = (z0 - z1) * q + z1;
    return denominator == 0.0f ? 0.0f : z0 * z1 / denominator;
}

StrokeGeometry::StrokeGeometry(const SceneView& view, const BrushSettings& brush,
                               const std::vector<std::int32_t>& excludedEdgeKinds,
                               LatticeNoise& noise, TexmapContext3D* texmapContext,
                               StrokePieceSink& sink)
    : view(view),
      brush(brush),
      excludedEdgeKinds(excludedEdgeKinds),
      noise(noise),
      texmapContext(texmapContext),
      sink(sink) {}

// Only progress is reset; dash lengths, noise phase, offsets and normals are left as they are.
void StrokeGeometry::StartStroke(float totalLength) {
    state.totalLength = totalLength;
    state.distanceDrawn = 0.0f;
    state.dashPosition = 0.0f;
}

// Each step moves the last joint normal to previousNormal, so an edge's entered end uses the joint
// behind it and its far end the joint ahead. Returns the last link drawn. Intersection edges of an
// outline take OutlinePriority.
EdgeLink StrokeGeometry::DrawStrokeEdges(const EdgeLink& start, std::int32_t t, bool normalsNeeded,
                                         bool reversed, bool outline,
                                         LineEffectDrawDelegate* drawDelegate) {
    EdgeLink last = start;
    ForEachInWalk(start, t, [&](const EdgeLink& link) {
        if (normalsNeeded) {
            state.previousNormal = state.nextNormal;
            state.nextNormal = JointNormal(link, t, reversed);
        }
        const EdgeKind kind = link.edge->kind;
        const std::int32_t priority =
            kind == EdgeKind::Intersection && outline ? OutlinePriority : EdgePriority(kind);
        DrawStrokeEdge(link, priority, drawDelegate);
        last = link;
    });
    return last;
}

void StrokeGeometry::DrawStrokeEdge(const EdgeLink& link, std::int32_t priority,
                                    LineEffectDrawDelegate* drawDelegate) {
    const DetectedEdge& edge = *link.edge;
    const Point2 a =
        EnteredPoint(link) + state.normalOffset * state.previousNormal + state.strokeOffset;
    const Point2 b = FarPoint(link) + state.normalOffset * state.nextNormal + state.strokeOffset;
    const Point2 d = b - a;
    const float z0 = EnteredDepth(link);
    const float z1 = FarDepth(link);
    const float l = edge.length;
    const bool orthographic = view.projection == ProjectionOrthographic;

    // A cycle of 0 has no wobble to draw; without this guard its phase is NaN.
    const bool noiseOn = brush.noiseAmount != 0.0f && brush.noiseCycle > 0.0f;
    const bool mapOn =
        brush.noiseMapOpacity != 0.0f && brush.noiseMap != nullptr && texmapContext != nullptr;
    // With a normal offset the ends move, so the shifted segment's length sets the step count.
    // Example: w 4.6 gives n 5, so q runs 0, 0.2 … 1; without noise or map n is 1.
    const float w = state.normalOffset != 0.0f ? Length(d) : l;
    const int n = noiseOn || mapOn ? ClampedTrunc(w) + 1 : 1;

    // A stroke of total length 0 keeps every fraction at 0 instead of 0 / 0.
    float f0 = 0.0f;
    // The step uses the unshifted length l, so fractions advance by l over the total, matching
    // distanceDrawn.
    float fractionStep = 0.0f;
    if (state.totalLength > 0.0f) {
        f0 = state.distanceDrawn / state.totalLength;
        fractionStep = l / (state.totalLength * static_cast<float>(n));
    }
    float halfCycle = 0.0f;
    float phase = 0.0f;
    float phaseStep = 0.0f;
    if (noiseOn) {
        halfCycle = brush.noiseCycle * 0.5f;
        const float cycles = state.distanceDrawn / brush.noiseCycle;
        // Starting from the distance drawn keeps the wobble continuous across edges. Example:
        // cycle 10, l 5, n 5 gives a step of 0.628 and a total of Pi over the edge.
        phase = (cycles - std::trunc(cycles)) * TwoPi + state.noisePhase;
        phaseStep = TwoPi / (brush.noiseCycle * static_cast<float>(n)) * l;
    }
    // The stamping reads the edge's object and face from the context too, noise map or not.
    if (texmapContext != nullptr) {
        texmapContext->objectIndex = edge.objectIndex;
        texmapContext->faceIndex = edge.faceIndex;
    }
    if (drawDelegate != nullptr) drawDelegate->Segment(KindIndex(edge.kind), a, b);

    StrokePoint runStart;
    StrokePoint previous;
    int m = 0;
    for (int k = 0; k <= n; ++k) {
        const float q = static_cast<float>(k) / static_cast<float>(n);
        StrokePoint p;
        p.x = a.x + q * d.x;
        p.y = a.y + q * d.y;
        p.depth = InterpolateDepth(z0, z1, q, orthographic);
        p.fraction = f0 + static_cast<float>(k) * fractionStep;
        float s = 0.0f;
        if (noiseOn) {
            if (k > 0) phase += phaseStep;
            phase = WrapPhase(phase);
            // The lattice point is set only when a random term reads it; the two Value arguments
            // select separate samples.
            if (brush.noiseAmountRandom != 0.0f || brush.noiseCycleRandom != 0.0f)
                noise.SetPoint({p.x, p.y}, halfCycle);
            float used = phase;
            if (brush.noiseCycleRandom != 0.0f)
                used += noise.Value(7777) * brush.noiseCycleRandom * Pi;
            s = std::sin(used) * brush.noiseAmount;
            if (brush.noiseAmountRandom != 0.0f)
                s *= noise.Value(77) * brush.noiseAmountRandom + 1.0f;
        }
        if (mapOn) {
            const float z = p.depth;
            Point3 camera;
            if (orthographic) {
                camera = {(p.x - view.center.x) / view.scale.x,
                          (p.y - view.center.y) / view.scale.y, z};
            } else {
                // Points are unprojected to camera space; perspective scales by depth, so a depth
                // of 0 is replaced by NearZeroDepth.
                const float zz = z == 0.0f ? NearZeroDepth : z;
                camera = {(p.x - view.center.x) * zz / view.scale.x,
                          (p.y - view.center.y) * zz / view.scale.y, z};
            }
            texmapContext->SetSurfacePoint(camera, {p.x, p.y});
            s += brush.noiseMap->EvalMono(*texmapContext) * brush.noiseMapOpacity;
        }
        if (s != 0.0f) {
            // The push direction blends the two joint normals along the edge.
            const Point2 normal = (1.0f - q) * state.previousNormal + q * state.nextNormal;
            p.x += s * normal.x;
            p.y += s * normal.y;
        }
        p.offset = s;

        // m counts steps since runStart. A new piece starts when the latest step's change in
        // offset, times m, differs from the run's change by at least m·MergeTolerance. Example:
        // offsets 0, 0.1, 0.2, 0.5: at 0.2 the test gives 0 and the run continues; at 0.5 it gives
        // 0.4 ≥ 0.05, so 0 to 0.2 is stamped and the next run starts there.
        if (k == 0) {
            runStart = p;
        } else if (k == 1) {
            m = 0;
        } else {
            const float fm = static_cast<float>(m);
            if (std::fabs((p.offset - previous.offset) * fm -
                          (previous.offset - runStart.offset)) >= fm * MergeTolerance) {
                StampStrokePiece(runStart, previous, priority, KindIndex(edge.kind));
                runStart = previous;
                m = 0;
            }
        }
        previous = p;
        ++m;
    }
    // The last run always ends at the far point; progress advances by the unshifted length.
    StampStrokePiece(runStart, previous, priority, KindIndex(edge.kind));
    state.distanceDrawn += l;
}

// Draws a detached copy of the terminal edge running from one of its ends outward by length, both
// ends at that end's depth. For the stroke's end it is walked from the stroke's end point outward,
// for the start from the outer point in towards the stroke. Cleared links keep the copy from
// reaching the chain.
void StrokeGeometry::DrawStrokeExtension(const EdgeLink& terminal, std::int32_t priority,
                                         float length, bool isEnd,
                                         LineEffectDrawDelegate* drawDelegate) {
    const DetectedEdge& source = *terminal.edge;
    DetectedEdge copy = source;
    copy.next = {};
    copy.previous = {};
    const std::int32_t e = terminal.end;
    const std::int32_t j = isEnd ? e : 1 - e;
    // Away from the stroke: from end j towards end 1 - j, carried on past end 1 - j.
    const Point2 away =
        j == 0 ? source.direction : Point2{-source.direction.x, -source.direction.y};
    if (j == 0) {
        copy.start = source.end + away * length;
        copy.startDepth = source.endDepth;
    } else {
        copy.end = source.start + away * length;
        copy.endDepth = source.startDepth;
    }
    const Point2 delta = copy.end - copy.start;
    copy.length = Length(delta);
    copy.direction = copy.length > 0.0f ? delta * (1.0f / copy.length) : Point2{1.0f, 0.0f};
    DrawStrokeEdge({&copy, 1 - e}, priority, drawDelegate);
}

// The cut points are interpolated from p0 over the whole piece, so repeated cuts do not drift.
// Example: dash 4, gap 2, position 3, length 5: the first fifth is stamped, the gap runs to 0.6,
// then a new dash covers the rest. A gap ending exactly at a piece's end rolls over on the next
// call through a zero step.
void StrokeGeometry::StampStrokePiece(const StrokePoint& p0, const StrokePoint& p1,
                                      std::int32_t priority, std::int32_t edgeKind) {
    if (IsExcluded(edgeKind)) return;
    if (brush.strokeStyle == StrokeStyle::Solid) {
        sink.StampSegment(p0, p1, priority, edgeKind);
        return;
    }
    const float length = Length(Point2{p1.x - p0.x, p1.y - p0.y});
    // A piece of length 0 stamps nothing and leaves the dash position as it was.
    if (!(length > 0.0f)) return;
    const bool orthographic = view.projection == ProjectionOrthographic;
    float remaining = length;
    StrokePoint partStart = p0;
    for (;;) {
        // Without a pattern to cut (dash and gap both 0) the piece is stamped solid.
        if (!(state.dashLength + state.gapLength > 0.0f)) {
            sink.StampSegment(partStart, p1, priority, edgeKind);
            return;
        }
        const bool inDash = state.dashLength > state.dashPosition;
        const float limit = inDash ? state.dashLength : state.dashLength + state.gapLength;
        const float step = std::min(limit - state.dashPosition, remaining);
        const float before = remaining;
        remaining -= step;
        state.dashPosition += step;
        // A pattern finer than the float spacing of the remaining length would never end.
        if (step > 0.0f && remaining == before) {
            sink.StampSegment(partStart, p1, priority, edgeKind);
            return;
        }
        const StrokePoint cut = Interpolate(p0, p1, 1.0f - remaining / length, orthographic);
        if (inDash) {
            sink.StampSegment(partStart, cut, priority, edgeKind);
            if (remaining == 0.0f) return;
        } else {
            if (remaining == 0.0f) return;
            state.dashPosition = 0.0f;
            NextDash();
        }
        partStart = cut;
    }
}

// (r/32768 - 1) times the random amount varies each length around its base, and negative results
// clamp to 0. Example: r 16384 with amount 0.4 gives 0.8 times the base.
void StrokeGeometry::NextDash() {
    const float r1 = static_cast<float>(state.dashRandom.Next());
    state.dashLength = std::max(
        ((r1 / 32768.0f - 1.0f) * brush.strokeLengthRnd + 1.0f) * brush.strokeLength, 0.0f);
    const float r2 = static_cast<float>(state.dashRandom.Next());
    state.gapLength =
        std::max(((r2 / 32768.0f - 1.0f) * brush.strokeSpaceRnd + 1.0f) * brush.strokeSpace, 0.0f);
}

// Linear search; a kind listed twice changes nothing.
bool StrokeGeometry::IsExcluded(std::int32_t edgeKind) const {
    return std::find(excludedEdgeKinds.begin(), excludedEdgeKinds.end(), edgeKind) !=
           excludedEdgeKinds.end();
}

}  // namespace Lnt4Lib
