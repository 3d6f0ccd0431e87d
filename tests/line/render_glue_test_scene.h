#pragma once
// Hand-built render contexts for the render glue tests: nodes, meshes, materials and
// render instances without the host's render loop.

#include <memory>
#include <utility>

#include "host/base/matrix3.h"
#include "host/render/host_render_context.h"
#include "host/render/host_render_instance.h"
#include "host/scene/inode.h"
#include "host/scene/mesh.h"
#include "host/scene/scene.h"
#include "host/shade/multi_mtl.h"
#include "host/shade/std_mtl.h"
#include "line/build_uv_mesh.h"

namespace gluetest {

// One triangle in the z = 0 plane; every edge visible, material id mtlId.
inline std::unique_ptr<Mesh> MakeTriangle(MtlID mtlId = 0) {
    auto mesh = std::make_unique<Mesh>();
    mesh->setNumVerts(3);
    mesh->setVert(0, Point3(0, 0, 0));
    mesh->setVert(1, Point3(1, 0, 0));
    mesh->setVert(2, Point3(0, 1, 0));
    mesh->setNumFaces(1);
    mesh->faces[0].setVerts(0, 1, 2);
    mesh->faces[0].setEdgeVisFlags(true, true, true);
    mesh->faces[0].setMatID(mtlId);
    return mesh;
}

// A context of 64 x 48 pixels looking down -z from z = 10.
inline void SetDefaultCamera(host::HostRenderContext& context) {
    host::CameraSetup camera;
    camera.worldToCam = TransMatrix(Point3(0, 0, -10));
    context.SetCamera(camera, 64, 48);
}

// Appends an instance of node (may be null) with the mesh (may be null) and material.
inline host::HostRenderInstance& AddInstance(host::HostRenderContext& context, INode* node,
                                             std::unique_ptr<Mesh> mesh, Mtl* mtl,
                                             const Matrix3& objectToWorld = Matrix3()) {
    auto instance = std::make_unique<host::HostRenderInstance>();
    instance->SetNode(node, nullptr);
    if (mesh) instance->SetOwnedMesh(std::move(mesh));
    instance->mtl = mtl;
    instance->SetTransforms(objectToWorld, context.worldToCam);
    instance->BuildNormals();
    return context.AddInstance(std::move(instance));
}

// A node that owns a fresh standard material (or the given one).
inline host::SceneNode* MakeNode(const wchar_t* name, Mtl* mtl = nullptr) {
    auto* node = host::CreateNode(name);
    node->SetMtl(mtl ? mtl : NewDefaultStdMat());
    return node;
}

// A node as MakeNode makes it (a child of parent when given) with one render instance of a
// triangle, the node's material shading it.
inline host::SceneNode* AddTriangleNode(host::HostRenderContext& context, const wchar_t* name,
                                        Mtl* mtl = nullptr, INode* parent = nullptr) {
    host::SceneNode* node = MakeNode(name, mtl);
    if (parent) parent->AttachChild(node);
    AddInstance(context, node, MakeTriangle(), node->GetMtl());
    return node;
}

// A multi-material of count fresh standard materials.
inline MultiMtl* MakeMulti(int count) {
    host::MultiSubMtl* multi = host::NewMultiSubMtl(count);
    for (int i = 0; i < count; ++i)
        multi->SetSubMtl(i, NewDefaultStdMat());
    return multi;
}

}  // namespace gluetest

// One object built whole on the calling thread: every step of UVMeshBuilder in turn.
inline bool BuildUVMesh(Lnt4Lib::RenderObject& object, host::HostRenderInstance& instance,
                        const Lnt4Lib::RenderObject* reference, const Matrix3& transform,
                        std::int32_t visibility) {
    UVMeshBuilder builder;
    if (!builder.Begin(object, instance, reference, transform, visibility)) return false;
    builder.Allocate();
    builder.CopyVertices();
    builder.FillFaces(0, builder.FaceCount());
    return true;
}
