#pragma once
// A map of one colour everywhere, with no coordinates: the plainest map to test map
// slots and evaluation paths with.

#include <string>

#include "host/base/geom.h"
#include "host/shade/texmap.h"

inline constexpr Class_ID CONSTANT_COLOR_MAP_CLASS_ID{0x4C543443, 0x10};

namespace host {

class ConstantColorMap : public Texmap {
public:
    explicit ConstantColorMap(const AColor& c = AColor(0.0f, 0.0f, 0.0f, 1.0f)) : color(c) {}

    Class_ID ClassID() override { return CONSTANT_COLOR_MAP_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = L"Constant Color"; }
    ReferenceTarget* Clone(RemapDir& remap) override;

    void SetColor(const AColor& c) { color = c; }
    AColor GetColor() const { return color; }

    AColor EvalColor(ShadeContext& /*sc*/) override { return color; }
    float EvalMono(ShadeContext& /*sc*/) override { return Intens(color); }
    Point3 EvalNormalPerturb(ShadeContext& /*sc*/) override { return Point3(0.0f, 0.0f, 0.0f); }

    void Update(TimeValue /*t*/, Interval& /*valid*/) override {}
    void Reset() override {}
    Interval Validity(TimeValue /*t*/) override { return FOREVER; }
    // No rollouts of its own in the material editor.
    ParamDlg* CreateParamDlg(HWND /*hwMtlEdit*/, IMtlParams* /*imp*/) override { return nullptr; }

private:
    AColor color;
};

ConstantColorMap* NewConstantColorMap(const AColor& c);
}  // namespace host
