#pragma once
// A map-building context for tests that stand in for the renderer: no node, no material
// faces, and views that a test's Render override draws.

#include "host/render/render_maps_context.h"

namespace host {

class StubMapsContext : public RenderMapsContext {
public:
    INode* GetNode() override { return nullptr; }
    void GetCurrentViewParams(ViewParams& vp) override { vp = ViewParams{}; }
    void GetSubRendParams(SubRendParams& srp) override { srp = SubRendParams{}; }
    int SubMtlIndex() override { return subMtl; }
    void SetSubMtlIndex(int mindex) override { subMtl = mindex; }
    void FindMtlPlane(float pl[4]) override { pl[0] = pl[1] = pl[2] = pl[3] = 0.0f; }
    void FindMtlScreenBox(Rect& sbox, Matrix3* /*viewTM*/ = nullptr,
                          int /*mtlIndex*/ = -1) override {
        sbox.SetEmpty();
    }
    Box3 CameraSpaceBoundingBox() override { return Box3(); }
    Box3 ObjectSpaceBoundingBox() override { return Box3(); }
    Matrix3 ObjectToWorldTM() override { return Matrix3(); }

private:
    int subMtl = -1;
};

}  // namespace host
