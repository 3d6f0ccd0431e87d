#include "line/lnt4_user_defined.h"

#include "frame/class_desc_accessors.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"

namespace {

ParamBlockDesc2 blockDesc0(
    {.id = 0, .internalName = L"userDefined", .flags = P_AUTO_CONSTRUCT, .refNo = 0});
ParamBlockDesc2* const blockDescs[] = {&blockDesc0};

}  // namespace

CDescLnt4UserDefined::CDescLnt4UserDefined()
    : Lnt4ClassDesc({.internalName = L"Lintra4_User_Defined",
                     .classId = Class_ID(0x5eb210d1, 0x081a5a7c),
                     .superClassId = CUST_ATTRIB_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 14900}) {}

void* CDescLnt4UserDefined::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4UserDefined>();
}

Lnt4UserDefined::Lnt4UserDefined() : Lnt4BlockObject(*GetLnt4UserDefinedDesc()) {}

std::span<ParamBlockDesc2* const> GetLnt4UserDefinedBlockDescs() {
    return blockDescs;
}
