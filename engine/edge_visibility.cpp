#include "engine/edge_visibility.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/scene.h"

namespace Lnt4Lib {

namespace {

// About 1.5 samples per pixel, up to this many.
constexpr int MaxSamples = 1 << 24;
constexpr float MaxSampledLength = static_cast<float>(MaxSamples) / 1.5f;
// Samples between abort polls.
constexpr int AbortPollSamples = 256;

Point3 Lerp(const Point3& a, const Point3& b, float t) {
    return a + (b - a) * t;
}

// The end pulled a hundredth of a pixel footprint towards the eye, so the edge's own faces
// do not hide its samples.
Point3 BiasTowardsEye(const SceneView& view, const Point3& p) {
    const float sxy = view.scale.x * view.scale.y;
    if (view.projection == ProjectionOrthographic) {
        const float w = std::fabs(1e-4f / sxy);
        return {p.x, p.y, p.z + std::sqrt(w)};
    }
    if (IsNearClipped(view, p)) return p;
    const float w = std::fabs(1e-4f * p.z * p.z / sxy);
    const float distance = std::sqrt(Dot(p, p));
    if (!(distance > 0.0f)) return p;
    return p - p * (std::sqrt(w) / distance);
}

}  // namespace

float PerspectiveParameter(float za, float zb, float t, std::int32_t projection) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    if (projection == ProjectionOrthographic) return t;
    const float denominator = (za - zb) * t + zb;
    if (denominator == 0.0f) return 0.0f;
    return za * t / denominator;
}

float InterpolateDepth(float za, float zb, float t, std::int32_t projection) {
    if (t <= 0.0f) return za;
    if (t >= 1.0f) return zb;
    if (projection == ProjectionOrthographic) return (1.0f - t) * za + t * zb;
    const float denominator = (za - zb) * t + zb;
    if (denominator == 0.0f) return 0.0f;
    return za * zb / denominator;
}

float FootprintSquared(float a, float z, const SceneView& view) {
    const float sxy = view.scale.x * view.scale.y;
    if (view.projection == ProjectionOrthographic) return std::fabs(a * a / sxy);
    if (z > view.nearZ) return 0.0f;
    return std::fabs(a * a * z * z / sxy);
}

Point2 ProjectFarCrossing(const SceneView& view, const Point3& a, const Point3& b) {
    return ProjectDepthCrossing(view, a, b, view.farZ);
}

Box2 DetectionArea(const SceneView& view, const LineDetectionSettings& settings) {
    Box2 area;
    area.min = {-settings.marginXMin, -settings.marginYMin};
    area.max = {static_cast<float>(view.width) + settings.marginXMax,
                static_cast<float>(view.height) + settings.marginYMax};
    return area;
}

bool ClipToDepthRange(const SceneView& view, ClipSegment& segment) {
    const Point3 a = segment.a;
    const Point3 b = segment.b;
    if (!IsFinite(a) || !IsFinite(b)) return false;
    const bool aNear = a.z > view.nearZ;
    const bool bNear = b.z > view.nearZ;
    const bool aFar = a.z < view.farZ;
    const bool bFar = b.z < view.farZ;
    if ((aNear && bNear) || (aFar && bFar)) return false;
    // A near plane at the eye gets a depth just behind it, so 1/depth stays finite and of
    // one sign along the piece.
    const float nearDepth =
        view.projection != ProjectionOrthographic && view.nearZ == 0.0f ? -1e-6f : view.nearZ;
    auto moveTo = [&](float planeZ, float depth, Point3& end) {
        end = Lerp(a, b, (planeZ - a.z) / (b.z - a.z));
        end.z = depth;
    };
    if (aNear) {
        moveTo(view.nearZ, nearDepth, segment.a);
        segment.p0 = ProjectNearCrossing(view, a, b);
    } else if (aFar) {
        moveTo(view.farZ, view.farZ, segment.a);
        segment.p0 = ProjectFarCrossing(view, a, b);
    }
    if (bNear) {
        moveTo(view.nearZ, nearDepth, segment.b);
        segment.p1 = ProjectNearCrossing(view, a, b);
    } else if (bFar) {
        moveTo(view.farZ, view.farZ, segment.b);
        segment.p1 = ProjectFarCrossing(view, a, b);
    }
    return IsFinite(segment.p0) && IsFinite(segment.p1);
}

