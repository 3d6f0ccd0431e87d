#pragma once
// The multi/sub-object material: sub-material (material id mod count) shades each
// face.

#include <string>
#include <vector>

#include "host/shade/mtl.h"

class MultiMtl : public Mtl {
public:
    explicit MultiMtl(int count = 0);
    ~MultiMtl() override;

    Class_ID ClassID() override { return MULTI_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = L"Multi/Sub-Object"; }
    BOOL IsMultiMtl() override { return TRUE; }

    // Grows or shrinks the sub-material list; dropped slots release their materials.
    void SetNumSubMtls(int n);
    int NumSubMtls() override { return static_cast<int>(subs.size()); }
    Mtl* GetSubMtl(int i) override;
    // Out-of-range slots are ignored.
    void SetSubMtl(int i, Mtl* m) override;
    MSTR GetSubMtlSlotName(int i) override;
    // Slot names the user gave, shown in the sub-material list.
    void SetSubMtlName(int i, const std::wstring& s);

    int NumRefs() override { return NumSubMtls(); }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle rtarg) override;
    ReferenceTarget* Clone(RemapDir& remap) override;

    // Sub-material for a material id: id mod count; none without sub-materials.
    Mtl* SubForId(int mtlNum);
    Color GetAmbient(int mtlNum = 0, BOOL backFace = FALSE) override;
    Color GetDiffuse(int mtlNum = 0, BOOL backFace = FALSE) override;
    Color GetSpecular(int mtlNum = 0, BOOL backFace = FALSE) override;
    float GetXParency(int mtlNum = 0, BOOL backFace = FALSE) override;
    float GetShininess(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return 0.0f; }
    float GetShinStr(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return 0.0f; }
    // The colours are the sub-materials'; the multi-material keeps none of its own.
    void SetAmbient(Color /*c*/, TimeValue /*t*/) override {}
    void SetDiffuse(Color /*c*/, TimeValue /*t*/) override {}
    void SetSpecular(Color /*c*/, TimeValue /*t*/) override {}
    void SetShininess(float /*v*/, TimeValue /*t*/) override {}
    // The sub-material that shades the material id answers; -1 gathers every sub-material's.
    ULONG Requirements(int subMtlNum) override;

    void Update(TimeValue t, Interval& valid) override;
    Interval Validity(TimeValue t) override;
    void Reset() override {}
    // No rollouts of its own in the material editor.
    ParamDlg* CreateParamDlg(HWND /*hwMtlEdit*/, IMtlParams* /*imp*/) override { return nullptr; }
    // The sub-material for sc.mtlNum shades; an empty slot leaves the output as it is.
    void Shade(ShadeContext& sc) override;

private:
    std::vector<Mtl*> subs;
    std::vector<std::wstring> names;
};

// A new multi-material with count empty slots.
MultiMtl* NewDefaultMultiMtl(int count = 0);
