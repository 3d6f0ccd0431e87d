#pragma once
// Bases for the small materials and maps tests make: they answer what every material or map
// must (the host declares those members pure) as an empty object does, so a test overrides
// only what it looks at.

#include "host/base/geom.h"
#include "host/shade/blank_mtl.h"
#include "host/shade/texmap.h"

namespace host {

// Black in viewports, shading nothing, valid forever, no rollouts.
class PlainMtl : public BlankMtl<> {
public:
    void Shade(ShadeContext& /*sc*/) override {}
};

// Transparent black, no bump, valid forever, no rollouts.
class PlainTexmap : public Texmap {
public:
    AColor EvalColor(ShadeContext& /*sc*/) override { return AColor(0.0f, 0.0f, 0.0f, 0.0f); }
    Point3 EvalNormalPerturb(ShadeContext& /*sc*/) override { return Point3(0.0f, 0.0f, 0.0f); }
    void Update(TimeValue /*t*/, Interval& /*valid*/) override {}
    void Reset() override {}
    Interval Validity(TimeValue /*t*/) override { return FOREVER; }
    ParamDlg* CreateParamDlg(HWND /*hwMtlEdit*/, IMtlParams* /*imp*/) override { return nullptr; }
};

}  // namespace host
