#include "engine/edge_classification.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/edge_visibility.h"
#include "engine/render_object.h"
#include "engine/render_object_info_ex.h"
#include "engine/scene.h"
#include "engine/thread_manager.h"
#include "engine/unfilled_array.h"

namespace Lnt4Lib {

namespace {

constexpr int OutlineKind = static_cast<int>(EdgeKind::Outline);
constexpr int ObjectKind = static_cast<int>(EdgeKind::Object);
constexpr int SmoothingKind = static_cast<int>(EdgeKind::SmoothingGroup);
constexpr int MaterialKind = static_cast<int>(EdgeKind::MaterialId);
constexpr int NormalAngleKind = static_cast<int>(EdgeKind::NormalAngle);
constexpr int WireKind = static_cast<int>(EdgeKind::Wire);
constexpr int SelectedKind = static_cast<int>(EdgeKind::SelectedEdge);

// Edges between abort checks.
constexpr std::int32_t EdgeCheckInterval = 1024;

const LineSetEdgeFlags* FlagsOf(const LineDetectionSettings& settings, std::int32_t lineSet) {
    if (lineSet < 0 || static_cast<std::size_t>(lineSet) >= settings.lineSetEdgeFlags.size()) {
        return nullptr;
    }
    return &settings.lineSetEdgeFlags[static_cast<std::size_t>(lineSet)];
}

// Whether a line set owning the object has a kind that `wanted` accepts on in either half.
template <typename Wanted>
bool ObjectHasKind(const LineDetectionSettings& settings, const Scene& scene,
                   std::int32_t objectIndex, Wanted&& wanted) {
    if (objectIndex < 0 || objectIndex >= scene.objectCount ||
        static_cast<std::size_t>(objectIndex) >= settings.objectSettings.size()) {
        return false;
    }
    const auto& info = scene.objects[static_cast<std::size_t>(objectIndex)]->info;
    if (!info || info->screenRect.IsEmpty() ||
        !info->screenRect.Overlaps(DetectionArea(scene.view, settings))) {
        return false;
    }
    const ObjectDetectionSettings& object =
        settings.objectSettings[static_cast<std::size_t>(objectIndex)];
    auto owns = [&](std::int32_t lineSet) {
        const LineSetEdgeFlags* flags = FlagsOf(settings, lineSet);
        if (flags == nullptr) return false;
        for (int k = 0; k < EdgeKindCount; ++k) {
            if (wanted(k) && (flags->visible.kindEnabled[static_cast<std::size_t>(k)] ||
                              flags->hidden.kindEnabled[static_cast<std::size_t>(k)])) {
                return true;
            }
        }
        return false;
    };
    if (object.materialLineSets.empty()) return owns(object.lineSetIndex);
    return std::any_of(object.materialLineSets.begin(), object.materialLineSets.end(), owns);
}

// Edge number k of the face that runs from `from` to `to`, or -1.
int FaceEdgeIndex(const RenderFace& face, std::int32_t from, std::int32_t to) {
    for (int k = 0; k < 3; ++k) {
        if (face.v[static_cast<std::size_t>(k)] == static_cast<std::uint32_t>(from) &&
            face.v[static_cast<std::size_t>((k + 1) % 3)] == static_cast<std::uint32_t>(to)) {
            return k;
        }
    }
    return -1;
}

int CornerIndex(const RenderFace& face, std::int32_t vertex) {
    for (int k = 0; k < 3; ++k) {
        if (face.v[static_cast<std::size_t>(k)] == static_cast<std::uint32_t>(vertex)) return k;
    }
    return -1;
}

bool CornerNormalsDiffer(const RenderObject& object, std::int32_t faceA, std::int32_t faceB,
                         std::int32_t vertex) {
    const int ka = CornerIndex(object.faces[static_cast<std::size_t>(faceA)], vertex);
    const int kb = CornerIndex(object.faces[static_cast<std::size_t>(faceB)], vertex);
    if (ka < 0 || kb < 0) return false;
    return object.cornerNormals[static_cast<std::size_t>(3 * faceA + ka)] !=
           object.cornerNormals[static_cast<std::size_t>(3 * faceB + kb)];
}

bool IsBack(std::uint8_t flags) {
    return (flags & FaceFlag::Back) != 0;
}

bool AnyKind(const EdgeKindFlags& half) {
    return std::any_of(half.kindEnabled.begin(), half.kindEnabled.end(),
                       [](bool on) { return on; });
}

bool AngleAccepted(const EdgeKindFlags& half, float d) {
    return half.kindEnabled[NormalAngleKind] && half.cosNormalMax <= d && !(d > half.cosNormalMin);
}

// Candidate kinds of one edge, decided before any sampling.
struct EdgeCandidates {
    bool outline = false;
    bool object = false;
    bool smoothing = false;
    bool material = false;
    bool angleVisible = false;
    bool angleHidden = false;
    bool wire = false;
    bool selected = false;

