#include "material/lnt4_zone.h"

#include "frame/class_desc_accessors.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"

namespace {

ParamBlockDesc2 blockDesc0(
    {.id = 0, .internalName = L"basic", .flags = P_AUTO_CONSTRUCT, .refNo = 0});
ParamBlockDesc2* const blockDescs[] = {&blockDesc0};

}  // namespace

CDescLnt4Zone::CDescLnt4Zone()
    : Lnt4ClassDesc({.internalName = L"Lintra4_Zone",
                     .classId = Class_ID(0x06bd2229, 0x7d7d6ca5),
                     .superClassId = REF_TARGET_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 10400}) {}

void* CDescLnt4Zone::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4Zone>();
}

Lnt4Zone::Lnt4Zone() : Lnt4BlockObject(*GetLnt4ZoneDesc()) {}

std::span<ParamBlockDesc2* const> GetLnt4ZoneBlockDescs() {
    return blockDescs;
}
