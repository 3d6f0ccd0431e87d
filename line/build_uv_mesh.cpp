#include "line/build_uv_mesh.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <imtl.h>
#include <inode.h>
#include <mesh.h>
#include <render.h>

#include "engine/render_object.h"
#include "frame/max_engine_convert.h"
#include "frame/mtl_tree.h"
#include "frame/select_edge_mark.h"

namespace {

using Lnt4Lib::RenderFace;
namespace FaceFlag = Lnt4Lib::RenderFaceFlag;

// A channel whose map faces do not cover every mesh face cannot be read per face.
bool HasUsableChannel(Mesh& mesh, int channel) {
    return mesh.mapSupport(channel) && mesh.getNumMapVerts(channel) != 0 &&
           mesh.mapFaces(channel) != nullptr && mesh.mapVerts(channel) != nullptr &&
           mesh.getNumMapFaces(channel) >= mesh.getNumFaces();
}

// Fills a list already sized to the source's count.
void CopyPoints(Lnt4Lib::UnfilledList<Lnt4Lib::Point3>& out, const Point3* points) {
    std::transform(points, points + out.size(), out.begin(), ToEnginePoint3);
}

// EdgeVisible bits of a face. Edge k joins corners k and k + 1; only a face that repeats a
// vertex can find another of its edges first, so only those ask the face.
std::uint32_t EdgeVisibleFlags(const Face& face) {
    if (face.v[0] != face.v[1] && face.v[1] != face.v[2] && face.v[0] != face.v[2])
        return (face.flags & 7u) << 1;
    std::uint32_t flags = 0;
    for (int k = 0; k < 3; ++k) {
        const int edge = face.GetEdgeIndex(face.v[k], face.v[(k + 1) % 3]);
        if (edge >= 0 && Face(face).getEdgeVis(edge)) flags |= FaceFlag::EdgeVisible(k);
    }
    return flags;
}

std::uint32_t SelectedEdgeFlags(const TVFace& tv, const UVVert* mapVerts, DWORD vertCount) {
    std::uint32_t flags = 0;
    for (int k = 0; k < 3; ++k) {
        const DWORD a = tv.t[k];
        const DWORD b = tv.t[(k + 1) % 3];
        if (a >= vertCount || b >= vertCount) continue;
        const float pa[3] = {mapVerts[a].x, mapVerts[a].y, mapVerts[a].z};
        const float pb[3] = {mapVerts[b].x, mapVerts[b].y, mapVerts[b].z};
        if (IsSelectEdgeMark(pa, pb)) flags |= FaceFlag::EdgeSelected(k);
    }
    return flags;
}

}  // namespace

bool UVMeshBuilder::Begin(Lnt4Lib::RenderObject& out, RenderInstance& source,
                          const Lnt4Lib::RenderObject* reference, const Matrix3& transform,
                          std::int32_t visibility) {
    mesh = source.mesh;
    if (!mesh) return false;
    const std::int32_t ids = GetMtlIDCount(source.mtl);
    if (ids <= 0) return false;
    object = &out;
    instance = &source;
    faceCount = mesh->getNumFaces();
    idCount = static_cast<std::uint32_t>(ids);
    twoSided.assign(idCount, 0);
    for (std::int32_t i = 0; i < ids; ++i)
        if (source.mtl->Requirements(i) & MTLREQ_2SIDE)
            twoSided[static_cast<std::size_t>(i)] = FaceFlag::TwoSided;

    usableChannels.clear();
    for (int c = 0; c < Lnt4Lib::MapChannelCount; ++c)
        if (HasUsableChannel(*mesh, c)) usableChannels.push_back(c);
    INode* node = source.GetINode();
    selectChannel = node ? GetSelectEdgeChannel(node) : -1;
    if (selectChannel >= 0 && !HasUsableChannel(*mesh, selectChannel)) selectChannel = -1;

    if (reference) {
        out.objectToWorld = reference->objectToWorld;
        out.objectToCamera = reference->objectToCamera;
        out.normalToCamera = reference->normalToCamera;
        out.cameraToObject = reference->cameraToObject;
    } else {
        out.objectToWorld = ToAffineMatrix(source.objToWorld);
        out.objectToCamera = ToAffineMatrix(source.objToCam);
        out.normalToCamera = ToAffineMatrix(source.normalObjToCam);
        out.cameraToObject = ToAffineMatrix(source.camToObj);
    }
    // The transform moves camera space only: world coordinates stay as they are, and
    // camera-to-object undoes it first so it stays the inverse of object-to-camera.
    Matrix3 rotation = transform;
    rotation.NoTrans();
    rotation.ValidateFlags();
    out.objectToCamera = ToAffineMatrix(ToMaxMatrix3(out.objectToCamera) * transform);
    out.normalToCamera = ToAffineMatrix(ToMaxMatrix3(out.normalToCamera) * rotation);
    out.cameraToObject = ToAffineMatrix(Inverse(transform) * ToMaxMatrix3(out.cameraToObject));

    out.objectBox = {ToEnginePoint3(source.obBox.pmin), ToEnginePoint3(source.obBox.pmax)};
    const bool nodeHidden =
        node && !(visibility == VisibilityCamera ? node->GetPrimaryVisibility()
                                                 : node->GetSecondaryVisibility());
    out.hidden = nodeHidden || (source.flags & (INST_HIDE | INST_CLIP)) != 0;
    return true;
}

