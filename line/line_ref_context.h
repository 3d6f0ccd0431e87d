#pragma once
// The map-building context a reflection/refraction line map hands its base map: it
// forwards everything to the host's context, but after each view the host renders it
// draws the lines of every active line effect into that view's bitmap.

#include <imtl.h>

class Lnt4RefMap;

class LineRefContext : public RenderMapsContext {
public:
    // Lives for one map-building call; both are borrowed.
    LineRefContext(RenderMapsContext& wrapped, Lnt4RefMap* map) : wrapped(wrapped), map(map) {}

    INode* GetNode() override { return wrapped.GetNode(); }
    int NodeRenderID() override { return wrapped.NodeRenderID(); }
    void GetCurrentViewParams(ViewParams& vp) override { wrapped.GetCurrentViewParams(vp); }
    void GetSubRendParams(SubRendParams& srp) override { wrapped.GetSubRendParams(srp); }
    int SubMtlIndex() override { return wrapped.SubMtlIndex(); }
    void SetSubMtlIndex(int mindex) override { wrapped.SetSubMtlIndex(mindex); }
    void FindMtlPlane(float pl[4]) override { wrapped.FindMtlPlane(pl); }
    void FindMtlScreenBox(Rect& sbox, Matrix3* viewTM = nullptr, int mtlIndex = -1) override {
        wrapped.FindMtlScreenBox(sbox, viewTM, mtlIndex);
    }
    Box3 CameraSpaceBoundingBox() override { return wrapped.CameraSpaceBoundingBox(); }
    Box3 ObjectSpaceBoundingBox() override { return wrapped.ObjectSpaceBoundingBox(); }
    Matrix3 ObjectToWorldTM() override { return wrapped.ObjectToWorldTM(); }
    RenderGlobalContext* GetGlobalContext() override { return wrapped.GetGlobalContext(); }
    // The host's render of the view, inside a frame render info made for that view, then
    // the lines over it (not for material-editor renders or without a render context).
    // Answers the host's result whatever the lines did.
    int Render(Bitmap* bm, ViewParams& vp, SubRendParams& srp, Point4* clipPlanes = nullptr,
               int nClipPlanes = 0) override;

private:
    RenderMapsContext& wrapped;
    Lnt4RefMap* map;
};
