#pragma once
// A base for materials that keep no colours of their own: the viewport colours and values
// every material must answer come out black and zero, setting them does nothing, and the
// material is valid forever with no rollouts of its own. Base is Mtl or an interface
// derived from it.

#include "host/base/geom.h"
#include "host/shade/mtl.h"

namespace host {

template <class Base = Mtl>
class BlankMtl : public Base {
public:
    Color GetAmbient(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return {}; }
    Color GetDiffuse(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return {}; }
    Color GetSpecular(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return {}; }
    float GetShininess(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return 0.0f; }
    float GetShinStr(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return 0.0f; }
    float GetXParency(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return 0.0f; }
    void SetAmbient(Color /*c*/, TimeValue /*t*/) override {}
    void SetDiffuse(Color /*c*/, TimeValue /*t*/) override {}
    void SetSpecular(Color /*c*/, TimeValue /*t*/) override {}
    void SetShininess(float /*v*/, TimeValue /*t*/) override {}
    void Update(TimeValue /*t*/, Interval& /*valid*/) override {}
    void Reset() override {}
    Interval Validity(TimeValue /*t*/) override { return FOREVER; }
    ParamDlg* CreateParamDlg(HWND /*hwMtlEdit*/, IMtlParams* /*imp*/) override { return nullptr; }
};

}  // namespace host
