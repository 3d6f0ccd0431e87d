#pragma once
// One renderable node of a frame as the renderer sees it: its evaluated world-state mesh
// (object space), material, lights and transforms. The renderer implements it; its index in
// the render global context is the NodeID shade contexts answer.

#include "host/base/box3.h"
#include "host/base/geom.h"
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

    virtual ~RenderInstance() = default;

    virtual int NumLights() = 0;
    // Null outside 0..NumLights()-1.
    virtual LightDesc* Light(int n) = 0;
    virtual INode* GetINode() = 0;
    virtual Object* GetEvalObject() = 0;
    // The unit normal at corner vertNum (0..2) of face faceNum in camera space, smoothed
    // across faces that share a smoothing group; (0, 0, 0) outside the mesh.
    virtual Point3 GetFaceVertNormal(int faceNum, int vertNum) = 0;
};
