#pragma once
// The double-sided material: a front material for faces seen from the front, a back
// material for faces seen from behind, and an optional translucency that mixes the
// other side in.

#include <string>

#include "host/shade/mtl.h"

class DoubleSidedMtl : public Mtl {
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
    Color GetDiffuse(int mtlNum = 0, BOOL backFace = FALSE) override;
    // The viewport shows the front material's diffuse colour only.
    Color GetAmbient(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return Color(); }
    Color GetSpecular(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return Color(); }
    float GetShininess(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return 0.0f; }
    float GetShinStr(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return 0.0f; }
    float GetXParency(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return 0.0f; }
    void SetAmbient(Color /*c*/, TimeValue /*t*/) override {}
    void SetDiffuse(Color /*c*/, TimeValue /*t*/) override {}
    void SetSpecular(Color /*c*/, TimeValue /*t*/) override {}
    void SetShininess(float /*v*/, TimeValue /*t*/) override {}
    void Update(TimeValue t, Interval& valid) override;
    void Reset() override {}
    Interval Validity(TimeValue /*t*/) override { return FOREVER; }
    // No rollouts of its own in the material editor.
    ParamDlg* CreateParamDlg(HWND /*hwMtlEdit*/, IMtlParams* /*imp*/) override { return nullptr; }
    // sc.backFace picks the back material; the other side is mixed in by the
    // translucency with the normal flipped for it.
    void Shade(ShadeContext& sc) override;

private:
    Mtl* frontMtl = nullptr;
    Mtl* backMtl = nullptr;
    float translucency = 0.0f;
};

DoubleSidedMtl* NewDefaultDoubleSidedMtl();
