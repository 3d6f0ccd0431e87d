#pragma once
// What object edges and intersection lines share on their way to edge pieces: clipping to
// the near and far planes and to the detection area, per-sample visibility against the
// scene's face trees, and turning runs of equal samples into pieces.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/detection_result.h"
#include "engine/detection_settings.h"
#include "engine/face_tree_query.h"
#include "engine/geometry.h"
#include "engine/scene_view.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {

class Scene;

// Bits of one sample's flag word.
namespace SampleFlag {
constexpr std::uint8_t Hidden = 1;
constexpr std::uint8_t Outline = 2;
constexpr std::uint8_t Skipped = 4;
}  // namespace SampleFlag

// The camera-space parameter of screen parameter t along a segment with end depths za, zb.
float PerspectiveParameter(float za, float zb, float t, std::int32_t projection);
// The depth at screen parameter t; 1/depth runs linearly in perspective.
float InterpolateDepth(float za, float zb, float t, std::int32_t projection);
// The square of screen distance a in camera units at depth z; 0 for a near-clipped z.
float FootprintSquared(float a, float z, const SceneView& view);
// Screen position where the segment a-b crosses the far plane.
Point2 ProjectFarCrossing(const SceneView& view, const Point3& a, const Point3& b);

// The image widened by the settings' four margins.
Box2 DetectionArea(const SceneView& view, const LineDetectionSettings& settings);

// A segment on its way to the screen: camera-space ends and their screen positions.
struct ClipSegment {
    Point3 a;
    Point3 b;
    Point2 p0;  // pixels, of a
    Point2 p1;  // pixels, of b
};

// Cuts the segment at the near and far planes (visible depths farZ <= z <= nearZ). Moved
// ends are projected anew; unmoved ends keep the given screen positions. False when both
// ends lie in front of the near plane or both beyond the far plane.
bool ClipToDepthRange(const SceneView& view, ClipSegment& segment);

// Parametric clipping of the screen segment to the rectangle; the camera-space ends move
// to the same places along the edge. False when the segment lies wholly outside.
bool ClipSegmentToRect(ClipSegment& segment, const Box2& rect, std::int32_t projection);

// Which halves probe for outlines, and against which objects.
struct OutlineProbes {
    bool visible = false;
    bool hidden = false;
    const ObjectMask* visibleMask = nullptr;
    const ObjectMask* hiddenMask = nullptr;
    // Every object set in either mask (may be empty): lets the probes find their objects
    // among many copies without a search through all of them.
    std::span<const std::int32_t> maskObjects;
};

// Edges that lie on one another (the shared edge of a fan of faces, each face's own copy of
// it) differ only in the faces they exclude, and most of their samples are free whatever is
// excluded. A worker keeps one of these over the edges of one object, with the masks of its
// probes unchanged; Reset when they change.
class RepeatedEdgeMemo {
public:
    void Reset() { repeats = 0; }

private:
    friend void SampleEdgeVisibility(const Scene&, const LineDetectionSettings&, FaceTreeQuery&,
                                     const ClipSegment&, std::span<const FaceRef>, std::int32_t,
                                     const OutlineProbes&, std::vector<std::uint8_t>&,
                                     const ThreadProcessInfo*, RepeatedEdgeMemo*);
    // Everything the samples read but the exclusions.
    struct Key {
        ClipSegment segment;
        Box2 queryRect;
        Box2 candidateRect;
        std::int32_t maskingLineSet = 0;
        bool visibleProbe = false;
        bool hiddenProbe = false;
        const ObjectMask* visibleMask = nullptr;
        const ObjectMask* hiddenMask = nullptr;
        bool operator==(const Key& other) const;
    } key;
    int repeats = 0;  // 0: key holds nothing
    // Per sample, once the key has repeated: 1 when nothing hides the sample and nothing
    // lies under its visible probe even with no face excluded, so no exclusion changes it.
    std::vector<std::uint8_t> free;
};

// One flag word per sample (SampleFlag bits) into flags, about 1.5 samples per pixel and at
// least one. maskingLineSet -1 masks nothing. With abortInfo, an abort is polled every few
// samples, since one long edge over a deep stack of faces can take seconds; the samples left
// after an abort are marked Skipped. With memo, a run of edges on one another answers their
// free samples once.
void SampleEdgeVisibility(const Scene& scene, const LineDetectionSettings& settings,
                          FaceTreeQuery& query, const ClipSegment& segment,
                          std::span<const FaceRef> exclusions, std::int32_t maskingLineSet,
                          const OutlineProbes& probes, std::vector<std::uint8_t>& flags,
                          const ThreadProcessInfo* abortInfo = nullptr,
                          RepeatedEdgeMemo* memo = nullptr);

// Calls visit(flags, piece) for every run of equal sample flags, with the piece's ends,
// depths, length and direction filled in (kind, object and face are left to the caller).
template <typename Visit>
void ForEachRun(const ClipSegment& segment, std::int32_t projection,
                std::span<const std::uint8_t> flags, Visit&& visit);

// Fills the geometric fields of a piece running from parameter t0 to t1 of the segment.
void SetPieceGeometry(const ClipSegment& segment, std::int32_t projection, float t0, float t1,
                      DetectedEdge& piece);

template <typename Visit>
void ForEachRun(const ClipSegment& segment, std::int32_t projection,
                std::span<const std::uint8_t> flags, Visit&& visit) {
    const std::size_t n = flags.size();
    std::size_t first = 0;
    while (first < n) {
        std::size_t last = first + 1;
        while (last < n && flags[last] == flags[first])
            ++last;
        DetectedEdge piece;
        SetPieceGeometry(segment, projection, static_cast<float>(first) / static_cast<float>(n),
                         static_cast<float>(last) / static_cast<float>(n), piece);
        visit(flags[first], piece);
        first = last;
    }
}

}  // namespace Lnt4Lib
