#pragma once
// Copying normals between meshes of the same structure: the destination's normals are
// matched to the source's through the face corners in their linear order (face by face,
// corner by corner) and blended in, into the destination's own normals and/or into a map
// channel (one map vertex per normal, map faces holding the corners' normal indices).

#include <vector>

class Mesh;
class MNMesh;
class MeshNormalSpec;
class MNNormalSpec;

struct NormalCopySettings {
    float geomBlend = 1.0f;  // 0..1
    bool geomEnable = true;
    float mapchBlend = 1.0f;  // 0..1
    bool mapchEnable = false;
    int channel = 99;
};

// Each answers whether the structures match; `map` is scratch kept between calls.
bool CopyPolyNormalsToPoly(MNMesh& mesh, MNNormalSpec& source, MNNormalSpec& dest,
                           std::vector<int>& map, const NormalCopySettings& settings);
bool CopyTriNormalsToPoly(MNMesh& mesh, MeshNormalSpec& source, MNNormalSpec& dest,
                          std::vector<int>& map, const NormalCopySettings& settings);
bool CopyPolyNormalsToTri(Mesh& mesh, MNNormalSpec& source, MeshNormalSpec& dest,
                          std::vector<int>& map, const NormalCopySettings& settings);
bool CopyTriNormalsToTri(Mesh& mesh, MeshNormalSpec& source, MeshNormalSpec& dest,
                         std::vector<int>& map, const NormalCopySettings& settings);
