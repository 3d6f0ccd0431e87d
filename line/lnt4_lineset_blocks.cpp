#include "line/lnt4_lineset_blocks.h"

#include <cwchar>

#include "frame/language.h"
#include "host/core/macro_recorder.h"
#include "host/ref/hold.h"
#include "line/line_settings_file.h"
#include "line/lnt4_lineset.h"

namespace {

constexpr int Anim = P_ANIMATABLE;

ParamDef CheckBoxParam(ParamID id, const wchar_t* name, bool on, int control, int label) {
    return {.id = id,
            .internalName = name,
            .type = TYPE_BOOL,
            .flags = Anim,
            .defaultValue = on,
            .ui = {.control = ParamControl::CheckBox, .ids = {control}},
            .labelId = label};
}

ParamDef AngleParam(ParamID id, const wchar_t* name, float value, int edit, int spinner,
                    int label) {
    return {.id = id,
            .internalName = name,
            .type = TYPE_FLOAT,
            .flags = Anim,
            .defaultValue = value,
            .range = {0.0, 180.0},
            .ui = {.control = ParamControl::FloatSpinner, .ids = {edit, spinner}, .scale = 0.1f},
            .labelId = label};
}

LinesetPBAccessor linesetPBAccessor;
LineSetAccessor lineSetAccessor;

// The edge kinds a new line set leaves off in its hidden half.
constexpr ParamID HiddenOffKinds[] = {lineset_edgeOutline, lineset_edgeObject, lineset_edgeIsect,
                                      lineset_edgeSmooth,  lineset_edgeMatID,  lineset_edgeNormal,
                                      lineset_edgeWire,    lineset_edgeSel};

ParamBlockDesc2 mainDesc(
    {.id = lineset_main_block, .internalName = L"main", .flags = P_AUTO_CONSTRUCT, .refNo = 0},
    {
        {.id = lineset_name,
         .internalName = L"name",
         .type = TYPE_STRING,
         .defaultValue = L"New Lineset",
         .ui = {.control = ParamControl::EditBox, .ids = {1044}},
         .labelId = 1210},
        {.id = lineset_objects,
         .internalName = L"objects",
         .type = TYPE_INODE_TAB,
         .flags = P_VARIABLE_SIZE,
         .labelId = 1211,
         .accessor = &linesetPBAccessor},
        {.id = lineset_mtls,
         .internalName = L"mtls",
         .type = TYPE_MTL_TAB,
         .flags = P_VARIABLE_SIZE,
         .labelId = 1212,
         .accessor = &linesetPBAccessor},
        CheckBoxParam(lineset_enable, L"enable", true, 1002, 1213),
        CheckBoxParam(lineset_weldEdgesBetweenObjects, L"weldEdgesBetweenObjects", false, 1003,
                      1214),
        CheckBoxParam(lineset_maskHiddenLinesOfOtherLinesets, L"maskHiddenLinesOfOtherLinesets",
                      false, 1064, 1215),
        {.id = lineset_load,
         .internalName = L"load",
         .type = TYPE_FILENAME,
         .ui = {.control = ParamControl::FileOpenButton,
                .ids = {1151},
                .fileTypesId = 11295,
                .captionId = 11296},
         .labelId = 1217,
         .accessor = &lineSetAccessor},
        {.id = lineset_save,
         .internalName = L"save",
         .type = TYPE_FILENAME,
         .ui = {.control = ParamControl::FileSaveButton,
                .ids = {1045},
                .fileTypesId = 11295,
                .captionId = 11297},
         .labelId = 1218,
         .accessor = &lineSetAccessor},
        {.id = lineset_ID,
         .internalName = L"ID",
         .type = TYPE_INT,
         .defaultValue = 1,
         .range = {1, 8},
         .ui = {.control = ParamControl::IntSpinner, .ids = {1059, 1060}, .scale = 1.0f},
         .labelId = 1216},
    });

ParamBlockDesc2 dampRollDesc({.id = lineset_dampRoll_block,
                              .internalName = L"dampRoll",
                              .flags = P_AUTO_CONSTRUCT,
                              .refNo = 1});

LinesetEdgeVisibleParamBlockDesc2 edgeVisibleDesc(L"edgeVisible", lineset_edgeVisible_block,
                                                  L"Visible");
LinesetEdgeHiddenParamBlockDesc2 edgeHiddenDesc(L"edgeHidden", lineset_edgeHidden_block, L"Hidden");
LinesetDampBaseParamBlockDesc2 dampVisibleDesc(L"dampVisible", lineset_dampVisible_block,
                                               L"Visible");
LinesetDampBaseParamBlockDesc2 dampHiddenDesc(L"dampHidden", lineset_dampHidden_block, L"Hidden");

ParamBlockDesc2* const linesetBlockDescs[] = {&mainDesc,       &dampRollDesc,    &edgeVisibleDesc,
                                              &edgeHiddenDesc, &dampVisibleDesc, &dampHiddenDesc};

Lnt4Lineset* AsLineset(ReferenceMaker* owner) {
    return dynamic_cast<Lnt4Lineset*>(owner);
}

void RefreshListsFor(ReferenceMaker* owner, ParamID id) {
    Lnt4Lineset* lineset = AsLineset(owner);
    if (!lineset) return;
    if (id == lineset_objects) lineset->RefreshOwnerObjectLists();
    if (id == lineset_mtls) lineset->RefreshOwnerMaterialLists();
}

}  // namespace

