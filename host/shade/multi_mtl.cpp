#include "host/shade/multi_mtl.h"

#include "host/ref/remap_dir.h"
#include "host/shade/shade_context.h"

MultiMtl::MultiMtl(int count) {
    SetNumSubMtls(count);
}

MultiMtl::~MultiMtl() {
    DeleteAllRefs();
}

void MultiMtl::SetNumSubMtls(int n) {
    if (n < 0) n = 0;
    // Release the dropped slots while they still count as references.
    for (int i = NumSubMtls() - 1; i >= n; --i)
        ReplaceReference(i, nullptr);
    subs.resize(static_cast<std::size_t>(n), nullptr);
    names.resize(static_cast<std::size_t>(n));
}

Mtl* MultiMtl::GetSubMtl(int i) {
    return i >= 0 && i < NumSubMtls() ? subs[static_cast<std::size_t>(i)] : nullptr;
}

void MultiMtl::SetSubMtl(int i, Mtl* m) {
    if (i >= 0 && i < NumSubMtls()) ReplaceReference(i, m);
}

MSTR MultiMtl::GetSubMtlSlotName(int i) {
    return i >= 0 && i < NumSubMtls() ? names[static_cast<std::size_t>(i)].c_str() : L"";
}

void MultiMtl::SetSubMtlName(int i, const std::wstring& s) {
    if (i >= 0 && i < NumSubMtls()) names[static_cast<std::size_t>(i)] = s;
}

RefTargetHandle MultiMtl::GetReference(int i) {
    return GetSubMtl(i);
}

void MultiMtl::SetReference(int i, RefTargetHandle rtarg) {
    if (i >= 0 && i < NumSubMtls()) subs[static_cast<std::size_t>(i)] = dynamic_cast<Mtl*>(rtarg);
}

ReferenceTarget* MultiMtl::Clone(RemapDir& remap) {
    auto* m = new MultiMtl(NumSubMtls());
    static_cast<MtlBase&>(*m) = *this;
    m->names = names;
    for (int i = 0; i < NumSubMtls(); ++i)
        if (Mtl* sub = subs[static_cast<std::size_t>(i)])
            m->ReplaceReference(i, remap.CloneRef(sub));
    BaseClone(this, m, remap);
    return m;
}

Mtl* MultiMtl::SubForId(int mtlNum) {
    int n = NumSubMtls();
    if (n == 0) return nullptr;
    int i = mtlNum % n;
    if (i < 0) i += n;
    return subs[static_cast<std::size_t>(i)];
}

Color MultiMtl::GetAmbient(int mtlNum, BOOL backFace) {
    Mtl* m = SubForId(mtlNum);
    return m != nullptr ? m->GetAmbient(mtlNum, backFace) : Color();
}

Color MultiMtl::GetDiffuse(int mtlNum, BOOL backFace) {
    Mtl* m = SubForId(mtlNum);
    return m != nullptr ? m->GetDiffuse(mtlNum, backFace) : Color();
}

Color MultiMtl::GetSpecular(int mtlNum, BOOL backFace) {
    Mtl* m = SubForId(mtlNum);
    return m != nullptr ? m->GetSpecular(mtlNum, backFace) : Color();
}

float MultiMtl::GetXParency(int mtlNum, BOOL backFace) {
    Mtl* m = SubForId(mtlNum);
    return m != nullptr ? m->GetXParency(mtlNum, backFace) : 0.0f;
}

ULONG MultiMtl::Requirements(int subMtlNum) {
    if (subMtlNum < 0) return Mtl::Requirements(subMtlNum);
    ULONG req = MtlBase::Requirements(subMtlNum);
    if (Mtl* m = SubForId(subMtlNum)) req |= m->Requirements(subMtlNum);
    return req;
}

void MultiMtl::Update(TimeValue t, Interval& valid) {
    for (Mtl* m : subs)
        if (m != nullptr) m->Update(t, valid);
}

Interval MultiMtl::Validity(TimeValue t) {
    Interval v = FOREVER;
    for (Mtl* m : subs)
        if (m != nullptr) v &= m->Validity(t);
    return v;
}

void MultiMtl::Shade(ShadeContext& sc) {
    if (Mtl* m = SubForId(sc.mtlNum)) m->Shade(sc);
}

MultiMtl* NewDefaultMultiMtl(int count) {
    return new MultiMtl(count);
}
