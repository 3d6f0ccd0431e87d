#include "material/lnt4_stroke.h"

#include "frame/class_desc_accessors.h"
#include "frame/folders.h"
#include "frame/ini_handler.h"
#include "frame/param_ini.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"

namespace {

ParamBlockDesc2 strokeBlockDesc0(
    {.id = 0, .internalName = L"coordExtensions", .flags = P_AUTO_CONSTRUCT, .refNo = 0});
ParamBlockDesc2 strokeBlockDesc1(
    {.id = 1, .internalName = L"strokes", .flags = P_AUTO_CONSTRUCT, .refNo = 1});
ParamBlockDesc2 strokeBlockDesc2(
    {.id = 2, .internalName = L"sizeReduction", .flags = P_AUTO_CONSTRUCT, .refNo = 2});
ParamBlockDesc2 strokeBlockDesc3(
    {.id = 3, .internalName = L"alphaReduction", .flags = P_AUTO_CONSTRUCT, .refNo = 3});
ParamBlockDesc2 strokeBlockDesc4(
    {.id = 4, .internalName = L"colorRange", .flags = P_AUTO_CONSTRUCT, .refNo = 4});
ParamBlockDesc2* const strokeBlockDescs[] = {
    &strokeBlockDesc0, &strokeBlockDesc1, &strokeBlockDesc2, &strokeBlockDesc3, &strokeBlockDesc4};

}  // namespace

CDescLnt4Stroke::CDescLnt4Stroke()
    : Lnt4ClassDesc({.internalName = L"Lintra4_Stroke",
                     .classId = Class_ID(0x1b9d7cc6, 0x19e06b02),
                     .superClassId = TEXMAP_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 10500}) {}

void* CDescLnt4Stroke::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4Stroke>();
}

Lnt4Stroke::Lnt4Stroke() : Lnt4BlockObjectOf<Texmap>(*GetLnt4StrokeDesc()) {}

void Lnt4Stroke::EvalStrokeColor(ShadeContext& /*sc*/, AColor& colour, int& blendMode,
                                 int /*animationIndex*/, float /*strokeScale*/) {
    colour = AColor(0.0f, 0.0f, 0.0f, 0.0f);
    blendMode = 0;
}

std::span<ParamBlockDesc2* const> GetLnt4StrokeBlockDescs() {
    return strokeBlockDescs;
}

void LoadStrokeIniDefaults() {
    IniHandler ini(GetConfigsDir(), L"\\lintra4_stroke.ini");
    LoadParamDefaultsFromIni(ini, L"StrokeColorRange", *strokeBlockDescs[4]);
    LoadParamDefaultsFromIni(ini, L"StrokeDampSize", *strokeBlockDescs[2]);
    LoadParamDefaultsFromIni(ini, L"StrokeDampAlpha", *strokeBlockDescs[3]);
}
