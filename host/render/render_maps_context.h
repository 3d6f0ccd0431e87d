#pragma once
// What a map gets while it builds itself before a frame (reflection and refraction maps):
// the node it is on, the render's view, and a way to render the scene from another view
// into a bitmap.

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
    virtual ULONG SubRenderFlags() { return 0; }
    virtual RenderGlobalContext* GetGlobalContext() = 0;
    // Renders the scene as seen through vp into bm (of srp's size), without the node
    // itself; points outside any of the clip planes are not drawn. Answers 1 on
    // success, 0 when the render was aborted or the arguments are unusable.
    virtual int Render(Bitmap* bm, ViewParams& vp, SubRendParams& srp, Point4* clipPlanes = nullptr,
                       int nClipPlanes = 0) = 0;
};