ParamNameSuffix::ParamNameSuffix(ParamBlockDesc2* desc, const wchar_t* suffix) {
    if (!desc || !suffix) return;
    this->desc = desc;
    const int count = desc->Count();
    declaredNames.reserve(static_cast<std::size_t>(count));
    suffixedNames.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ParamDef* def = desc->GetParamDefByIndex(i);
        declaredNames.push_back(def->internalName);
        suffixedNames.push_back(std::wstring(def->internalName) + suffix);
    }
    // Names are handed out only once the list is complete: its texts no longer move.
    for (int i = 0; i < count; ++i)
        desc->GetParamDefByIndex(i)->internalName =
            suffixedNames[static_cast<std::size_t>(i)].c_str();
}

ParamNameSuffix::~ParamNameSuffix() {
    if (!desc) return;
    for (std::size_t i = 0; i < declaredNames.size(); ++i)
        if (ParamDef* def = desc->GetParamDefByIndex(static_cast<int>(i)))
            def->internalName = declaredNames[i];
}

LinesetEdgeBaseParamBlockDesc2::LinesetEdgeBaseParamBlockDesc2(BlockID id,
                                                               const wchar_t* internalName)
    : ParamBlockDesc2(
          {.id = id, .internalName = internalName, .flags = P_AUTO_CONSTRUCT, .refNo = id},
          {
              CheckBoxParam(lineset_edgeOutline, L"edgeOutline", true, 1053, 1220),
              CheckBoxParam(lineset_openEdgeOutline, L"openEdgeOutline", true, 1045, 1239),
              CheckBoxParam(lineset_groupOutline, L"groupOutline", false, 1060, 1241),
              CheckBoxParam(lineset_edgeObject, L"edgeObject", true, 1048, 1221),
              CheckBoxParam(lineset_openEdgeObject, L"openEdgeObject", true, 1046, 1240),
              CheckBoxParam(lineset_edgeIsect, L"edgeIsect", true, 1052, 1222),
              CheckBoxParam(lineset_edgeSelfIsect, L"edgeSelfIsect", true, 1044, 1238),
              CheckBoxParam(lineset_edgeSmooth, L"edgeSmooth", true, 1049, 1223),
              CheckBoxParam(lineset_edgeMatID, L"edgeMatID", true, 1051, 1224),
              CheckBoxParam(lineset_edgeNormal, L"edgeNormal", false, 1050, 1225),
              AngleParam(lineset_edgeNormalMax, L"edgeNormalMax", 180.0f, 1054, 1055, 1226),
              AngleParam(lineset_edgeNormalMin, L"edgeNormalMin", 45.0f, 1056, 1057, 1227),
              CheckBoxParam(lineset_edgeWire, L"edgeWire", false, 1058, 1228),
              CheckBoxParam(lineset_edgeSel, L"edgeSel", true, 1059, 1236),
              CheckBoxParam(lineset_specificOutlineEnable, L"specificOutlineEnable", false, 1124,
                            1229),
              CheckBoxParam(lineset_specificObjectEnable, L"specificObjectEnable", false, 1119,
                            1230),
              CheckBoxParam(lineset_specificIsectEnable, L"specificIsectEnable", false, 1123, 1231),
              CheckBoxParam(lineset_specificSmoothEnable, L"specificSmoothEnable", false, 1122,
                            1232),
              CheckBoxParam(lineset_specificMatIDEnable, L"specificMatIDEnable", false, 1121, 1233),
              CheckBoxParam(lineset_specificNormalEnable, L"specificNormalEnable", false, 1120,
                            1234),
              CheckBoxParam(lineset_specificWireEnable, L"specificWireEnable", false, 1125, 1235),
              CheckBoxParam(lineset_specificSelEnable, L"specificSelEnable", false, 1126, 1237),
          }) {}

