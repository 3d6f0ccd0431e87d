#include "line/lnt4_ref_map.h"

#include "frame/class_desc_accessors.h"
#include "frame/folders.h"
#include "frame/ini_handler.h"
#include "frame/param_ini.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"

namespace {

ParamBlockDesc2 refMapBlockDesc0(
    {.id = 0, .internalName = L"basic", .flags = P_AUTO_CONSTRUCT, .refNo = 0});
ParamBlockDesc2 refMapBlockDesc1(
    {.id = 1, .internalName = L"color_mod", .flags = P_AUTO_CONSTRUCT, .refNo = 1});
ParamBlockDesc2* const refMapBlockDescs[] = {&refMapBlockDesc0, &refMapBlockDesc1};

}  // namespace

CDescLnt4RefMap::CDescLnt4RefMap()
    : Lnt4ClassDesc({.internalName = L"Lintra4_RefMap",
                     .classId = Class_ID(0x5cd833b7, 0x46b46ae3),
                     .superClassId = TEXMAP_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 10800}) {}

void* CDescLnt4RefMap::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4RefMap>();
}

Lnt4RefMap::Lnt4RefMap() : Lnt4BlockObject(*GetLnt4RefMapDesc()) {}

std::span<ParamBlockDesc2* const> GetLnt4RefMapBlockDescs() {
    return refMapBlockDescs;
}

void LoadRefMapIniDefaults() {
    IniHandler ini(GetConfigsDir(), L"\\lintra4_refmap.ini");
    LoadParamDefaultsFromIni(ini, L"RefMapColorRange", *refMapBlockDescs[1]);
}
