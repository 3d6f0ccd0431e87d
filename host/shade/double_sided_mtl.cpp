#include "host/shade/double_sided_mtl.h"

#include "host/ref/remap_dir.h"
#include "host/shade/shade_context.h"

namespace host {

DoubleSidedMtl::~DoubleSidedMtl() {
    DeleteAllRefs();
}

Mtl* DoubleSidedMtl::GetSubMtl(int i) {
    return i == FrontSlot ? frontMtl : (i == BackSlot ? backMtl : nullptr);
}

void DoubleSidedMtl::SetSubMtl(int i, Mtl* m) {
    if (i == FrontSlot || i == BackSlot) ReplaceReference(i, m);
}

MSTR DoubleSidedMtl::GetSubMtlSlotName(int i) {
    return i == FrontSlot ? L"Facing material" : (i == BackSlot ? L"Back material" : L"");
}

RefTargetHandle DoubleSidedMtl::GetReference(int i) {
    return GetSubMtl(i);
}

void DoubleSidedMtl::SetReference(int i, RefTargetHandle rtarg) {
    if (i == FrontSlot) frontMtl = dynamic_cast<Mtl*>(rtarg);
    if (i == BackSlot) backMtl = dynamic_cast<Mtl*>(rtarg);
}

ReferenceTarget* DoubleSidedMtl::Clone(RemapDir& remap) {
    auto* m = new DoubleSidedMtl();
    static_cast<MtlBase&>(*m) = *this;
    m->translucency = translucency;
    if (frontMtl != nullptr) m->ReplaceReference(FrontSlot, remap.CloneRef(frontMtl));
    if (backMtl != nullptr) m->ReplaceReference(BackSlot, remap.CloneRef(backMtl));
    BaseClone(this, m, remap);
    return m;
}

ULONG DoubleSidedMtl::LocalRequirements(int /*subMtlNum*/) {
    // Back faces must reach the material for it to pick its back side.
    return MTLREQ_2SIDE;
}

Color DoubleSidedMtl::GetDiffuse(int mtlNum, BOOL backFace) {
    Mtl* m = backFace ? backMtl : frontMtl;
    return m != nullptr ? m->GetDiffuse(mtlNum, backFace) : Color();
}

void DoubleSidedMtl::Update(TimeValue t, Interval& valid) {
    if (frontMtl != nullptr) frontMtl->Update(t, valid);
    if (backMtl != nullptr) backMtl->Update(t, valid);
}

void DoubleSidedMtl::Shade(ShadeContext& sc) {
    Mtl* seen = sc.backFace ? backMtl : frontMtl;
    Mtl* other = sc.backFace ? frontMtl : backMtl;
    if (translucency <= 0.0f || other == nullptr) {
        if (seen != nullptr) seen->Shade(sc);
        return;
    }
    // The other side, lit as if seen from behind, then mixed into the side in view.
    const ShadeOutput start = sc.out;
    const Point3 n = sc.Normal();
    const BOOL wasBack = sc.backFace;
    sc.SetNormal(-n);
    sc.backFace = !wasBack;
    other->Shade(sc);
    ShadeOutput through = sc.out;
    sc.SetNormal(n);
    sc.backFace = wasBack;
    sc.out = start;
    if (seen != nullptr) seen->Shade(sc);
    sc.out.MixIn(through, translucency);
}

DoubleSidedMtl* NewDefaultDoubleSidedMtl() {
    return new DoubleSidedMtl();
}

}  // namespace host
