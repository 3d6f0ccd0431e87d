#include "line/lnt4_helper_line_merge.h"

#include "frame/class_desc_accessors.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"

namespace {

ParamBlockDesc2 lineMergeBlockDesc0(
    {.id = 0, .internalName = L"basic", .flags = P_AUTO_CONSTRUCT, .refNo = 0});
ParamBlockDesc2* const lineMergeBlockDescs[] = {&lineMergeBlockDesc0};

}  // namespace

CDescLnt4HelperLineMerge::CDescLnt4HelperLineMerge()
    : Lnt4ClassDesc({.internalName = L"Lintra4_HelperLineMerge",
                     .classId = Class_ID(0x12235376, 0x62083ce5),
                     .superClassId = HELPER_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 12000,
                     .category = L"Lintra 4"}) {}

void* CDescLnt4HelperLineMerge::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4HelperLineMerge>();
}

Lnt4HelperLineMerge::Lnt4HelperLineMerge() : Lnt4BlockObject(*GetLnt4HelperLineMergeDesc()) {}

std::span<ParamBlockDesc2* const> GetLnt4HelperLineMergeBlockDescs() {
    return lineMergeBlockDescs;
}
