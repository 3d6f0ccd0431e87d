#include "line/build_uv_mesh.h"

#include <memory>
#include <vector>

#include "engine/render_object.h"
#include "host/render/render_instance.h"
#include "host/scene/inode.h"
#include "host/scene/mesh.h"
#include "host/shade/mtl.h"
#include "line/max_engine_convert.h"
#include "line/mtl_tree.h"
#include "modifiers/lnt4_select_edge_mod.h"
#include "modifiers/select_edge_mark.h"

namespace {

using Lnt4Lib::RenderFace;
namespace FaceFlag = Lnt4Lib::RenderFaceFlag;

// A channel whose map faces do not cover every mesh face cannot be read per face.
bool HasUsableChannel(Mesh& mesh, int channel) {
    return mesh.mapSupport(channel) && mesh.getNumMapVerts(channel) != 0 &&
           mesh.mapFaces(channel) != nullptr && mesh.mapVerts(channel) != nullptr &&
           mesh.getNumMapFaces(channel) >= mesh.getNumFaces();
}

void FillMapChannels(Lnt4Lib::RenderObject& object, Mesh& mesh) {
    object.mapChannels.assign(Lnt4Lib::MapChannelCount, nullptr);
    const int faceCount = mesh.getNumFaces();
    for (int c = 0; c < Lnt4Lib::MapChannelCount; ++c) {
        if (!HasUsableChannel(mesh, c)) continue;
        auto uv = std::make_shared<Lnt4Lib::UVMesh>();
        const TVFace* mapFaces = mesh.mapFaces(c);
        const UVVert* mapVerts = mesh.mapVerts(c);
        uv->faces.reserve(static_cast<std::size_t>(faceCount));
        for (int f = 0; f < faceCount; ++f)
            uv->faces.push_back({mapFaces[f].t[0], mapFaces[f].t[1], mapFaces[f].t[2]});
        const int vertCount = mesh.getNumMapVerts(c);
        uv->vertices.reserve(static_cast<std::size_t>(vertCount));
        for (int v = 0; v < vertCount; ++v)
            uv->vertices.push_back(ToEnginePoint3(mapVerts[v]));
        object.mapChannels[static_cast<std::size_t>(c)] = std::move(uv);
    }
}

void MarkSelectedEdges(Lnt4Lib::RenderObject& object, Mesh& mesh, INode* node) {
    const int channel = node ? GetSelectEdgeChannel(node) : -1;
    if (channel < 0 || !HasUsableChannel(mesh, channel)) return;
    const TVFace* mapFaces = mesh.mapFaces(channel);
    const UVVert* mapVerts = mesh.mapVerts(channel);
    const DWORD vertCount = static_cast<DWORD>(mesh.getNumMapVerts(channel));
    for (std::size_t f = 0; f < object.faces.size(); ++f) {
        const TVFace& tv = mapFaces[f];
        for (int k = 0; k < 3; ++k) {
            const DWORD a = tv.t[k];
            const DWORD b = tv.t[(k + 1) % 3];
            if (a >= vertCount || b >= vertCount) continue;
            const float pa[3] = {mapVerts[a].x, mapVerts[a].y, mapVerts[a].z};
            const float pb[3] = {mapVerts[b].x, mapVerts[b].y, mapVerts[b].z};
            if (IsSelectEdgeMark(pa, pb)) object.faces[f].flags |= FaceFlag::EdgeSelected(k);
        }
    }
}

}  // namespace

bool BuildUVMesh(Lnt4Lib::RenderObject& object, RenderInstance& instance,
                 const Lnt4Lib::RenderObject* reference, const Matrix3& transform,
                 std::int32_t visibility) {
    Mesh* mesh = instance.mesh;
    if (!mesh) return false;

    object.vertices.clear();
    object.vertices.reserve(mesh->verts.size());
    for (const Point3& p : mesh->verts)
        object.vertices.push_back(ToEnginePoint3(p));

    const int faceCount = mesh->getNumFaces();
    object.faces.assign(static_cast<std::size_t>(faceCount), RenderFace{});
    const std::int32_t idCount = GetMtlIDCount(instance.mtl);
    if (idCount == 0) return false;
    std::vector<std::uint32_t> twoSided(static_cast<std::size_t>(idCount), 0);
    for (std::int32_t i = 0; i < idCount; ++i)
        if (instance.mtl->Requirements(i) & MTLREQ_2SIDE) twoSided[static_cast<std::size_t>(i)] = 1;

    object.cornerNormals.clear();
    object.cornerNormals.reserve(static_cast<std::size_t>(faceCount) * 3);
    for (int f = 0; f < faceCount; ++f) {
        const Face& face = mesh->faces[static_cast<std::size_t>(f)];
        RenderFace& out = object.faces[static_cast<std::size_t>(f)];
        out.v = {face.v[0], face.v[1], face.v[2]};
        out.materialId = mesh->getFaceMtlIndex(f);
        out.smoothingGroups = face.smGroup;
        out.flags = twoSided[out.materialId % static_cast<std::uint32_t>(idCount)];
        for (int k = 0; k < 3; ++k) {
            const int edge = face.GetEdgeIndex(face.v[k], face.v[(k + 1) % 3]);
            if (edge >= 0 && face.getEdgeVis(edge)) out.flags |= FaceFlag::EdgeVisible(k);
        }
        for (int k = 0; k < 3; ++k)
            object.cornerNormals.push_back(ToEnginePoint3(instance.GetFaceVertNormal(f, k)));
    }

    FillMapChannels(object, *mesh);
    INode* node = instance.GetINode();
    MarkSelectedEdges(object, *mesh, node);

    if (reference) {
        object.objectToWorld = reference->objectToWorld;
        object.objectToCamera = reference->objectToCamera;
        object.normalToCamera = reference->normalToCamera;
        object.cameraToObject = reference->cameraToObject;
    } else {
        object.objectToWorld = ToAffineMatrix(instance.objToWorld);
        object.objectToCamera = ToAffineMatrix(instance.objToCam);
        object.normalToCamera = ToAffineMatrix(instance.normalObjToCam);
        object.cameraToObject = ToAffineMatrix(instance.camToObj);
    }
    // The transform moves camera space only: world coordinates stay as they are, and
    // camera-to-object undoes it first so it stays the inverse of object-to-camera.
    Matrix3 rotation = transform;
    rotation.NoTrans();
    rotation.ValidateFlags();
    object.objectToCamera = ToAffineMatrix(ToMaxMatrix3(object.objectToCamera) * transform);
    object.normalToCamera = ToAffineMatrix(ToMaxMatrix3(object.normalToCamera) * rotation);
    object.cameraToObject =
        ToAffineMatrix(Inverse(transform) * ToMaxMatrix3(object.cameraToObject));

    object.objectBox = {ToEnginePoint3(instance.obBox.pmin), ToEnginePoint3(instance.obBox.pmax)};
    const bool nodeHidden =
        node && !(visibility == VisibilityCamera ? node->GetPrimaryVisibility()
                                                 : node->GetSecondaryVisibility());
    object.hidden = nodeHidden || (instance.flags & (INST_HIDE | INST_CLIP)) != 0;
    return true;
}
