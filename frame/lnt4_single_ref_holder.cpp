#include "frame/lnt4_single_ref_holder.h"

#include <hold.h>

CDescLnt4SingleRefHolder::CDescLnt4SingleRefHolder()
    : Lnt4ClassDesc({.internalName = L"Lintra4_SingleRefHolder",
                     .classId = Class_ID(0x3bd518f6, 0x26f6563d),
                     .superClassId = REF_MAKER_CLASS_ID,
                     .isPublic = false,
                     .displayNameId = 8800}) {}

void* CDescLnt4SingleRefHolder::Create(BOOL /*loading*/) {
    auto* holder = static_cast<Lnt4SingleRefHolder*>(CreateObject<Lnt4SingleRefHolder>(*this));
    if (holder) holder->SetCount(1);
    return holder;
}

Lnt4SingleRefHolder::Lnt4SingleRefHolder(Lnt4ClassDesc& classDesc) : classDesc(classDesc) {}

Lnt4SingleRefHolder::~Lnt4SingleRefHolder() {
    SetCount(0);
}

void Lnt4SingleRefHolder::SetCount(int n) {
    if (n < 0) n = 0;
    SuspendAll suspend;
    for (int i = NumRefs() - 1; i >= n; --i)
        ReplaceReference(i, nullptr);
    refs.resize(static_cast<std::size_t>(n), nullptr);
}

RefTargetHandle Lnt4SingleRefHolder::GetReference(int i) {
    return i >= 0 && i < NumRefs() ? refs[i] : nullptr;
}

void Lnt4SingleRefHolder::SetReference(int i, RefTargetHandle target) {
    if (i >= 0 && i < NumRefs()) refs[i] = target;
}
