#include "line/lnt4_mtl_line.h"

#include "frame/class_desc_accessors.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"

namespace {

ParamBlockDesc2 blockDesc0(
    {.id = 0, .internalName = L"basic", .flags = P_AUTO_CONSTRUCT, .refNo = 0});
ParamBlockDesc2* const blockDescs[] = {&blockDesc0};

}  // namespace

CDescLnt4MtlLine::CDescLnt4MtlLine()
    : Lnt4ClassDesc({.internalName = L"Lintra4_MaterialLine",
                     .classId = Class_ID(0x20152057, 0x08140140),
                     .superClassId = MATERIAL_CLASS_ID,
                     .isPublic = false,
                     .displayNameId = 10300}) {}

void* CDescLnt4MtlLine::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4MtlLine>();
}

Lnt4MtlLine::Lnt4MtlLine() : Lnt4BlockObject(*GetLnt4MtlLineDesc()) {}

std::span<ParamBlockDesc2* const> GetLnt4MtlLineBlockDescs() {
    return blockDescs;
}
