#pragma once
// One renderable node of a frame as the renderer sees it: its evaluated world-state mesh
// (object space), material, lights and transforms. The render loop builds one per
// rendered node; its index in the render global context is the NodeID shade contexts
// answer.

#include <memory>
#include <span>
#include <vector>

#include "host/base/box3.h"
#include "host/base/geom.h"
#include "host/base/large_pages.h"
#include "host/base/matrix3.h"
#include "host/base/win_types.h"

class INode;
class LightDesc;
class Mesh;
class Mtl;
class Object;

// Bits of RenderInstance::flags.
inline constexpr ULONG INST_HIDE = 1;  // not rendered
inline constexpr ULONG INST_CLIP = 2;  // clipped away
inline constexpr ULONG INST_BLUR = 4;

class RenderInstance {
public:
    ULONG flags = 0;
    Mtl* mtl = nullptr;  // never null in a render: a default material stands in
    float wireSize = 1.0f;
    Mesh* mesh = nullptr;  // object space; null when the node has no mesh
    Matrix3 objToWorld;
    Matrix3 objToCam;
    Matrix3 normalObjToCam;  // the inverse transpose of objToCam's rotation part
    Matrix3 camToObj;
    Box3 obBox;          // object space
    Point3 center;       // camera space centre of the bounding sphere
    float radsq = 0.0f;  // squared radius of the bounding sphere

    // Out of line, as the destructor: Mesh stays incomplete for the includers.
    RenderInstance();
    RenderInstance(const RenderInstance&) = delete;
    RenderInstance& operator=(const RenderInstance&) = delete;
    virtual ~RenderInstance();

    virtual INode* GetINode() { return node; }
    virtual Object* GetEvalObject() { return evalObject; }
    virtual int NumLights() { return static_cast<int>(lights.size()); }
    // Null outside 0..NumLights()-1.
    virtual LightDesc* Light(int n);
    // The unit normal at corner vertNum (0..2) of face faceNum in camera space, as the
    // host's shading uses it, smoothed across faces that share a smoothing group;
    // (0, 0, 0) outside the mesh.
    virtual Point3 GetFaceVertNormal(int faceNum, int vertNum);

    // Host side: set up by the render loop.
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
    host::UninitializedList<Point3> cornerNormals;  // 3 per face
};
