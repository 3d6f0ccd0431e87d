#include "line/lnt4_brush_detail.h"

#include "frame/class_desc_accessors.h"
#include "frame/folders.h"
#include "frame/ini_handler.h"
#include "frame/param_ini.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"

namespace {

ParamBlockDesc2 blockDesc0(
    {.id = 0, .internalName = L"basic", .flags = P_AUTO_CONSTRUCT, .refNo = 0});
ParamBlockDesc2 blockDesc1(
    {.id = 1, .internalName = L"stroke", .flags = P_AUTO_CONSTRUCT, .refNo = 1});
ParamBlockDesc2 blockDesc2(
    {.id = 2, .internalName = L"noise", .flags = P_AUTO_CONSTRUCT, .refNo = 2});
ParamBlockDesc2 blockDesc3(
    {.id = 3, .internalName = L"sizeReduction", .flags = P_AUTO_CONSTRUCT, .refNo = 3});
ParamBlockDesc2 blockDesc4(
    {.id = 4, .internalName = L"alphaReduction", .flags = P_AUTO_CONSTRUCT, .refNo = 4});
ParamBlockDesc2 blockDesc5(
    {.id = 5, .internalName = L"colorRange", .flags = P_AUTO_CONSTRUCT, .refNo = 5});
ParamBlockDesc2* const blockDescs[] = {&blockDesc0, &blockDesc1, &blockDesc2,
                                       &blockDesc3, &blockDesc4, &blockDesc5};

}  // namespace

CDescLnt4BrushDetail::CDescLnt4BrushDetail()
    : Lnt4ClassDesc({.internalName = L"Lintra4_BrushDetail",
                     .classId = Class_ID(0x1efd57dd, 0x46032733),
                     .superClassId = TEXMAP_CLASS_ID,
                     .isPublic = false,
                     .displayNameId = 11600}) {}

void* CDescLnt4BrushDetail::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4BrushDetail>();
}

Lnt4BrushDetail::Lnt4BrushDetail() : Lnt4BlockObject(*GetLnt4BrushDetailDesc()) {}

std::span<ParamBlockDesc2* const> GetLnt4BrushDetailBlockDescs() {
    return blockDescs;
}

void LoadBrushDetailIniDefaults() {
    IniHandler ini(GetConfigsDir(), L"\\lintra4_brush.ini");
    LoadParamDefaultsFromIni(ini, L"BrushDetailBasic", *blockDescs[0]);
    LoadParamDefaultsFromIni(ini, L"BrushDetailStroke", *blockDescs[1]);
    LoadParamDefaultsFromIni(ini, L"BrushDetailNoise", *blockDescs[2]);
    LoadParamDefaultsFromIni(ini, L"BrushDetailSizeReduction", *blockDescs[3]);
    LoadParamDefaultsFromIni(ini, L"BrushDetailAlphaReduction", *blockDescs[4]);
    LoadParamDefaultsFromIni(ini, L"BrushDetailColorRange", *blockDescs[5]);
}
