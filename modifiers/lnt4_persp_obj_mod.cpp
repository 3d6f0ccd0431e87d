#include "modifiers/lnt4_persp_obj_mod.h"

#include "frame/class_desc_accessors.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"

namespace {

ParamBlockDesc2 perspObjBlockDesc0(
    {.id = 0, .internalName = L"basic", .flags = P_AUTO_CONSTRUCT, .refNo = 0});
ParamBlockDesc2* const perspObjBlockDescs[] = {&perspObjBlockDesc0};

}  // namespace

CDescLnt4PerspectiveObjMod::CDescLnt4PerspectiveObjMod()
    : Lnt4ClassDesc({.internalName = L"Lintra4_PerspectiveObjectModifier",
                     .classId = Class_ID(0x0c253c2a, 0x649c3c79),
                     .superClassId = WSM_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 12500}) {}

void* CDescLnt4PerspectiveObjMod::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4PerspectiveObjMod>();
}

Lnt4PerspectiveObjMod::Lnt4PerspectiveObjMod() : Lnt4BlockObject(*GetLnt4PerspectiveObjModDesc()) {}

std::span<ParamBlockDesc2* const> GetLnt4PerspectiveObjModBlockDescs() {
    return perspObjBlockDescs;
}
