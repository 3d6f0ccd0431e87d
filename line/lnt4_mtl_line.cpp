#include "line/lnt4_mtl_line.h"

#include <iterator>

#include "frame/class_desc_accessors.h"
#include "frame/tab_params.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"
#include "line/lnt4_lineset.h"

namespace {

// Switch, colour and amount of edge kinds 0 to 7; kinds 8 and 9 have none.
struct ReplaceParams {
    ParamID enable;
    ParamID color;
    ParamID amount;
};
constexpr ReplaceParams replaceParams[] = {
    {4, 10, 16}, {5, 11, 17}, {6, 12, 18},  {7, 13, 19},
    {8, 14, 20}, {9, 15, 21}, {22, 23, 24}, {25, 26, 27},
};
constexpr int ReplaceKindCount = static_cast<int>(std::size(replaceParams));

bool IsReplaceKind(int kind) {
    return kind >= 0 && kind < ReplaceKindCount;
}

ParamDef FunctionSwitch(ParamID id, const wchar_t* name, int control, int label) {
    return {.id = id,
            .internalName = name,
            .type = TYPE_BOOL,
            .flags = P_ANIMATABLE,
            .defaultValue = false,
            .ui = {.control = ParamControl::CheckBox, .ids = {control}},
            .labelId = label};
}

ParamDef ReplaceColor(ParamID id, const wchar_t* name, int control, int label) {
    return {.id = id,
            .internalName = name,
            .type = TYPE_RGBA,
            .flags = P_ANIMATABLE,
            .defaultValue = Color(0.0f, 0.0f, 0.0f),
            .ui = {.control = ParamControl::ColorSwatch, .ids = {control}},
            .labelId = label};
}

// A percentage, 100 replacing the line colour fully.
ParamDef ReplaceAmount(ParamID id, const wchar_t* name, int edit, int spinner, int label) {
    return {.id = id,
            .internalName = name,
            .type = TYPE_FLOAT,
            .flags = P_ANIMATABLE,
            .defaultValue = 100.0f,
            .range = {0.0, 100.0},
            .ui = {.control = ParamControl::FloatSpinner, .ids = {edit, spinner}, .scale = 0.1f},
            .labelId = label};
}

// The material's own container references the listed targets; the block does not.
ParamDef TargetTable(ParamID id, const wchar_t* name, ParamType2 type, int label) {
    return {.id = id,
            .internalName = name,
            .type = type,
            .flags = P_VARIABLE_SIZE | P_NO_REF,
            .labelId = label};
}

ParamBlockDesc2 basicBlock({.id = 0,
                            .internalName = L"basic",
                            .flags = P_AUTO_CONSTRUCT | P_AUTO_UI,
                            .refNo = 0,
                            .dialogId = 9120,
                            .titleId = 10301},
                           {
                               FunctionSwitch(0, L"isectDisable", 1061, 310),
                               FunctionSwitch(1, L"maskingDisable", 1062, 311),
                               FunctionSwitch(2, L"maskingOffTargetsEnable", 1063, 312),
                               FunctionSwitch(3, L"maskHiddenLinesTargetsEnable", 1064, 313),
                               FunctionSwitch(4, L"replaceEnableOutline", 1115, 320),
                               FunctionSwitch(5, L"replaceEnableObject", 1049, 321),
                               FunctionSwitch(6, L"replaceEnableIsect", 1116, 322),
                               FunctionSwitch(7, L"replaceEnableSmooth", 1050, 323),
                               FunctionSwitch(8, L"replaceEnableMatid", 1117, 324),
                               FunctionSwitch(25, L"replaceEnableSel", 1058, 327),
                               FunctionSwitch(9, L"replaceEnableNormal", 1054, 325),
                               FunctionSwitch(22, L"replaceEnableWire", 1057, 326),
                               ReplaceColor(10, L"replaceColorOutline", 1107, 330),
                               ReplaceColor(11, L"replaceColorObject", 1108, 331),
                               ReplaceColor(12, L"replaceColorISect", 1109, 332),
                               ReplaceColor(13, L"replaceColorSmooth", 1110, 333),
                               ReplaceColor(14, L"replaceColorMatid", 1111, 334),
                               ReplaceColor(26, L"replaceColorSel", 1131, 337),
                               ReplaceColor(15, L"replaceColorNormal", 1112, 335),
                               ReplaceColor(23, L"replaceColorWire", 1128, 336),
                               ReplaceAmount(16, L"replaceAmountOutline", 1113, 1114, 340),
                               ReplaceAmount(17, L"replaceAmountObject", 1118, 1119, 341),
                               ReplaceAmount(18, L"replaceAmountISect", 1120, 1121, 342),
                               ReplaceAmount(19, L"replaceAmountSmooth", 1122, 1123, 343),
                               ReplaceAmount(20, L"replaceAmountMatid", 1124, 1125, 344),
                               ReplaceAmount(27, L"replaceAmountSel", 1132, 1133, 347),
                               ReplaceAmount(21, L"replaceAmountNormal", 1126, 1127, 345),
                               ReplaceAmount(24, L"replaceAmountWire", 1129, 1130, 346),
                               TargetTable(28, L"maskingOffObjects", TYPE_INODE_TAB, 348),
                               TargetTable(29, L"maskingOffMtls", TYPE_MTL_TAB, 349),
                               TargetTable(30, L"maskHiddenLinesObjects", TYPE_INODE_TAB, 350),
                               TargetTable(31, L"maskHiddenLinesMtls", TYPE_MTL_TAB, 351),
                           });
ParamBlockDesc2* const mtlLineBlockDescs[] = {&basicBlock};

}  // namespace