bool ClipSegmentToRect(ClipSegment& segment, const Box2& rect, std::int32_t projection) {
    const Point2 p0 = segment.p0;
    const Point2 d = segment.p1 - segment.p0;
    if (!IsFinite(p0) || !IsFinite(segment.p1)) return false;
    float entry = 0.0f;
    float exit = 1.0f;
    // One side: the points with denominator x t <= numerator lie inside.
    auto side = [&](float denominator, float numerator) {
        if (denominator == 0.0f) return numerator >= 0.0f;
        const float t = numerator / denominator;
        if (denominator < 0.0f) {
            entry = std::max(entry, t);
        } else {
            exit = std::min(exit, t);
        }
        return true;
    };
    if (!side(-d.x, p0.x - rect.min.x) || !side(d.x, rect.max.x - p0.x) ||
        !side(-d.y, p0.y - rect.min.y) || !side(d.y, rect.max.y - p0.y)) {
        return false;
    }
    if (!(entry <= exit)) return false;
    const Point3 a = segment.a;
    const Point3 b = segment.b;
    if (entry > 0.0f) {
        segment.p0 = p0 + d * entry;
        segment.a = Lerp(a, b, PerspectiveParameter(a.z, b.z, entry, projection));
    }
    if (exit < 1.0f) {
        segment.p1 = p0 + d * exit;
        segment.b = Lerp(a, b, PerspectiveParameter(a.z, b.z, exit, projection));
    }
    return true;
}

bool RepeatedEdgeMemo::Key::operator==(const Key& other) const {
    // Bits, so that a key equals only inputs every test reads alike.
    return std::memcmp(&segment, &other.segment, sizeof(ClipSegment)) == 0 &&
           std::memcmp(&queryRect, &other.queryRect, sizeof(Box2)) == 0 &&
           std::memcmp(&candidateRect, &other.candidateRect, sizeof(Box2)) == 0 &&
           maskingLineSet == other.maskingLineSet && visibleProbe == other.visibleProbe &&
           hiddenProbe == other.hiddenProbe && visibleMask == other.visibleMask &&
           hiddenMask == other.hiddenMask;
}

