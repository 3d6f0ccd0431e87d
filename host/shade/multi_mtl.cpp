#include "host/shade/multi_mtl.h"

#include "host/ref/remap_dir.h"
#include "host/shade/shade_context.h"

namespace host {

MultiSubMtl::MultiSubMtl(int count) {
    SetNumSubMtls(count);
}

MultiSubMtl::~MultiSubMtl() {
    DeleteAllRefs();
}

void MultiSubMtl::SetNumSubMtls(int n) {
    if (n < 0) n = 0;
    // Release the dropped slots while they still count as references.
    for (int i = NumSubMtls() - 1; i >= n; --i)
        ReplaceReference(i, nullptr);
    subs.resize(static_cast<std::size_t>(n), nullptr);
    names.resize(static_cast<std::size_t>(n));
}

Mtl* MultiSubMtl::GetSubMtl(int i) {
    return i >= 0 && i < NumSubMtls() ? subs[static_cast<std::size_t>(i)] : nullptr;
}

void MultiSubMtl::SetSubMtl(int i, Mtl* m) {
    if (i >= 0 && i < NumSubMtls()) ReplaceReference(i, m);
}

MSTR MultiSubMtl::GetSubMtlSlotName(int i) {
    return i >= 0 && i < NumSubMtls() ? names[static_cast<std::size_t>(i)].c_str() : L"";
}

void MultiSubMtl::SetSubMtlName(int i, const std::wstring& s) {
    if (i >= 0 && i < NumSubMtls()) names[static_cast<std::size_t>(i)] = s;
}

RefTargetHandle MultiSubMtl::GetReference(int i) {
    return GetSubMtl(i);
}

void MultiSubMtl::SetReference(int i, RefTargetHandle rtarg) {
    if (i >= 0 && i < NumSubMtls()) subs[static_cast<std::size_t>(i)] = dynamic_cast<Mtl*>(rtarg);
}

ReferenceTarget* MultiSubMtl::Clone(RemapDir& remap) {
    auto* m = new MultiSubMtl(NumSubMtls());
    static_cast<MtlBase&>(*m) = *this;
    m->names = names;
    for (int i = 0; i < NumSubMtls(); ++i)
        if (Mtl* sub = subs[static_cast<std::size_t>(i)])
            m->ReplaceReference(i, remap.CloneRef(sub));
    BaseClone(this, m, remap);
    return m;
}

Mtl* MultiSubMtl::SubForId(int mtlNum) {
    int n = NumSubMtls();
    if (n == 0) return nullptr;
    int i = mtlNum % n;
    if (i < 0) i += n;
    return subs[static_cast<std::size_t>(i)];
}

Color MultiSubMtl::GetAmbient(int mtlNum, BOOL backFace) {
    Mtl* m = SubForId(mtlNum);
    return m != nullptr ? m->GetAmbient(mtlNum, backFace) : Color();
}

Color MultiSubMtl::GetDiffuse(int mtlNum, BOOL backFace) {
    Mtl* m = SubForId(mtlNum);
    return m != nullptr ? m->GetDiffuse(mtlNum, backFace) : Color();
}

Color MultiSubMtl::GetSpecular(int mtlNum, BOOL backFace) {
    Mtl* m = SubForId(mtlNum);
    return m != nullptr ? m->GetSpecular(mtlNum, backFace) : Color();
}

float MultiSubMtl::GetXParency(int mtlNum, BOOL backFace) {
    Mtl* m = SubForId(mtlNum);
    return m != nullptr ? m->GetXParency(mtlNum, backFace) : 0.0f;
}

ULONG MultiSubMtl::Requirements(int subMtlNum) {
    if (subMtlNum < 0) return Mtl::Requirements(subMtlNum);
    ULONG req = MtlBase::Requirements(subMtlNum);
    if (Mtl* m = SubForId(subMtlNum)) req |= m->Requirements(subMtlNum);
    return req;
}

void MultiSubMtl::Update(TimeValue t, Interval& valid) {
    for (Mtl* m : subs)
        if (m != nullptr) m->Update(t, valid);
}

Interval MultiSubMtl::Validity(TimeValue t) {
    Interval v = FOREVER;
    for (Mtl* m : subs)
        if (m != nullptr) v &= m->Validity(t);
    return v;
}

void MultiSubMtl::Shade(ShadeContext& sc) {
    if (Mtl* m = SubForId(sc.mtlNum)) m->Shade(sc);
}

void MultiSubMtl::GetSubMtlName(int mtlid, MSTR& s) {
    s = GetSubMtlSlotName(mtlid);
}

void MultiSubMtl::SetSubMtlAndName(int mtlid, Mtl* m, MSTR& subMtlName) {
    if (mtlid < 0 || mtlid >= NumSubMtls()) return;
    SetSubMtl(mtlid, m);
    SetSubMtlName(mtlid, subMtlName.data());
}

void MultiSubMtl::AddMtl(ReferenceTarget* rt, int mtlid, MCHAR* name) {
    if (mtlid < 0) return;
    if (mtlid >= NumSubMtls()) SetNumSubMtls(mtlid + 1);
    SetSubMtl(mtlid, dynamic_cast<Mtl*>(rt));
    SetSubMtlName(mtlid, name != nullptr ? name : L"");
}

void MultiSubMtl::RemoveMtl(int mtlid) {
    if (mtlid < 0 || mtlid >= NumSubMtls()) return;
    if (mtlid == NumSubMtls() - 1) {
        SetNumSubMtls(mtlid);
        return;
    }
    SetSubMtl(mtlid, nullptr);
    SetSubMtlName(mtlid, L"");
}

MultiSubMtl* NewMultiSubMtl(int count) {
    return new MultiSubMtl(count);
}

}  // namespace host

MultiMtl* NewDefaultMultiMtl() {
    return new host::MultiSubMtl();
}
