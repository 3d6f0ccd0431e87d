#pragma once
// The multi/sub-object material: sub-material (material id mod count) shades each
// face.

#include <string>
#include <vector>

#include "host/shade/blank_mtl.h"
#include "host/shade/std_mat_interfaces.h"

namespace host {

// A slot's material id is its index.
class MultiSubMtl : public BlankMtl<MultiMtl> {
public:
    explicit MultiSubMtl(int count = 0);
    ~MultiSubMtl() override;

    Class_ID ClassID() override { return MULTI_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = L"Multi/Sub-Object"; }
    BOOL IsMultiMtl() override { return TRUE; }

    // Grows or shrinks the sub-material list; dropped slots release their materials.
    void SetNumSubMtls(int n) override;
    int NumSubMtls() override { return static_cast<int>(subs.size()); }
    Mtl* GetSubMtl(int i) override;
    // Out-of-range slots are ignored.
    void SetSubMtl(int i, Mtl* m) override;
    MSTR GetSubMtlSlotName(int i) override;
    // Slot names the user gave, shown in the sub-material list.
    void SetSubMtlName(int i, const std::wstring& s);
    void GetSubMtlName(int mtlid, MSTR& s) override;
    void SetSubMtlAndName(int mtlid, Mtl* m, MSTR& subMtlName) override;
    // Grows the list up to mtlid when it is beyond the last slot.
    void AddMtl(ReferenceTarget* rt, int mtlid, MCHAR* name) override;
    // Empties the slot so that the other ids keep their materials; the last slot goes.
    void RemoveMtl(int mtlid) override;

    int NumRefs() override { return NumSubMtls(); }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle rtarg) override;
    ReferenceTarget* Clone(RemapDir& remap) override;

    // Sub-material for a material id: id mod count; none without sub-materials.
    Mtl* SubForId(int mtlNum);
    // The colours are the sub-materials'; the multi-material keeps none of its own (its
    // shininess and setters are the blank ones).
    Color GetAmbient(int mtlNum = 0, BOOL backFace = FALSE) override;
    Color GetDiffuse(int mtlNum = 0, BOOL backFace = FALSE) override;
    Color GetSpecular(int mtlNum = 0, BOOL backFace = FALSE) override;
    float GetXParency(int mtlNum = 0, BOOL backFace = FALSE) override;
    // The sub-material that shades the material id answers; -1 gathers every sub-material's.
    ULONG Requirements(int subMtlNum) override;

    void Update(TimeValue t, Interval& valid) override;
    Interval Validity(TimeValue t) override;
    // The sub-material for sc.mtlNum shades; an empty slot leaves the output as it is.
    void Shade(ShadeContext& sc) override;

private:
    std::vector<Mtl*> subs;
    std::vector<std::wstring> names;
};

// A new multi-material with count empty slots (NewDefaultMultiMtl makes one with none).
MultiSubMtl* NewMultiSubMtl(int count);

}  // namespace host
