#include "modifiers/lnt4_persp_cam_mod.h"

#include "frame/class_desc_accessors.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"

namespace {

ParamBlockDesc2 perspCamBlockDesc0(
    {.id = 0, .internalName = L"basic", .flags = P_AUTO_CONSTRUCT, .refNo = 0});
ParamBlockDesc2* const perspCamBlockDescs[] = {&perspCamBlockDesc0};

}  // namespace

CDescLnt4PerspectiveCamMod::CDescLnt4PerspectiveCamMod()
    : Lnt4ClassDesc({.internalName = L"Lintra4_PerspectiveCameraModifier",
                     .classId = Class_ID(0x21651fed, 0x2512351c),
                     .superClassId = OSM_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 12300}) {}

void* CDescLnt4PerspectiveCamMod::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4PerspectiveCamMod>();
}

Lnt4PerspectiveCamMod::Lnt4PerspectiveCamMod() : Lnt4BlockObject(*GetLnt4PerspectiveCamModDesc()) {}

std::span<ParamBlockDesc2* const> GetLnt4PerspectiveCamModBlockDescs() {
    return perspCamBlockDescs;
}
