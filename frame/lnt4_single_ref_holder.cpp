#include "frame/lnt4_single_ref_holder.h"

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