void SampleEdgeVisibility(const Scene& scene, const LineDetectionSettings& settings,
                          FaceTreeQuery& query, const ClipSegment& segment,
                          std::span<const FaceRef> exclusions, std::int32_t maskingLineSet,
                          const OutlineProbes& probes, std::vector<std::uint8_t>& flags,
                          const ThreadProcessInfo* abortInfo, RepeatedEdgeMemo* memo) {
    const SceneView& view = scene.view;
    const bool orthographic = view.projection == ProjectionOrthographic;
    const Point2 d = segment.p1 - segment.p0;
    const float length = std::sqrt(Dot(d, d));
    // Huge margins let a segment grow past any image; the cap keeps the count an int.
    const int n = length < MaxSampledLength ? 1 - static_cast<int>(length * -1.5f) : MaxSamples;
    flags.assign(static_cast<std::size_t>(n), 0);
    // The probe looks beyond the edge, on the side away from the face the segment was
    // oriented by. On that face's side it would land in the slivers that meet the edge's
    // ends on a finely tessellated silhouette and cut the outline into crumbs.
    const Point2 probeOffset =
        length > 0.0f ? Point2{-d.y, d.x} * (0.01f / length) : Point2{0.0f, 0.0f};
    const Point3 biasedA = BiasTowardsEye(view, segment.a);
    const Point3 biasedB = BiasTowardsEye(view, segment.b);
    const std::span<const ClipPlane> planes = settings.clipPlanes;
    std::int32_t hint = -1;
    // The masks stay as they are for this edge's samples only.
    struct FixedMasks {
        FaceTreeQuery& query;
        ~FixedMasks() { query.FixProbeMasks(nullptr, nullptr); }
    } fixed{query};
    query.FixProbeMasks(probes.visible ? probes.visibleMask : nullptr,
                        probes.hidden ? probes.hiddenMask : nullptr, probes.maskObjects);
    const bool othersMayHide = probes.visible && query.OthersMayHide(*probes.visibleMask);
    // From the second edge of a run on one another on, each sample is first asked with no
    // face excluded: excluding faces only takes hiders and probe hits away, so a sample free
    // then is free for every edge of the run, and is answered from the memo after.
    enum class Memo { Off, Fill, Use } memoUse = Memo::Off;
    if (memo != nullptr) {
        RepeatedEdgeMemo::Key key{segment,
                                  query.QueryRect(),
                                  query.CandidateRect(),
                                  maskingLineSet,
                                  probes.visible,
                                  probes.hidden,
                                  probes.visible ? probes.visibleMask : nullptr,
                                  probes.hidden ? probes.hiddenMask : nullptr};
        if (memo->repeats > 0 && memo->key == key) {
            memoUse = memo->repeats == 1 ? Memo::Fill : Memo::Use;
            memo->repeats = 2;
        } else {
            memo->key = key;
            memo->repeats = 1;
        }
        if (memoUse == Memo::Fill) memo->free.assign(static_cast<std::size_t>(n), 0);
    }
    for (int i = 0; i < n; ++i) {
        if (abortInfo != nullptr && i % AbortPollSamples == 0 && abortInfo->IsAborted()) {
            std::fill(flags.begin() + i, flags.end(), SampleFlag::Skipped);
            return;
        }
        const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
        const Point2 s = segment.p0 + d * t;
        const float tc = PerspectiveParameter(segment.a.z, segment.b.z, t, view.projection);
        std::uint8_t& flag = flags[static_cast<std::size_t>(i)];
        if (!planes.empty() && IsPointClipped(Lerp(segment.a, segment.b, tc), planes)) {
            flag = SampleFlag::Skipped;
            continue;
        }
        const Point3 point = Lerp(biasedA, biasedB, tc);
        const Point3 origin = orthographic ? Point3{point.x, point.y, view.nearZ} : Point3{};
        const Point3 direction = point - origin;
        const Point2 probe = s + probeOffset;
        // The pull towards the eye does not lift a sample past a face seen edge-on, and next to
        // a silhouette of slivers such faces lie within rounding of the sample: a face hides
        // it only from farther than the same footprint, measured across the face's plane.
        const float margin = std::sqrt(FootprintSquared(0.01f, point.z, view));
        if (memoUse == Memo::Use && memo->free[static_cast<std::size_t>(i)] != 0) {
            flag = probes.visible ? SampleFlag::Outline : 0;
            continue;
        }
        if (memoUse == Memo::Fill &&
            !query.IsOccluded(s, origin, point, {}, planes, &hint, settings, margin) &&
            (!probes.visible ||
             !query.HasDepthHit(probe, direction, origin, *probes.visibleMask, {}, planes))) {
            memo->free[static_cast<std::size_t>(i)] = 1;
            flag = probes.visible ? SampleFlag::Outline : 0;
            continue;
        }
        if (query.IsOccluded(s, origin, point, exclusions, planes, &hint, settings, margin)) {
            flag = SampleFlag::Hidden;
            if (probes.hidden && !query.HasFaceUnderPoint(probe, direction, origin,
                                                          *probes.hiddenMask, exclusions, planes)) {
                flag |= SampleFlag::Outline;
            }
            if (maskingLineSet >= 0 && query.IsMaskedAsHidden(s, origin, point, settings,
                                                              maskingLineSet, exclusions, planes)) {
                flag |= SampleFlag::Skipped;
            }
        } else if (probes.visible && !othersMayHide) {
            // Where the hit is, only others could tell.
            if (!query.HasDepthHit(probe, direction, origin, *probes.visibleMask, exclusions,
                                   planes)) {
                flag |= SampleFlag::Outline;
            }
        } else if (probes.visible) {
            const float hit = query.NearestDepth(probe, direction, origin, *probes.visibleMask,
                                                 exclusions, planes);
            if (hit == FloatMax ||
                query.IsOccludedByOthers(probe, origin, origin + direction * hit,
                                         *probes.visibleMask, exclusions, planes, settings)) {
                flag |= SampleFlag::Outline;
            }
        }
    }
}

void SetPieceGeometry(const ClipSegment& segment, std::int32_t projection, float t0, float t1,
                      DetectedEdge& piece) {
    const Point2 d = segment.p1 - segment.p0;
    // The segment's own ends are kept exactly, so pieces of neighbouring edges meet.
    piece.start = t0 <= 0.0f ? segment.p0 : segment.p0 + d * t0;
    piece.end = t1 >= 1.0f ? segment.p1 : segment.p0 + d * t1;
    piece.startDepth = InterpolateDepth(segment.a.z, segment.b.z, t0, projection);
    piece.endDepth = InterpolateDepth(segment.a.z, segment.b.z, t1, projection);
    const Point2 u = piece.end - piece.start;
    piece.length = std::sqrt(Dot(u, u));
    piece.direction = piece.length > 0.0f ? u * (1.0f / piece.length) : Point2{1.0f, 0.0f};
}

}  // namespace Lnt4Lib
