#pragma once
// The double-sided material: a front material for faces seen from the front, a back
// material for faces seen from behind, and an optional translucency that mixes the
// other side in.

#include <string>

#include "host/shade/blank_mtl.h"

namespace host {

class DoubleSidedMtl : public BlankMtl<> {
public:
    static constexpr int FrontSlot = 0;
    static constexpr int BackSlot = 1;

    DoubleSidedMtl() = default;
    ~DoubleSidedMtl() override;

    Class_ID ClassID() override { return DOUBLESIDED_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = L"Double Sided"; }

    int NumSubMtls() override { return 2; }
    Mtl* GetSubMtl(int i) override;
    void SetSubMtl(int i, Mtl* m) override;
    MSTR GetSubMtlSlotName(int i) override;

    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle rtarg) override;
    ReferenceTarget* Clone(RemapDir& remap) override;

    // 0..1: how much of the other side's shading shows through.
    void SetTranslucency(float v) { translucency = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
    float GetTranslucency() const { return translucency; }

    ULONG LocalRequirements(int subMtlNum) override;
    // The viewport shows the front material's diffuse colour only.
    Color GetDiffuse(int mtlNum = 0, BOOL backFace = FALSE) override;
    void Update(TimeValue t, Interval& valid) override;
    // sc.backFace picks the back material; the other side is mixed in by the
    // translucency with the normal flipped for it.
    void Shade(ShadeContext& sc) override;

private:
    Mtl* frontMtl = nullptr;
    Mtl* backMtl = nullptr;
    float translucency = 0.0f;
};

DoubleSidedMtl* NewDefaultDoubleSidedMtl();

}  // namespace host