    bool Any() const {
        return outline || object || smoothing || material || angleVisible || angleHidden || wire ||
               selected;
    }
};

// The kind of a run of samples, or -1 when the run gives nothing.
int RunKind(std::uint8_t flag, bool silhouette, bool open, const EdgeCandidates& candidates,
            const EdgeKindFlags& half) {
    const bool hidden = (flag & SampleFlag::Hidden) != 0;
    const auto on = [&](int kind) { return half.kindEnabled[static_cast<std::size_t>(kind)]; };
    if (silhouette) {
        if ((flag & SampleFlag::Outline) != 0) {
            return on(OutlineKind) && (!open || half.openEdgeOutline) ? OutlineKind : -1;
        }
        return on(ObjectKind) && (!open || half.openEdgeObject) ? ObjectKind : -1;
    }
    if (candidates.smoothing && on(SmoothingKind)) return SmoothingKind;
    if (candidates.material && on(MaterialKind)) return MaterialKind;
    if (candidates.selected && on(SelectedKind)) return SelectedKind;
    if ((hidden ? candidates.angleHidden : candidates.angleVisible) && on(NormalAngleKind)) {
        return NormalAngleKind;
    }
    if (candidates.wire && on(WireKind)) return WireKind;
    return -1;
}

}  // namespace

bool ObjectNeedsDetection(const LineDetectionSettings& settings, const Scene& scene,
                          std::int32_t objectIndex) {
    return ObjectHasKind(settings, scene, objectIndex,
                         [](int kind) { return kind != IntersectionKind; });
}

bool ObjectHasIntersection(const LineDetectionSettings& settings, const Scene& scene,
                           std::int32_t objectIndex) {
    return ObjectHasKind(settings, scene, objectIndex,
                         [](int kind) { return kind == IntersectionKind; });
}

namespace {

// What every edge of one object job reads: the object, its derived data and the view.
struct ObjectEdgeJob {
    const LineDetectionSettings& settings;
    const Scene& scene;
    FaceTreeQuery& query;
    const ThreadProcessInfo& processInfo;
    ObjectEdgeWork& work;
    std::int32_t o = 0;  // object index
    const RenderObject& object;
    const UnfilledList<Point3>& cameraVertices;
    const UnfilledList<Point2>& screenVertices;
    const UnfilledList<std::uint8_t>& faceFlags;
    const UnfilledList<Point3>& faceNormals;
    bool explicitNormals = false;
    bool sameHandedness = false;  // the object's and the camera's
    Box2 area;
};

// The line set an edge belongs to and the face that decides it; lineSet is -1 when none.
struct EdgeOwner {
    std::int32_t lineSet = -1;
    std::int32_t deciding = 0;
    bool silhouette = true;
    bool sameLineSet = false;  // both faces in the line set: orientation from the nearer one
    bool open = false;
};

std::int32_t LineSetOf(const ObjectEdgeJob& job, std::int32_t face) {
    const std::int32_t lineSet =
        LineSetOfFace(job.settings, job.o, job.object.faces[static_cast<std::size_t>(face)]);
    return FlagsOf(job.settings, lineSet) != nullptr ? lineSet : -1;
}

// Marks the object itself and its group for the outline probes. Only the marks of the
// previous job are undone, so a job costs nothing per object of the scene.
void MarkOwnObjects(const ObjectEdgeJob& job, const GroupMembers& groupMembers) {
    ObjectEdgeWork& work = job.work;
    const auto objectCount = static_cast<std::size_t>(job.scene.objectCount);
    if (work.own.size() != objectCount) {
        work.own.assign(objectCount, false);
        work.group.assign(objectCount, false);
        work.marked.clear();
    }
    for (const std::int32_t m : work.marked) {
        work.own[static_cast<std::size_t>(m)] = false;
        work.group[static_cast<std::size_t>(m)] = false;
    }
    work.repeatedEdges.Reset();
    work.marked.assign(1, job.o);
    work.own[static_cast<std::size_t>(job.o)] = true;
    work.group[static_cast<std::size_t>(job.o)] = true;
    const std::int32_t groupId =
        job.settings.objectSettings[static_cast<std::size_t>(job.o)].groupId;
    if (groupId < 0) return;
    const auto [first, last] = groupMembers.equal_range(groupId);
    for (auto it = first; it != last; ++it) {
        if (it->second >= 0 && static_cast<std::size_t>(it->second) < objectCount) {
            work.group[static_cast<std::size_t>(it->second)] = true;
            work.marked.push_back(it->second);
        }
    }
}

EdgeOwner FindEdgeOwner(const ObjectEdgeJob& job, const MeshEdge& edge) {
    const std::int32_t faceA = edge.face0;
    const std::int32_t faceB = edge.face1;
    EdgeOwner owner;
    owner.open = faceB == MeshEdgeOpen;
    owner.deciding = faceA;
    const std::uint8_t flagsA = job.faceFlags[static_cast<std::size_t>(faceA)];
    const std::uint8_t flagsB = faceB >= 0 ? job.faceFlags[static_cast<std::size_t>(faceB)] : 0;
    if (faceB < 0) {
        owner.deciding = faceA;
    } else if (IsBack(flagsA) != IsBack(flagsB)) {
        owner.deciding = IsBack(flagsA) ? faceB : faceA;
    } else if (IsBack(flagsA) && ((flagsA ^ flagsB) & FaceFlag::TwoSided) != 0) {
        owner.deciding = (flagsA & FaceFlag::TwoSided) != 0 ? faceA : faceB;
    } else {
        owner.silhouette = false;
    }
    if (owner.silhouette) {
        owner.lineSet = LineSetOf(job, owner.deciding);
        return owner;
    }
    const std::int32_t lineSetA = LineSetOf(job, faceA);
    const std::int32_t lineSetB = LineSetOf(job, faceB);
    if (lineSetA < 0 && lineSetB < 0) return owner;
    if (lineSetA < 0) {
        owner.lineSet = lineSetB;
        owner.deciding = faceB;
    } else if (lineSetA == lineSetB) {
        owner.lineSet = lineSetA;
        owner.sameLineSet = true;
    } else if (lineSetB < 0 || lineSetB > lineSetA) {
        owner.lineSet = lineSetA;
        owner.deciding = faceA;
    } else {
        owner.lineSet = lineSetB;
        owner.deciding = faceB;
    }
    return owner;
}

bool EitherHalf(const LineSetEdgeFlags& flags, int kind) {
    return flags.visible.kindEnabled[static_cast<std::size_t>(kind)] ||
           flags.hidden.kindEnabled[static_cast<std::size_t>(kind)];
}

// The kinds an edge between two faces of one line set may take.
EdgeCandidates FindCreaseCandidates(const ObjectEdgeJob& job, const MeshEdge& edge,
                                    const LineSetEdgeFlags& flags) {
    EdgeCandidates candidates;
    const RenderFace& a = job.object.faces[static_cast<std::size_t>(edge.face0)];
    const RenderFace& b = job.object.faces[static_cast<std::size_t>(edge.face1)];
    if (EitherHalf(flags, SmoothingKind)) {
        if (job.explicitNormals) {
            candidates.smoothing =
                CornerNormalsDiffer(job.object, edge.face0, edge.face1, edge.vertexA) ||
                CornerNormalsDiffer(job.object, edge.face0, edge.face1, edge.vertexB);
        } else {
            candidates.smoothing = (a.smoothingGroups & b.smoothingGroups) == 0 &&
                                   (a.smoothingGroups | b.smoothingGroups) != 0;
        }
    }
    if (EitherHalf(flags, MaterialKind)) candidates.material = a.materialId != b.materialId;
    if (EitherHalf(flags, NormalAngleKind)) {
        const float d = std::clamp(Dot(job.faceNormals[static_cast<std::size_t>(edge.face0)],
                                       job.faceNormals[static_cast<std::size_t>(edge.face1)]),
                                   -1.0f, 1.0f);
        candidates.angleVisible = AngleAccepted(flags.visible, d);
        candidates.angleHidden = AngleAccepted(flags.hidden, d);
    }
    // Face B numbers the shared edge in the opposite direction.
    int edgeA = FaceEdgeIndex(a, edge.vertexA, edge.vertexB);
    if (edgeA < 0) edgeA = FaceEdgeIndex(a, edge.vertexB, edge.vertexA);
    int edgeB = FaceEdgeIndex(b, edge.vertexB, edge.vertexA);
    if (edgeB < 0) edgeB = FaceEdgeIndex(b, edge.vertexA, edge.vertexB);
    if (EitherHalf(flags, WireKind) && edgeA >= 0) {
        candidates.wire = (a.flags & RenderFaceFlag::EdgeVisible(edgeA)) != 0;
    }
    if (EitherHalf(flags, SelectedKind)) {
        candidates.selected =
            (edgeA >= 0 && (a.flags & RenderFaceFlag::EdgeSelected(edgeA)) != 0) ||
            (edgeB >= 0 && (b.flags & RenderFaceFlag::EdgeSelected(edgeB)) != 0);
    }
    return candidates;
}

EdgeCandidates FindCandidates(const ObjectEdgeJob& job, const MeshEdge& edge,
                              const EdgeOwner& owner, const LineSetEdgeFlags& flags) {
    if (!owner.silhouette) return FindCreaseCandidates(job, edge, flags);
    const EdgeKindFlags& visible = flags.visible;
    const EdgeKindFlags& hidden = flags.hidden;
    EdgeCandidates candidates;
    candidates.outline =
        (visible.kindEnabled[OutlineKind] && (!owner.open || visible.openEdgeOutline)) ||
        (hidden.kindEnabled[OutlineKind] && (!owner.open || hidden.openEdgeOutline));
    candidates.object =
        (visible.kindEnabled[ObjectKind] && (!owner.open || visible.openEdgeObject)) ||
        (hidden.kindEnabled[ObjectKind] && (!owner.open || hidden.openEdgeObject));
    return candidates;
}

// Turns the segment so that the owning face lies on its fixed side; returns that face.
std::int32_t OrientEdgeSegment(const ObjectEdgeJob& job, const MeshEdge& edge,
                               const EdgeOwner& owner, ClipSegment& segment) {
    std::int32_t face = owner.deciding;
    bool faceBack = IsBack(job.faceFlags[static_cast<std::size_t>(owner.deciding)]);
    if (owner.sameLineSet) {
        const Point3& normalA = job.faceNormals[static_cast<std::size_t>(edge.face0)];
        const Point3& normalB = job.faceNormals[static_cast<std::size_t>(edge.face1)];
        const bool takeA = job.scene.view.projection == ProjectionOrthographic
                               ? normalA.z >= normalB.z
                               : Dot(normalB, segment.a) > Dot(normalA, segment.a);
        face = takeA ? edge.face0 : edge.face1;
        faceBack = false;
    }
    if (!(faceBack ^ (face == edge.face0) ^ job.sameHandedness)) {
        std::swap(segment.a, segment.b);
        std::swap(segment.p0, segment.p1);
    }
    return face;
}

// Samples the clipped segment against the scene into work.sampleFlags.
void SampleSegment(const ObjectEdgeJob& job, const MeshEdge& edge, const EdgeOwner& owner,
                   const LineSetEdgeFlags& flags, const ClipSegment& segment) {
    const bool probesWanted =
        owner.silhouette && (EitherHalf(flags, OutlineKind) || EitherHalf(flags, ObjectKind));
    job.query.CollectCandidatesNearSegment(segment.p0.x, segment.p0.y, segment.p1.x, segment.p1.y,
                                           probesWanted ? 0.01f : 0.0f);
    const std::array<FaceRef, 2> exclusionStore{FaceRef{job.o, edge.face0},
                                                FaceRef{job.o, edge.face1}};
    const std::span<const FaceRef> exclusions(exclusionStore.data(), edge.face1 >= 0 ? 2 : 1);
    OutlineProbes probes;
    probes.visible = owner.silhouette && flags.visible.kindEnabled[OutlineKind];
    probes.hidden = owner.silhouette && flags.hidden.kindEnabled[OutlineKind];
    probes.visibleMask = flags.visible.groupOutline ? &job.work.group : &job.work.own;
    probes.hiddenMask = flags.hidden.groupOutline ? &job.work.group : &job.work.own;
    probes.maskObjects = job.work.marked;
    SampleEdgeVisibility(job.scene, job.settings, job.query, segment, exclusions,
                         AnyKind(flags.hidden) ? owner.lineSet : -1, probes, job.work.sampleFlags,
                         &job.processInfo, &job.work.repeatedEdges);
}

// Classifies, clips and samples one edge and appends its pieces to lists(lineSet, half).
template <typename Lists>
void DetectEdge(const ObjectEdgeJob& job, const MeshEdge& edge, Lists& lists) {
    const EdgeOwner owner = FindEdgeOwner(job, edge);
    if (owner.lineSet < 0) return;
    const LineSetEdgeFlags& flags =
        job.settings.lineSetEdgeFlags[static_cast<std::size_t>(owner.lineSet)];
    const EdgeCandidates candidates = FindCandidates(job, edge, owner, flags);
    if (!candidates.Any()) return;

    const SceneView& view = job.scene.view;
    ClipSegment segment{job.cameraVertices[static_cast<std::size_t>(edge.vertexA)],
                        job.cameraVertices[static_cast<std::size_t>(edge.vertexB)],
                        job.screenVertices[static_cast<std::size_t>(edge.vertexA)],
                        job.screenVertices[static_cast<std::size_t>(edge.vertexB)]};
    if (!ClipToDepthRange(view, segment)) return;
    if (!ClipSegmentToRect(segment, job.area, view.projection)) return;
    const std::int32_t face = OrientEdgeSegment(job, edge, owner, segment);
    SampleSegment(job, edge, owner, flags, segment);

    ForEachRun(segment, view.projection, job.work.sampleFlags,
               [&](std::uint8_t flag, DetectedEdge& piece) {
                   if ((flag & SampleFlag::Skipped) != 0) return;
                   const Half half =
                       (flag & SampleFlag::Hidden) != 0 ? Half::Hidden : Half::Visible;
                   const int kind = RunKind(flag, owner.silhouette, owner.open, candidates,
                                            half == Half::Hidden ? flags.hidden : flags.visible);
                   if (kind < 0) return;
                   piece.kind = static_cast<EdgeKind>(kind);
                   piece.objectIndex = job.o;
                   piece.faceIndex = face;
                   lists(owner.lineSet, half).edges[static_cast<std::size_t>(kind)].Append(piece);
               });
}

// Detects the edges [begin, end) of the clusters, counted in cluster order. Edges are
// handled one by one with the query narrowed to their own cluster, so any cut into ranges
// gives, range after range, the pieces of the whole object.
template <typename Lists>
void DetectClusterEdges(const LineDetectionSettings& settings, const GroupMembers& groupMembers,
                        const Scene& scene, FaceTreeQuery& query, ObjectEdgeWork& work,
                        std::int32_t o, const ThreadProcessInfo& processInfo,
                        const std::vector<EdgeCluster>& clusters, std::int64_t begin,
                        std::int64_t end, Lists&& lists) {
    const RenderObject& object = *scene.objects[static_cast<std::size_t>(o)];
    const std::shared_ptr<RenderObjectInfoEx> info = object.GetInfo();
    const ObjectEdgeJob job{settings,
                            scene,
                            query,
                            processInfo,
                            work,
                            o,
                            object,
                            info->cameraVertices.Get(),
                            info->screenVertices.Get(),
                            info->faceFlags.Get(),
                            info->faceNormals.Get(),
                            object.cornerNormals.size() == 3 * object.faces.size(),
                            (scene.view.scale.x * scene.view.scale.y > 0.0f) == !IsMirrored(object),
                            DetectionArea(scene.view, settings)};
    MarkOwnObjects(job, groupMembers);

    const std::int64_t edgeCount = end - begin;
    std::int64_t clusterStart = 0;
    std::int64_t counted = 0;
    for (const EdgeCluster& cluster : clusters) {
        const auto clusterSize = static_cast<std::int64_t>(cluster.edges.size());
        const std::int64_t first = std::max(begin, clusterStart) - clusterStart;
        const std::int64_t last = std::min(end, clusterStart + clusterSize) - clusterStart;
        clusterStart += clusterSize;
        if (first >= last) continue;
        query.SetQueryRect(cluster.box);
        for (std::int64_t edgeIndex = first; edgeIndex < last; ++edgeIndex, ++counted) {
            if (counted % EdgeCheckInterval == 0) {
                processInfo.SetThreadProgress(counted, edgeCount);
                if (processInfo.IsAborted()) return;
            }
            DetectEdge(job, cluster.edges[static_cast<std::size_t>(edgeIndex)], lists);
        }
    }
}

}  // namespace

std::int32_t ObjectJobPartCount(std::int64_t faceCount) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(faceCount / ObjectPartFaces, 1, MaxObjectParts));
}

