#pragma once
// The object job of the detection pass: every mesh edge of one render object is given a
// line set and candidate kinds, clipped, sampled against the scene and stored as visible
// and hidden pieces of its kind.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/detection_result.h"
#include "engine/detection_settings.h"
#include "engine/face_tree_query.h"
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
    ObjectMask own;
    ObjectMask group;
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

}  // namespace Lnt4Lib
