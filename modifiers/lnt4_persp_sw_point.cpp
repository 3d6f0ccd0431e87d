#include "modifiers/lnt4_persp_sw_point.h"

#include "frame/class_desc_accessors.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"

namespace {

ParamBlockDesc2 perspSwPointBlockDesc0(
    {.id = 0, .internalName = L"basic", .flags = P_AUTO_CONSTRUCT, .refNo = 0});
ParamBlockDesc2* const perspSwPointBlockDescs[] = {&perspSwPointBlockDesc0};

}  // namespace

CDescLnt4PerspectiveSWPoint::CDescLnt4PerspectiveSWPoint()
    : Lnt4ClassDesc({.internalName = L"Lintra4_PerspectiveSWPoint",
                     .classId = Class_ID(0x14c01f8e, 0x7dd77591),
                     .superClassId = REF_TARGET_CLASS_ID,
                     .isPublic = false,
                     .displayNameId = 12400}) {}

void* CDescLnt4PerspectiveSWPoint::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4PerspectiveSWPoint>();
}

Lnt4PerspectiveSWPoint::Lnt4PerspectiveSWPoint()
    : Lnt4BlockObject(*GetLnt4PerspectiveSWPointDesc()) {}

std::span<ParamBlockDesc2* const> GetLnt4PerspectiveSWPointBlockDescs() {
    return perspSwPointBlockDescs;
}
