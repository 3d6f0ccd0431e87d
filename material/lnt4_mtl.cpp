#include "material/lnt4_mtl.h"

#include "frame/class_desc_accessors.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"

namespace {

ParamBlockDesc2 blockDesc0(
    {.id = 0, .internalName = L"basic", .flags = P_AUTO_CONSTRUCT, .refNo = 0});
ParamBlockDesc2 blockDesc1(
    {.id = 1, .internalName = L"grad", .flags = P_AUTO_CONSTRUCT, .refNo = 1});
ParamBlockDesc2 blockDesc2(
    {.id = 2, .internalName = L"version", .flags = P_AUTO_CONSTRUCT, .refNo = 2});
ParamBlockDesc2* const blockDescs[] = {&blockDesc0, &blockDesc1, &blockDesc2};

}  // namespace

CDescLnt4Mtl::CDescLnt4Mtl()
    : Lnt4ClassDesc({.internalName = L"Lintra4_Material",
                     .classId = Class_ID(0x20160205, 0x081454de),
                     .superClassId = MATERIAL_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 10100}) {}

void* CDescLnt4Mtl::Create(BOOL loading) {
    return CreateObject<Lnt4Mtl>(loading);
}

Lnt4Mtl::Lnt4Mtl(int loading)
    : Lnt4BlockObjectOf<Mtl>(*GetLnt4MtlDesc()), createdForLoading(loading != 0) {
    if (!createdForLoading) GetLnt4MtlDesc()->Reset(this, FALSE, FALSE);
}

std::span<ParamBlockDesc2* const> GetLnt4MtlBlockDescs() {
    return blockDescs;
}
