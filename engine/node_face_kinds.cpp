#include "engine/node_face_kinds.h"

namespace Lnt4Lib {
namespace {

// Faces of one geometry give the same answer to every geometric test of a walk: the same
// screen triangle, plane normal and first corner.
bool SameFaceGeometry(const ISectTree& tree, const RenderFace* faces, const Point3* normals,
                      const Point3* cameraVertices, std::int32_t p, std::int32_t q) {
    const auto i = static_cast<std::size_t>(p);
    const auto j = static_cast<std::size_t>(q);
    const std::int32_t f = tree.faceIndices[i];
    const std::int32_t g = tree.faceIndices[j];
    return SameBits(tree.faceRecords[i], tree.faceRecords[j]) && SameBits(normals[f], normals[g]) &&
           SameBits(cameraVertices[faces[f].v[0]], cameraVertices[faces[g].v[0]]);
}

// Adds the geometry of position p unless listed; false when the list would overflow.
bool AddFaceKind(NodeFaceKinds& kinds, std::int32_t p, const ISectTree& tree,
                 const RenderFace* faces, const Point3* normals, const Point3* cameraVertices) {
    for (std::int32_t k = 0; k < kinds.count; ++k) {
        if (SameFaceGeometry(tree, faces, normals, cameraVertices,
                             kinds.positions[static_cast<std::size_t>(k)], p)) {
            return true;
        }
    }
    if (kinds.count == MaxNodeFaceKinds) return false;
    kinds.positions[static_cast<std::size_t>(kinds.count++)] = p;
    return true;
}

}  // namespace

// Children follow their parents, so one backward sweep sees every child first. A node's
// list stops at the first overflow, which keeps the sweep cheap for ordinary meshes.
std::vector<NodeFaceKinds> ListFaceKinds(const ISectTree& tree, const RenderFace* faces,
                                         const Point3* normals, const Point3* cameraVertices) {
    std::vector<NodeFaceKinds> kinds(tree.nodes.size());
    for (std::size_t i = tree.nodes.size(); i-- > 0;) {
        const ISectNode& node = tree.nodes[i];
        NodeFaceKinds list;
        list.count = 0;
        bool few = true;
        if (node.IsLeaf()) {
            for (std::int32_t p = node.occluderStart; few && p < node.last; ++p)
                few = AddFaceKind(list, p, tree, faces, normals, cameraVertices);
        } else {
            for (std::int32_t c = node.first; few && c < node.last; ++c) {
                const NodeFaceKinds& child = kinds[static_cast<std::size_t>(c)];
                few = child.count >= 0;
                for (std::int32_t k = 0; few && k < child.count; ++k) {
                    few = AddFaceKind(list, child.positions[static_cast<std::size_t>(k)], tree,
                                      faces, normals, cameraVertices);
                }
            }
        }
        if (!few) continue;
        list.hash = HashSeed;
        HashBits(list.hash, node.box);
        HashBits(list.hash, node.zMin);
        HashBits(list.hash, node.zMax);
        HashBits(list.hash, list.count);
        for (std::int32_t k = 0; k < list.count; ++k) {
            const auto p = static_cast<std::size_t>(list.positions[static_cast<std::size_t>(k)]);
            const std::int32_t f = tree.faceIndices[p];
            HashBits(list.hash, tree.faceRecords[p]);
            HashBits(list.hash, normals[f]);
            HashBits(list.hash, cameraVertices[faces[f].v[0]]);
        }
        kinds[i] = list;
    }
    return kinds;
}

}  // namespace Lnt4Lib
