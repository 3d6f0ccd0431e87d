#pragma once
// The geometric half of drawing one stroke: where it starts, its joint normals, its edges
// moved by the offsets and the noise wobble, merged into straight pieces and cut by the
// dash pattern before the pieces are stamped. Straight extensions before the first and
// after the last point are drawn as extra edges.

#include <cstdint>
#include <vector>

#include "engine/connection_result.h"
#include "engine/detection_result.h"
#include "engine/draw_settings.h"
#include "engine/edge_kind.h"
#include "engine/geometry.h"
#include "engine/lattice_noise.h"
#include "engine/line_effect_draw_delegate.h"
#include "engine/random16.h"
#include "engine/scene_view.h"
#include "engine/texmap_context_3d.h"

namespace Lnt4Lib {

// One point of a straight piece; the stamping reads the first four fields.
struct StrokePoint {
    float x = 0.0f;         // output pixels
    float y = 0.0f;         // output pixels
    float depth = 0.0f;     // camera-space z
    float fraction = 0.0f;  // distance along the stroke over its total length, 0..1
    float offset = 0.0f;    // sideways push given to the point, pixels
    bool operator==(const StrokePoint&) const = default;
};

// Receives the straight pieces of a stroke after the dashes have cut them. Called once per
// piece, each of which stamps many pixels, so one virtual call per piece is cheap.
class StrokePieceSink {
public:
    virtual ~StrokePieceSink() = default;
    virtual void StampSegment(const StrokePoint& from, const StrokePoint& to, std::int32_t priority,
                              std::int32_t edgeKind) = 0;
};

// The fragment key of an edge kind: the larger key lies on top.
constexpr std::int32_t EdgePriority(EdgeKind kind) {
    switch (kind) {
        case EdgeKind::Outline:
        case EdgeKind::Object:
            return 99;
        case EdgeKind::Intersection:
            return 90;
        case EdgeKind::SmoothingGroup:
            return 80;
        case EdgeKind::MaterialId:
            return 70;
        case EdgeKind::SelectedEdge:
            return 60;
        case EdgeKind::NormalAngle:
            return 50;
        case EdgeKind::Wire:
            return 40;
    }
    return 0;
}

// An intersection edge of a stroke that also has outline or object edges lies on top.
constexpr std::int32_t OutlinePriority = 99;

// Where a stroke's walk starts: t 0 walks from its first end along next links, t 1 from
// its last end along previous links.
struct StrokeStart {
    std::int32_t t = 0;
    EdgeLink link;
    bool operator==(const StrokeStart&) const = default;
};

// The link after `link` in a walk in direction t (0: next, 1: previous); empty at the end.
inline EdgeLink NextInWalk(const EdgeLink& link, std::int32_t t) {
    return t == 0 ? link.edge->next : link.edge->previous;
}

// The end points of the edge of `link`: the one it is entered by and the other one.
inline Point2 EnteredPoint(const EdgeLink& link) {
    return link.end == 0 ? link.edge->start : link.edge->end;
}
inline Point2 FarPoint(const EdgeLink& link) {
    return link.end == 0 ? link.edge->end : link.edge->start;
}

// Open strokes run along (cos, sin) of the brush's stroke direction angle; closed strokes
// turn one way round and start at the edge furthest against that direction. A mirrored
// camera (scale.x * scale.y < 0) reverses closed strokes unless loop direction is off.
StrokeStart ChooseStrokeStart(const StrokeRecord& stroke, float directionCos, float directionSin,
                              Point2 viewScale, bool strokeLoopDirectionOff);

// Unit normal at the far end of the link's edge, averaged with its neighbour in walking
// direction r (0 or 1); an exact U-turn gives the edge's own direction. Edges of length 0
// use their stored unit direction, so the result is never NaN.
Point2 JointNormal(const EdgeLink& link, std::int32_t r, bool negate);

// The first next normal of a stroke: the start edge entered from its other end, walked in
// direction 1 - t, negated unless the stroke is reversed.
Point2 StartNormal(const EdgeLink& start, std::int32_t t, bool reversed);

// Depth at q along a piece from depth z0 to z1: linear for an orthographic camera,
// perspective-correct otherwise (0 when the denominator is 0). q <= 0 and q >= 1 give the
// end depths exactly.
float InterpolateDepth(float z0, float z1, float q, bool orthographic);

// What a worker's stroke walk carries from edge to edge of one stroke copy. The drawing
// pass fills the per-stroke values before the walk.
struct StrokeDrawState {
    float totalLength = 0.0f;    // pixels, extensions included
    float distanceDrawn = 0.0f;  // pixels
    float dashPosition = 0.0f;   // pixels into the current dash and gap
    float dashLength = 0.0f;     // pixels
    float gapLength = 0.0f;      // pixels
    Point2 previousNormal;       // unit or (0, 0) when normals are not needed
    Point2 nextNormal;
    Point2 strokeOffset;        // pixels
    float normalOffset = 0.0f;  // pixels along the joint normals
    float noisePhase = 0.0f;    // radians
    Random16 dashRandom;
};

// One worker's stroke geometry for one brush pass. Borrows everything it is given.
class StrokeGeometry {
public:
    // Each edge drawn sets texmapContext's object and face index, which the stamping reads;
    // it may be null only when nothing needs a surface (no noise map is then evaluated).
    StrokeGeometry(const SceneView& view, const BrushSettings& brush,
                   const std::vector<std::int32_t>& excludedEdgeKinds, LatticeNoise& noise,
                   TexmapContext3D* texmapContext, StrokePieceSink& sink);

    // Starts a stroke copy: stores its total length and zeroes the distance and the dash
    // position.
    void StartStroke(float totalLength);

    // Draws every edge from start in direction t and returns the last link drawn.
    EdgeLink DrawStrokeEdges(const EdgeLink& start, std::int32_t t, bool normalsNeeded,
                             bool reversed, bool outline, LineEffectDrawDelegate* drawDelegate);
    void DrawStrokeEdge(const EdgeLink& link, std::int32_t priority,
                        LineEffectDrawDelegate* drawDelegate);
    // A straight piece of `length` pixels before the stroke's first point (isEnd false,
    // terminal = the start link) or after its last point (isEnd true, terminal = the last
    // link).
    void DrawStrokeExtension(const EdgeLink& terminal, std::int32_t priority, float length,
                             bool isEnd, LineEffectDrawDelegate* drawDelegate);
    // Hands one straight piece to the sink, cut into dashes for a dashed brush.
    void StampStrokePiece(const StrokePoint& p0, const StrokePoint& p1, std::int32_t priority,
                          std::int32_t edgeKind);
    // Draws the next dash and gap lengths from the dash generator.
    void NextDash();

    StrokeDrawState state;

private:
    bool IsExcluded(std::int32_t edgeKind) const;

    const SceneView& view;
    const BrushSettings& brush;
    const std::vector<std::int32_t>& excludedEdgeKinds;
    LatticeNoise& noise;
    TexmapContext3D* texmapContext;
    StrokePieceSink& sink;
};

}  // namespace Lnt4Lib