void UVMeshBuilder::Allocate() {
    Lnt4Lib::RenderObject& out = *object;
    const auto faces = static_cast<std::size_t>(faceCount);
    out.vertices.resize(mesh->verts.size());
    out.faces.resize(faces);
    out.cornerNormals.resize(faces * 3);
    // The table ends at the last usable channel: most meshes have one or two, and a full
    // table per object adds up over thousands of objects.
    out.mapChannels.clear();
    channels.clear();
    if (!usableChannels.empty())
        out.mapChannels.resize(static_cast<std::size_t>(usableChannels.back()) + 1);
    for (const int c : usableChannels) {
        auto uv = std::make_shared<Lnt4Lib::UVMesh>();
        uv->faces.resize(faces);
        uv->vertices.resize(static_cast<std::size_t>(mesh->getNumMapVerts(c)));
        channels.push_back({mesh->mapFaces(c), mesh->mapVerts(c), uv.get()});
        out.mapChannels[static_cast<std::size_t>(c)] = std::move(uv);
    }
}

void UVMeshBuilder::CopyVertices() const {
    CopyPoints(object->vertices, mesh->verts.data());
    for (const Channel& channel : channels)
        CopyPoints(channel.out->vertices, channel.mapVerts);
}

void UVMeshBuilder::FillFaces(int first, int end) const {
    first = std::max(first, 0);
    end = std::min(end, faceCount);
    const Face* faces = mesh->faces.data();
    for (int f = first; f < end; ++f) {
        const Face& face = faces[f];
        RenderFace& out = object->faces[static_cast<std::size_t>(f)];
        out.v = {face.v[0], face.v[1], face.v[2]};
        out.materialId = Face(face).getMatID();  // getMatID is not const
        out.smoothingGroups = face.smGroup;
        out.flags = twoSided[out.materialId % idCount] | EdgeVisibleFlags(face);
        Lnt4Lib::Point3* normals = &object->cornerNormals[static_cast<std::size_t>(f) * 3];
        for (int k = 0; k < 3; ++k)
            normals[k] = ToEnginePoint3(instance->GetFaceVertNormal(f, k));
    }
    for (const Channel& channel : channels) {
        auto* out = channel.out->faces.data();
        for (int f = first; f < end; ++f) {
            const DWORD* t = channel.mapFaces[f].t;
            out[f] = {t[0], t[1], t[2]};
        }
    }
    if (selectChannel < 0) return;
    const TVFace* mapFaces = mesh->mapFaces(selectChannel);
    const UVVert* mapVerts = mesh->mapVerts(selectChannel);
    const auto vertCount = static_cast<DWORD>(mesh->getNumMapVerts(selectChannel));
    for (int f = first; f < end; ++f)
        object->faces[static_cast<std::size_t>(f)].flags |=
            SelectedEdgeFlags(mapFaces[f], mapVerts, vertCount);
}