LinesetEdgeVisibleParamBlockDesc2::LinesetEdgeVisibleParamBlockDesc2(const wchar_t* internalName,
                                                                     BlockID id,
                                                                     const wchar_t* suffix)
    : LinesetEdgeBaseParamBlockDesc2(id, internalName), rename(this, suffix) {}

LinesetEdgeHiddenParamBlockDesc2::LinesetEdgeHiddenParamBlockDesc2(const wchar_t* internalName,
                                                                   BlockID id,
                                                                   const wchar_t* suffix)
    : LinesetEdgeBaseParamBlockDesc2(id, internalName), rename(this, suffix) {
    for (ParamID kind : HiddenOffKinds)
        if (GetParameterType(kind) == TYPE_BOOL) SetDefault(kind, 0);
}

LinesetDampBaseParamBlockDesc2::LinesetDampBaseParamBlockDesc2(const wchar_t* internalName,
                                                               BlockID id, const wchar_t* suffix)
    : ParamBlockDesc2(
          {.id = id, .internalName = internalName, .flags = P_AUTO_CONSTRUCT, .refNo = id},
          {
              CheckBoxParam(lineset_sizeReductionEnable, L"sizeReductionEnable", false, 1064, 1242),
              CheckBoxParam(lineset_alphaReductionEnable, L"alphaReductionEnable", false, 1065,
                            1247),
          }),
      rename(this, suffix) {}

void LinesetPBAccessor::Set(PB2Value& /*v*/, ReferenceMaker* owner, ParamID id, int /*tabIndex*/,
                            TimeValue /*t*/) {
    RefreshListsFor(owner, id);
}

void LinesetPBAccessor::TabChanged(tab_changes /*change*/, Tab<PB2Value>* /*tab*/,
                                   ReferenceMaker* owner, ParamID id, int /*tabIndex*/,
                                   int /*count*/) {
    RefreshListsFor(owner, id);
}

void LineSetAccessor::Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int /*tabIndex*/,
                          TimeValue /*t*/) {
    Lnt4Lineset* lineset = AsLineset(owner);
    if (!lineset || v.s.empty()) return;
    if (id == lineset_load) {
        theHold.Begin();
        macroRecorder->Disable();
        try {
            LoadLineSettingsFile(lineset, v.s.c_str());
        } catch (...) {
            // What was loaded so far goes back, and the recorder and the hold are as before.
            macroRecorder->Enable();
            theHold.Cancel();
            throw;
        }
        macroRecorder->Enable();
        const wchar_t* label = GetString(ParamChangeStringId);
        theHold.Accept(label ? label : L"");
    } else if (id == lineset_save) {
        SaveLineSettingsFile(lineset, v.s.c_str());
    }
}

std::span<ParamBlockDesc2* const> GetLinesetBlockDescs() {
    return linesetBlockDescs;
}
