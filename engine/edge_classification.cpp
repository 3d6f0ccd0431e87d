#include "engine/edge_classification.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/edge_visibility.h"
#include "engine/render_object.h"
#include "engine/render_object_info_ex.h"
#include "engine/scene.h"
#include "engine/thread_manager.h"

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

// Classifies, clips and samples the edges [begin, end) of the clusters, counted in cluster
// order, and appends their pieces to lists(lineSet, hidden). Edges are handled one by one
// with the query narrowed to their own cluster, so any cut into ranges gives, range after
// range, the pieces of the whole object.
template <typename Lists>
void DetectClusterEdges(const LineDetectionSettings& settings, const GroupMembers& groupMembers,
                        const Scene& scene, FaceTreeQuery& query, ObjectEdgeWork& work,
                        std::int32_t o, const ThreadProcessInfo& processInfo,
                        const std::vector<EdgeCluster>& clusters, std::int64_t begin,
                        std::int64_t end, Lists&& lists) {
    const RenderObject& object = *scene.objects[static_cast<std::size_t>(o)];
    const std::shared_ptr<RenderObjectInfoEx> info = object.GetInfo();
    const SceneView& view = scene.view;
    const std::vector<Point3>& cameraVertices = info->cameraVertices.Get();
    const std::vector<Point2>& screenVertices = info->screenVertices.Get();
    const std::vector<std::uint8_t>& faceFlags = info->faceFlags.Get();
    const std::vector<Point3>& faceNormals = info->faceNormals.Get();
    const bool explicitNormals = object.cornerNormals.size() == 3 * object.faces.size();
    const bool objectHanded = !IsMirrored(object);
    const bool cameraHanded = view.scale.x * view.scale.y > 0.0f;
    const bool orthographic = view.projection == ProjectionOrthographic;
    const Box2 area = DetectionArea(view, settings);

    const auto objectCount = static_cast<std::size_t>(scene.objectCount);
    work.own.assign(objectCount, false);
    work.own[static_cast<std::size_t>(o)] = true;
    work.group = work.own;
    const std::int32_t groupId = settings.objectSettings[static_cast<std::size_t>(o)].groupId;
    if (groupId >= 0) {
        const auto [first, last] = groupMembers.equal_range(groupId);
        for (auto it = first; it != last; ++it) {
            if (it->second >= 0 && static_cast<std::size_t>(it->second) < objectCount) {
                work.group[static_cast<std::size_t>(it->second)] = true;
            }
        }
    }

    auto lineSetOf = [&](std::int32_t f) {
        const std::int32_t lineSet =
            LineSetOfFace(settings, o, object.faces[static_cast<std::size_t>(f)]);
        return FlagsOf(settings, lineSet) != nullptr ? lineSet : -1;
    };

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
        for (std::int64_t edgeIndex = first; edgeIndex < last; ++edgeIndex) {
            const MeshEdge& edge = cluster.edges[static_cast<std::size_t>(edgeIndex)];
            if (counted % EdgeCheckInterval == 0) {
                processInfo.SetThreadProgress(counted, edgeCount);
                if (processInfo.IsAborted()) return;
            }
            ++counted;

            // Line set and the face that decides it.
            const std::int32_t faceA = edge.face0;
            const std::int32_t faceB = edge.face1;
            const bool open = faceB == MeshEdgeOpen;
            const std::uint8_t flagsA = faceFlags[static_cast<std::size_t>(faceA)];
            const std::uint8_t flagsB = faceB >= 0 ? faceFlags[static_cast<std::size_t>(faceB)] : 0;
            bool silhouette = true;
            std::int32_t deciding = faceA;
            if (faceB < 0) {
                deciding = faceA;
            } else if (IsBack(flagsA) != IsBack(flagsB)) {
                deciding = IsBack(flagsA) ? faceB : faceA;
            } else if (IsBack(flagsA) && ((flagsA ^ flagsB) & FaceFlag::TwoSided) != 0) {
                deciding = (flagsA & FaceFlag::TwoSided) != 0 ? faceA : faceB;
            } else {
                silhouette = false;
            }
            std::int32_t lineSet = -1;
            bool sameLineSet = false;
            if (silhouette) {
                lineSet = lineSetOf(deciding);
            } else {
                const std::int32_t lineSetA = lineSetOf(faceA);
                const std::int32_t lineSetB = lineSetOf(faceB);
                if (lineSetA < 0 && lineSetB < 0) continue;
                if (lineSetA < 0) {
                    lineSet = lineSetB;
                    deciding = faceB;
                } else if (lineSetA == lineSetB) {
                    lineSet = lineSetA;
                    sameLineSet = true;
                } else if (lineSetB < 0 || lineSetB > lineSetA) {
                    lineSet = lineSetA;
                    deciding = faceA;
                } else {
                    lineSet = lineSetB;
                    deciding = faceB;
                }
            }
            if (lineSet < 0) continue;
            const LineSetEdgeFlags& flags =
                settings.lineSetEdgeFlags[static_cast<std::size_t>(lineSet)];
            const EdgeKindFlags& visible = flags.visible;
            const EdgeKindFlags& hidden = flags.hidden;
            const auto on = [&](int kind) {
                return visible.kindEnabled[static_cast<std::size_t>(kind)] ||
                       hidden.kindEnabled[static_cast<std::size_t>(kind)];
            };

            // Candidate kinds.
            EdgeCandidates candidates;
            if (silhouette) {
                candidates.outline =
                    (visible.kindEnabled[OutlineKind] && (!open || visible.openEdgeOutline)) ||
                    (hidden.kindEnabled[OutlineKind] && (!open || hidden.openEdgeOutline));
                candidates.object =
                    (visible.kindEnabled[ObjectKind] && (!open || visible.openEdgeObject)) ||
                    (hidden.kindEnabled[ObjectKind] && (!open || hidden.openEdgeObject));
            } else {
                const RenderFace& a = object.faces[static_cast<std::size_t>(faceA)];
                const RenderFace& b = object.faces[static_cast<std::size_t>(faceB)];
                if (on(SmoothingKind)) {
                    if (explicitNormals) {
                        candidates.smoothing =
                            CornerNormalsDiffer(object, faceA, faceB, edge.vertexA) ||
                            CornerNormalsDiffer(object, faceA, faceB, edge.vertexB);
                    } else {
                        candidates.smoothing = (a.smoothingGroups & b.smoothingGroups) == 0 &&
                                               (a.smoothingGroups | b.smoothingGroups) != 0;
                    }
                }
                if (on(MaterialKind)) candidates.material = a.materialId != b.materialId;
                if (on(NormalAngleKind)) {
                    const float d = std::clamp(Dot(faceNormals[static_cast<std::size_t>(faceA)],
                                                   faceNormals[static_cast<std::size_t>(faceB)]),
                                               -1.0f, 1.0f);
                    candidates.angleVisible = AngleAccepted(visible, d);
                    candidates.angleHidden = AngleAccepted(hidden, d);
                }
                // Face B numbers the shared edge in the opposite direction.
                int edgeA = FaceEdgeIndex(a, edge.vertexA, edge.vertexB);
                if (edgeA < 0) edgeA = FaceEdgeIndex(a, edge.vertexB, edge.vertexA);
                int edgeB = FaceEdgeIndex(b, edge.vertexB, edge.vertexA);
                if (edgeB < 0) edgeB = FaceEdgeIndex(b, edge.vertexA, edge.vertexB);
                if (on(WireKind) && edgeA >= 0) {
                    candidates.wire = (a.flags & RenderFaceFlag::EdgeVisible(edgeA)) != 0;
                }
                if (on(SelectedKind)) {
                    candidates.selected =
                        (edgeA >= 0 && (a.flags & RenderFaceFlag::EdgeSelected(edgeA)) != 0) ||
                        (edgeB >= 0 && (b.flags & RenderFaceFlag::EdgeSelected(edgeB)) != 0);
                }
            }
            if (!candidates.Any()) continue;

            // Near, far and detection-area clipping.
            ClipSegment segment{cameraVertices[static_cast<std::size_t>(edge.vertexA)],
                                cameraVertices[static_cast<std::size_t>(edge.vertexB)],
                                screenVertices[static_cast<std::size_t>(edge.vertexA)],
                                screenVertices[static_cast<std::size_t>(edge.vertexB)]};
            if (!ClipToDepthRange(view, segment)) continue;
            if (!ClipSegmentToRect(segment, area, view.projection)) continue;

            // Orientation from the owning face.
            std::int32_t owner = deciding;
            bool ownerBack = IsBack(faceFlags[static_cast<std::size_t>(deciding)]);
            if (sameLineSet) {
                const Point3& normalA = faceNormals[static_cast<std::size_t>(faceA)];
                const Point3& normalB = faceNormals[static_cast<std::size_t>(faceB)];
                const bool takeA = orthographic ? normalA.z >= normalB.z
                                                : Dot(normalB, segment.a) > Dot(normalA, segment.a);
                owner = takeA ? faceA : faceB;
                ownerBack = false;
            }
            if (!(ownerBack ^ (owner == faceA) ^ (cameraHanded == objectHanded))) {
                std::swap(segment.a, segment.b);
                std::swap(segment.p0, segment.p1);
            }

            const bool probesWanted = silhouette && (on(OutlineKind) || on(ObjectKind));
            query.CollectCandidatesNearSegment(segment.p0.x, segment.p0.y, segment.p1.x,
                                               segment.p1.y, probesWanted ? 0.01f : 0.0f);
            const std::array<FaceRef, 2> exclusionStore{FaceRef{o, faceA}, FaceRef{o, faceB}};
            const std::span<const FaceRef> exclusions(exclusionStore.data(), faceB >= 0 ? 2 : 1);
            OutlineProbes probes;
            probes.visible = silhouette && visible.kindEnabled[OutlineKind];
            probes.hidden = silhouette && hidden.kindEnabled[OutlineKind];
            probes.visibleMask = visible.groupOutline ? &work.group : &work.own;
            probes.hiddenMask = hidden.groupOutline ? &work.group : &work.own;
            SampleEdgeVisibility(scene, settings, query, segment, exclusions,
                                 AnyKind(hidden) ? lineSet : -1, probes, work.sampleFlags,
                                 &processInfo);

            ForEachRun(
                segment, view.projection, work.sampleFlags,
                [&](std::uint8_t flag, DetectedEdge& piece) {
                    if ((flag & SampleFlag::Skipped) != 0) return;
                    const bool isHidden = (flag & SampleFlag::Hidden) != 0;
                    const int kind =
                        RunKind(flag, silhouette, open, candidates, isHidden ? hidden : visible);
                    if (kind < 0) return;
                    piece.kind = kind;
                    piece.objectIndex = o;
                    piece.faceIndex = owner;
                    lists(lineSet, isHidden).edges[static_cast<std::size_t>(kind)].Append(piece);
                });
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
        [&](std::int32_t lineSet, bool hidden) -> ObjectEdges& {
            LineSetEdges& target = result.lineSets[static_cast<std::size_t>(lineSet)];
            return (hidden ? target.hidden : target.visible)[static_cast<std::size_t>(o)];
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
        [&](std::int32_t lineSet, bool hidden) -> ObjectEdges& {
            const auto s = static_cast<std::size_t>(lineSet);
            if (out != nullptr) return (*out)[s][hidden ? 1 : 0];
            LineSetEdges& target = result.lineSets[s];
            return (hidden ? target.hidden : target.visible)[static_cast<std::size_t>(o)];
        });
}

void AppendObjectPartEdges(LineDetectionResult& result, std::int32_t objectIndex,
                           const ObjectPartEdges& part) {
    const auto o = static_cast<std::size_t>(objectIndex);
    for (std::size_t s = 0; s < part.size() && s < result.lineSets.size(); ++s) {
        for (int half = 0; half < 2; ++half) {
            ObjectEdges& target =
                (half == 1 ? result.lineSets[s].hidden : result.lineSets[s].visible)[o];
            const ObjectEdges& source = part[s][static_cast<std::size_t>(half)];
            for (std::size_t k = 0; k < source.edges.size(); ++k) {
                for (const DetectedEdge& e : source.edges[k])
                    target.edges[k].Append(e);
            }
        }
    }
}

}  // namespace Lnt4Lib
