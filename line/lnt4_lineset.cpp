#include "line/lnt4_lineset.h"

#include "frame/class_desc_accessors.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"

namespace {

ParamBlockDesc2 blockDesc0(
    {.id = 0, .internalName = L"main", .flags = P_AUTO_CONSTRUCT, .refNo = 0});
ParamBlockDesc2 blockDesc1(
    {.id = 1, .internalName = L"dampRoll", .flags = P_AUTO_CONSTRUCT, .refNo = 1});
ParamBlockDesc2 blockDesc2(
    {.id = 2, .internalName = L"edgeVisible", .flags = P_AUTO_CONSTRUCT, .refNo = 2});
ParamBlockDesc2 blockDesc3(
    {.id = 3, .internalName = L"edgeHidden", .flags = P_AUTO_CONSTRUCT, .refNo = 3});
ParamBlockDesc2 blockDesc4(
    {.id = 4, .internalName = L"dampVisible", .flags = P_AUTO_CONSTRUCT, .refNo = 4});
ParamBlockDesc2 blockDesc5(
    {.id = 5, .internalName = L"dampHidden", .flags = P_AUTO_CONSTRUCT, .refNo = 5});
ParamBlockDesc2* const blockDescs[] = {&blockDesc0, &blockDesc1, &blockDesc2,
                                       &blockDesc3, &blockDesc4, &blockDesc5};

}  // namespace

CDescLnt4Lineset::CDescLnt4Lineset()
    : Lnt4ClassDesc({.internalName = L"Lintra4_Lineset",
                     .classId = Class_ID(0x7dd9314a, 0x42da53ee),
                     .superClassId = REF_TARGET_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 11200}) {}

void* CDescLnt4Lineset::Create(BOOL loading) {
    return CreateObject<Lnt4Lineset>(loading);
}

Lnt4Lineset::Lnt4Lineset(int loading)
    : Lnt4BlockObject(*GetLnt4LinesetDesc()), createdForLoading(loading != 0) {
    if (!createdForLoading) GetLnt4LinesetDesc()->Reset(this, FALSE, FALSE);
}

std::span<ParamBlockDesc2* const> GetLnt4LinesetBlockDescs() {
    return blockDescs;
}
