#include "modifiers/lnt4_normcpy_mod.h"

#include "frame/class_desc_accessors.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"

namespace {

ParamBlockDesc2 normCopyBlockDesc0(
    {.id = 0, .internalName = L"basic", .flags = P_AUTO_CONSTRUCT, .refNo = 0});
ParamBlockDesc2* const normCopyBlockDescs[] = {&normCopyBlockDesc0};

}  // namespace

CDescLnt4NormcpyMod::CDescLnt4NormcpyMod()
    : Lnt4ClassDesc({.internalName = L"Lintra4_NormalCopyModifier",
                     .classId = Class_ID(0x56a3263b, 0x622a476f),
                     .superClassId = OSM_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 12200}) {}

void* CDescLnt4NormcpyMod::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4NormcpyMod>();
}

Lnt4NormcpyMod::Lnt4NormcpyMod() : Lnt4BlockObject(*GetLnt4NormcpyModDesc()) {}

std::span<ParamBlockDesc2* const> GetLnt4NormcpyModBlockDescs() {
    return normCopyBlockDescs;
}