void DetectObjectEdges(LineDetectionResult& result, const LineDetectionSettings& settings,
                       const GroupMembers& groupMembers, const Scene& scene, FaceTreeQuery& query,
                       ObjectEdgeWork& work, std::int32_t o, const ThreadProcessInfo& processInfo) {
    if (processInfo.IsAborted()) return;
    processInfo.SetThreadProgress(0, 1);
    const std::shared_ptr<RenderObjectInfoEx> info =
        scene.objects[static_cast<std::size_t>(o)]->GetInfo();
    const std::int32_t edgeCount =
        CalcMeshEdgeClusters(*info, work.clusters, &scene, processInfo, work.clusterWork);
    if (work.clusters.empty()) return;
    DetectClusterEdges(
        settings, groupMembers, scene, query, work, o, processInfo, work.clusters, 0, edgeCount,
        [&](std::int32_t lineSet, Half half) -> ObjectEdges& {
            LineSetEdges& target = result.lineSets[static_cast<std::size_t>(lineSet)];
            return (half == Half::Hidden ? target.hidden
                                         : target.visible)[static_cast<std::size_t>(o)];
        });
}

void DetectObjectEdgePart(LineDetectionResult& result, ObjectPartEdges* out,
                          const LineDetectionSettings& settings, const GroupMembers& groupMembers,
                          const Scene& scene, FaceTreeQuery& query, ObjectEdgeWork& work,
                          std::int32_t o, const ThreadProcessInfo& processInfo,
                          const MeshEdgeClusterList& clusters, std::int32_t part,
                          std::int32_t partCount) {
    if (processInfo.IsAborted()) return;
    processInfo.SetThreadProgress(0, 1);
    const std::int64_t parts = std::max(partCount, 1);
    const std::int64_t index = std::clamp<std::int64_t>(part, 0, parts - 1);
    const std::int64_t begin = clusters.edgeCount * index / parts;
    const std::int64_t end = clusters.edgeCount * (index + 1) / parts;
    if (out != nullptr) out->resize(result.lineSets.size());
    DetectClusterEdges(
        settings, groupMembers, scene, query, work, o, processInfo, clusters.clusters, begin, end,
        [&](std::int32_t lineSet, Half half) -> ObjectEdges& {
            const auto s = static_cast<std::size_t>(lineSet);
            if (out != nullptr) return (*out)[s][static_cast<std::size_t>(Index(half))];
            LineSetEdges& target = result.lineSets[s];
            return (half == Half::Hidden ? target.hidden
                                         : target.visible)[static_cast<std::size_t>(o)];
        });
}

void AppendObjectPartEdges(LineDetectionResult& result, std::int32_t objectIndex,
                           const ObjectPartEdges& part) {
    const auto o = static_cast<std::size_t>(objectIndex);
    for (std::size_t s = 0; s < part.size() && s < result.lineSets.size(); ++s) {
        for (const Half half : Halves) {
            ObjectEdges& target =
                (half == Half::Hidden ? result.lineSets[s].hidden : result.lineSets[s].visible)[o];
            const ObjectEdges& source = part[s][static_cast<std::size_t>(Index(half))];
            for (std::size_t k = 0; k < source.edges.size(); ++k) {
                for (const DetectedEdge& e : source.edges[k])
                    target.edges[k].Append(e);
            }
        }
    }
}

}  // namespace Lnt4Lib
