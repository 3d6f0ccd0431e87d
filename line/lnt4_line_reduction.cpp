#include "line/lnt4_line_reduction.h"

#include "frame/class_desc_accessors.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"

namespace {

ParamBlockDesc2 blockDesc0(
    {.id = 0, .internalName = L"basic", .flags = P_AUTO_CONSTRUCT, .refNo = 0});
ParamBlockDesc2* const blockDescs[] = {&blockDesc0};

}  // namespace

CDescLnt4LineReduction::CDescLnt4LineReduction()
    : Lnt4ClassDesc({.internalName = L"Lintra4_LineReduction",
                     .classId = Class_ID(0x4f331e9a, 0x665178d7),
                     .superClassId = TEXMAP_CLASS_ID,
                     .isPublic = false,
                     .displayNameId = 11500}) {}

void* CDescLnt4LineReduction::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4LineReduction>();
}

Lnt4LineReduction::Lnt4LineReduction() : Lnt4BlockObject(*GetLnt4LineReductionDesc()) {}

std::span<ParamBlockDesc2* const> GetLnt4LineReductionBlockDescs() {
    return blockDescs;
}