CDescLnt4MtlLine::CDescLnt4MtlLine()
    : Lnt4ClassDesc({.internalName = L"Lintra4_MaterialLine",
                     .classId = Class_ID(0x20152057, 0x08140140),
                     .superClassId = MATERIAL_CLASS_ID,
                     .isPublic = false,
                     .displayNameId = 10300}) {}

void* CDescLnt4MtlLine::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4MtlLine>();
}

Lnt4MtlLine::Lnt4MtlLine() : Lnt4BlockObjectOf<Mtl>(*GetLnt4MtlLineDesc()) {}

bool Lnt4MtlLine::IsIsectDisabled(TimeValue t) {
    IParamBlock2* block = GetParamBlock(0);
    return block && block->GetInt(mtlline_isectDisable, t) != 0;
}

bool Lnt4MtlLine::IsMaskingDisabled(TimeValue t) {
    IParamBlock2* block = GetParamBlock(0);
    return block && block->GetInt(mtlline_maskingDisable, t) != 0;
}

bool Lnt4MtlLine::IsMaskingOffTargetsEnabled(TimeValue t) {
    IParamBlock2* block = GetParamBlock(0);
    return block && block->GetInt(mtlline_maskingOffTargetsEnable, t) != 0;
}

bool Lnt4MtlLine::IsMaskHiddenLinesTargetsEnabled(TimeValue t) {
    IParamBlock2* block = GetParamBlock(0);
    return block && block->GetInt(mtlline_maskHiddenLinesTargetsEnable, t) != 0;
}

bool Lnt4MtlLine::GetReplaceEnable(TimeValue t, int kind) {
    IParamBlock2* block = GetParamBlock(0);
    return block && IsReplaceKind(kind) && block->GetInt(replaceParams[kind].enable, t) != 0;
}

float Lnt4MtlLine::GetReplaceAmount(TimeValue t, int kind) {
    IParamBlock2* block = GetParamBlock(0);
    return block && IsReplaceKind(kind) ? block->GetFloat(replaceParams[kind].amount, t) : 0.0f;
}

Color Lnt4MtlLine::GetReplaceColor(TimeValue t, int kind) {
    IParamBlock2* block = GetParamBlock(0);
    return block && IsReplaceKind(kind) ? block->GetColor(replaceParams[kind].color, t)
                                        : Color(0.0f, 0.0f, 0.0f);
}

Tab<INode*> Lnt4MtlLine::GetMaskingOffObjects() {
    return GetNodeTabParam(GetParamBlock(0), mtlline_maskingOffObjects);
}

Tab<Mtl*> Lnt4MtlLine::GetMaskingOffMtls() {
    return GetMtlTabParam(GetParamBlock(0), mtlline_maskingOffMtls);
}

Tab<INode*> Lnt4MtlLine::GetMaskHiddenLinesObjects() {
    return GetNodeTabParam(GetParamBlock(0), mtlline_maskHiddenLinesObjects);
}

Tab<Mtl*> Lnt4MtlLine::GetMaskHiddenLinesMtls() {
    return GetMtlTabParam(GetParamBlock(0), mtlline_maskHiddenLinesMtls);
}

std::span<ParamBlockDesc2* const> GetLnt4MtlLineBlockDescs() {
    return mtlLineBlockDescs;
}
