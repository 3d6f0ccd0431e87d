#pragma once
// The renderer's RenderInstance: the render loop builds one per rendered node, sets its
// node, lights, mesh and transforms, and computes its smoothed corner normals.

#include <memory>
#include <span>

#include "host/base/large_pages.h"
#include "host/render/render_instance.h"

namespace host {

// The inverse transpose of camToObj's rotation part: it takes normals from object to camera
// space, keeping them normal under non-uniform scale.
Matrix3 NormalMatrix(const Matrix3& camToObj);

class HostRenderInstance : public RenderInstance {
public:
    // Out of line, as the destructor: Mesh stays incomplete for the includers.
    HostRenderInstance();
    HostRenderInstance(const HostRenderInstance&) = delete;
    HostRenderInstance& operator=(const HostRenderInstance&) = delete;
    ~HostRenderInstance() override;

    int NumLights() override { return static_cast<int>(lights.size()); }
    LightDesc* Light(int n) override;
    INode* GetINode() override { return node; }
    Object* GetEvalObject() override { return evalObject; }
    Point3 GetFaceVertNormal(int faceNum, int vertNum) override;

    void SetNode(INode* n, Object* evaluated) { node = n, evalObject = evaluated; }
    // Borrows the list, which must outlive the instance's use: one list serves every
    // instance of a frame, where a copy each would take instances times lights.
    void SetLights(std::span<LightDesc* const> list) { lights = list; }
    // Takes a mesh that the instance owns (one its object made for the render).
    void SetOwnedMesh(std::unique_ptr<Mesh> m);
    // Borrows a mesh that its object keeps for the frame (a render mesh that needs no
    // delete). The instance only reads it, so nodes sharing one object share one mesh and
    // a large mesh is not copied for every frame.
    void SetSharedMesh(Mesh* m);
    // Sets objToWorld and derives the camera matrices, the box, centre and radius.
    void SetTransforms(const Matrix3& objectToWorld, const Matrix3& worldToCamera);
    // Computes the smoothed corner normals on up to workerCount threads; call once the mesh
    // is set. The normals do not depend on the thread count.
    void BuildNormals(int workerCount = 1);

private:
    INode* node = nullptr;
    Object* evalObject = nullptr;
    std::span<LightDesc* const> lights;  // borrowed from the render
    std::unique_ptr<Mesh> ownedMesh;
    UninitializedList<Point3> cornerNormals;  // 3 per face
};

}  // namespace host
