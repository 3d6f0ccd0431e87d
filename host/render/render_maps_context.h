#pragma once
// What a map gets while it builds itself before a frame (reflection and refraction maps):
// the node it is on, the render's view, where the node's material lies, and a way to render
// the scene from another view into a bitmap. The renderer implements all of it.

#include "host/base/box2.h"
#include "host/base/box3.h"
#include "host/base/matrix3.h"
#include "host/base/win_types.h"
#include "host/render/point4.h"
#include "host/render/view_params.h"

class Bitmap;
class INode;
class RenderGlobalContext;

class RenderMapsContext {
public:
    virtual ~RenderMapsContext() = default;
    virtual INode* GetNode() = 0;
    // The render instance index of that node; -1 when it is not rendered.
    virtual int NodeRenderID() = 0;
    virtual void GetCurrentViewParams(ViewParams& vp) = 0;
    virtual void GetSubRendParams(SubRendParams& srp) = 0;
    // The sub-material the map belongs to; -1 at the node's material.
    virtual int SubMtlIndex() = 0;
    virtual void SetSubMtlIndex(int mindex) = 0;
    // The camera-space plane (a, b, c, d with ax + by + cz + d = 0) of the faces of the
    // current material or sub-material; all zero when there are none.
    virtual void FindMtlPlane(float pl[4]) = 0;
    // The screen pixels those faces cover (of sub-material mtlIndex, or of the current one
    // for -1), through viewTM (object to camera) when given; empty when none shows.
    virtual void FindMtlScreenBox(Rect& sbox, Matrix3* viewTM = nullptr, int mtlIndex = -1) = 0;
    virtual Box3 CameraSpaceBoundingBox() = 0;
    virtual Box3 ObjectSpaceBoundingBox() = 0;
    virtual Matrix3 ObjectToWorldTM() = 0;
    virtual RenderGlobalContext* GetGlobalContext() { return nullptr; }
    // Renders the scene as seen through vp into bm (of srp's size), without the node
    // itself; points outside any of the clip planes are not drawn. Answers 1 on
    // success, 0 when the render was aborted or the arguments are unusable.
    virtual int Render(Bitmap* bm, ViewParams& vp, SubRendParams& srp, Point4* clipPlanes = nullptr,
                       int nClipPlanes = 0) = 0;
};
