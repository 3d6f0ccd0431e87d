#include "material/lnt4_mtl_ex.h"

#include "frame/class_desc_accessors.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"

namespace {

ParamBlockDesc2 blockDesc0(
    {.id = 0, .internalName = L"basic", .flags = P_AUTO_CONSTRUCT, .refNo = 0});
ParamBlockDesc2* const blockDescs[] = {&blockDesc0};

}  // namespace

CDescLnt4MtlEx::CDescLnt4MtlEx()
    : Lnt4ClassDesc({.internalName = L"Lintra4_MaterialEx",
                     .classId = Class_ID(0x6f223fda, 0x2f974568),
                     .superClassId = MATERIAL_CLASS_ID,
                     .isPublic = false,
                     .displayNameId = 10200}) {}

void* CDescLnt4MtlEx::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4MtlEx>();
}

Lnt4MtlEx::Lnt4MtlEx() : Lnt4BlockObjectOf<Mtl>(*GetLnt4MtlExDesc()) {}

std::span<ParamBlockDesc2* const> GetLnt4MtlExBlockDescs() {
    return blockDescs;
}
