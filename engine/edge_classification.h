#pragma once
// The object job of the detection pass: every mesh edge of one render object is given a
// line set and candidate kinds, clipped, sampled against the scene and stored as visible
// and hidden pieces of its kind.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/detection_result.h"
#include "engine/detection_settings.h"
#include "engine/edge_visibility.h"
#include "engine/face_tree_query.h"
#include "engine/half.h"
#include "engine/mesh_edge_clusters.h"

namespace Lnt4Lib {

class Scene;
struct ThreadProcessInfo;

// Group id to the index of every object with that id (ids of 0 or more only).
using GroupMembers = std::multimap<std::int32_t, std::int32_t>;

// One worker's reusable storage for object jobs.
class ObjectEdgeWork {
public:
    std::shared_ptr<CalcMeshEdgeClustersWork> clusterWork =
        std::make_shared<CalcMeshEdgeClustersWork>();
    std::vector<EdgeCluster> clusters;
    std::vector<std::uint8_t> sampleFlags;
    ObjectMask own;                    // the job's object
    ObjectMask group;                  // the job's object and its group
    std::vector<std::int32_t> marked;  // the objects set in own or group
    RepeatedEdgeMemo repeatedEdges;    // of the job's object, whose masks it holds
};

// The object can appear in the detection area and a line set that owns it has a kind other
// than intersection on in either half.
bool ObjectNeedsDetection(const LineDetectionSettings& settings, const Scene& scene,
                          std::int32_t objectIndex);
// The same, but with intersection on in either half.
bool ObjectHasIntersection(const LineDetectionSettings& settings, const Scene& scene,
                           std::int32_t objectIndex);

// Appends the pieces of object objectIndex to its lists in every line set of the result,
// whose lineSets are sized already. Stops early when the process is aborted.
void DetectObjectEdges(LineDetectionResult& result, const LineDetectionSettings& settings,
                       const GroupMembers& groupMembers, const Scene& scene, FaceTreeQuery& query,
                       ObjectEdgeWork& work, std::int32_t objectIndex,
                       const ThreadProcessInfo& processInfo);

// A large object's job is cut into parts that run on several workers. The parts share the
// object's edge list; part p of n takes the p-th n-th of its edges in cluster order, so the
// parts' pieces, appended part after part, are the pieces of the whole job. Parts are small
// enough that a mesh of ten thousand faces, the largest job of a scene of a few meshes, is
// shared, and large enough that scenes of many meshes of a few thousand faces keep one job
// per mesh.
constexpr std::int64_t ObjectPartFaces = 4096;  // faces per part
constexpr std::int64_t MaxObjectParts = 16;

// How many parts the job of an object with that many faces is cut into; depends on nothing
// else, so the cut is the same for every worker count.
std::int32_t ObjectJobPartCount(std::int64_t faceCount);

// One part's pieces: per line set, the object's lists by Index(Half).
using ObjectPartEdges = std::vector<std::array<ObjectEdges, HalfCount>>;

// Part `part` of `partCount` of the object job. With out null the pieces go to the object's
// lists in the result (for the first part); otherwise out is sized to the result's line
// sets and filled, for AppendObjectPartEdges once the earlier parts are in.
void DetectObjectEdgePart(LineDetectionResult& result, ObjectPartEdges* out,
                          const LineDetectionSettings& settings, const GroupMembers& groupMembers,
                          const Scene& scene, FaceTreeQuery& query, ObjectEdgeWork& work,
                          std::int32_t objectIndex, const ThreadProcessInfo& processInfo,
                          const MeshEdgeClusterList& clusters, std::int32_t part,
                          std::int32_t partCount);
void AppendObjectPartEdges(LineDetectionResult& result, std::int32_t objectIndex,
                           const ObjectPartEdges& part);

}  // namespace Lnt4Lib
