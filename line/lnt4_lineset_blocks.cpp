#include "line/lnt4_lineset_blocks.h"

#include <cwchar>

#include <hold.h>
#include <macrorec.h>

#include "frame/language.h"
#include "line/line_settings_file.h"
#include "line/lnt4_lineset.h"

namespace {

constexpr int Anim = P_ANIMATABLE;

#define LINESET_CHECK_PARAM(id, name, on, control, label)                                        \
    id, name, TYPE_BOOL, Anim, label, p_default, static_cast<int>(on), p_ui, TYPE_SINGLECHEKBOX, \
        control, p_end

#define LINESET_ANGLE_PARAM(id, name, value, edit, spinner, label)                                \
    id, name, TYPE_FLOAT, Anim, label, p_default, static_cast<float>(value), p_range, 0.0, 180.0, \
        p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, edit, spinner, 0.1f, p_end

LinesetPBAccessor linesetPBAccessor;
LineSetAccessor lineSetAccessor;

// The edge kinds a new line set leaves off in its hidden half.
constexpr ParamID HiddenOffKinds[] = {lineset_edgeOutline, lineset_edgeObject, lineset_edgeIsect,
                                      lineset_edgeSmooth,  lineset_edgeMatID,  lineset_edgeNormal,
                                      lineset_edgeWire,    lineset_edgeSel};

// clang-format off
ParamBlockDesc2 mainDesc(
    lineset_main_block, L"main", 0, nullptr, P_AUTO_CONSTRUCT, 0,
    lineset_name, L"name", TYPE_STRING, 0, 1210, p_default, L"New Lineset",
        p_ui, TYPE_EDITBOX, 1044, p_end,
    lineset_objects, L"objects", TYPE_INODE_TAB, 0, P_VARIABLE_SIZE, 1211,
        p_accessor, &linesetPBAccessor, p_end,
    lineset_mtls, L"mtls", TYPE_MTL_TAB, 0, P_VARIABLE_SIZE, 1212, p_accessor, &linesetPBAccessor,
        p_end,
    LINESET_CHECK_PARAM(lineset_enable, L"enable", true, 1002, 1213),
    LINESET_CHECK_PARAM(lineset_weldEdgesBetweenObjects, L"weldEdgesBetweenObjects", false, 1003,
        1214),
    LINESET_CHECK_PARAM(lineset_maskHiddenLinesOfOtherLinesets, L"maskHiddenLinesOfOtherLinesets",
        false, 1064, 1215),
    lineset_load, L"load", TYPE_FILENAME, 0, 1217, p_ui, TYPE_FILEOPENBUTTON, 1151,
        p_file_types, 11295, p_caption, 11296, p_accessor, &lineSetAccessor, p_end,
    lineset_save, L"save", TYPE_FILENAME, 0, 1218, p_ui, TYPE_FILESAVEBUTTON, 1045,
        p_file_types, 11295, p_caption, 11297, p_accessor, &lineSetAccessor, p_end,
    lineset_ID, L"ID", TYPE_INT, 0, 1216, p_default, 1, p_range, 1, 8,
        p_ui, TYPE_SPINNER, EDITTYPE_INT, 1059, 1060, 1.0f, p_end,
    p_end);
// clang-format on

// clang-format off
ParamBlockDesc2 dampRollDesc(
    lineset_dampRoll_block, L"dampRoll", 0, nullptr, P_AUTO_CONSTRUCT, 1,
    p_end);
// clang-format on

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
        declaredNames.push_back(def->int_name);
        suffixedNames.push_back(std::wstring(def->int_name) + suffix);
    }
    // Names are handed out only once the list is complete: its texts no longer move.
    for (int i = 0; i < count; ++i)
        desc->GetParamDefByIndex(i)->int_name = suffixedNames[static_cast<std::size_t>(i)].c_str();
}

ParamNameSuffix::~ParamNameSuffix() {
    if (!desc) return;
    for (std::size_t i = 0; i < declaredNames.size(); ++i)
        if (ParamDef* def = desc->GetParamDefByIndex(static_cast<int>(i)))
            def->int_name = declaredNames[i];
}

LinesetEdgeBaseParamBlockDesc2::LinesetEdgeBaseParamBlockDesc2(BlockID id,
                                                               const wchar_t* internalName)
    // clang-format off
    : ParamBlockDesc2(
        id, internalName, 0, nullptr, P_AUTO_CONSTRUCT, id,
        LINESET_CHECK_PARAM(lineset_edgeOutline, L"edgeOutline", true, 1053, 1220),
        LINESET_CHECK_PARAM(lineset_openEdgeOutline, L"openEdgeOutline", true, 1045, 1239),
        LINESET_CHECK_PARAM(lineset_groupOutline, L"groupOutline", false, 1060, 1241),
        LINESET_CHECK_PARAM(lineset_edgeObject, L"edgeObject", true, 1048, 1221),
        LINESET_CHECK_PARAM(lineset_openEdgeObject, L"openEdgeObject", true, 1046, 1240),
        LINESET_CHECK_PARAM(lineset_edgeIsect, L"edgeIsect", true, 1052, 1222),
        LINESET_CHECK_PARAM(lineset_edgeSelfIsect, L"edgeSelfIsect", true, 1044, 1238),
        LINESET_CHECK_PARAM(lineset_edgeSmooth, L"edgeSmooth", true, 1049, 1223),
        LINESET_CHECK_PARAM(lineset_edgeMatID, L"edgeMatID", true, 1051, 1224),
        LINESET_CHECK_PARAM(lineset_edgeNormal, L"edgeNormal", false, 1050, 1225),
        LINESET_ANGLE_PARAM(lineset_edgeNormalMax, L"edgeNormalMax", 180.0f, 1054, 1055, 1226),
        LINESET_ANGLE_PARAM(lineset_edgeNormalMin, L"edgeNormalMin", 45.0f, 1056, 1057, 1227),
        LINESET_CHECK_PARAM(lineset_edgeWire, L"edgeWire", false, 1058, 1228),
        LINESET_CHECK_PARAM(lineset_edgeSel, L"edgeSel", true, 1059, 1236),
        LINESET_CHECK_PARAM(lineset_specificOutlineEnable, L"specificOutlineEnable", false, 1124,
            1229),
        LINESET_CHECK_PARAM(lineset_specificObjectEnable, L"specificObjectEnable", false, 1119,
            1230),
        LINESET_CHECK_PARAM(lineset_specificIsectEnable, L"specificIsectEnable", false, 1123, 1231),
        LINESET_CHECK_PARAM(lineset_specificSmoothEnable, L"specificSmoothEnable", false, 1122,
            1232),
        LINESET_CHECK_PARAM(lineset_specificMatIDEnable, L"specificMatIDEnable", false, 1121, 1233),
        LINESET_CHECK_PARAM(lineset_specificNormalEnable, L"specificNormalEnable", false, 1120,
            1234),
        LINESET_CHECK_PARAM(lineset_specificWireEnable, L"specificWireEnable", false, 1125, 1235),
        LINESET_CHECK_PARAM(lineset_specificSelEnable, L"specificSelEnable", false, 1126, 1237),
        p_end) {}
// clang-format on

LinesetEdgeVisibleParamBlockDesc2::LinesetEdgeVisibleParamBlockDesc2(const wchar_t* internalName,
                                                                     BlockID id,
                                                                     const wchar_t* suffix)
    : LinesetEdgeBaseParamBlockDesc2(id, internalName), rename(this, suffix) {}

LinesetEdgeHiddenParamBlockDesc2::LinesetEdgeHiddenParamBlockDesc2(const wchar_t* internalName,
                                                                   BlockID id,
                                                                   const wchar_t* suffix)
    : LinesetEdgeBaseParamBlockDesc2(id, internalName), rename(this, suffix) {
    for (ParamID kind : HiddenOffKinds)
        if (const ParamDef* def = GetParamDef(kind); def && def->type == TYPE_BOOL)
            ParamOption(kind, p_default, 0, p_end);
}

LinesetDampBaseParamBlockDesc2::LinesetDampBaseParamBlockDesc2(const wchar_t* internalName,
                                                               BlockID id, const wchar_t* suffix)
    // clang-format off
    : ParamBlockDesc2(
        id, internalName, 0, nullptr, P_AUTO_CONSTRUCT, id,
        LINESET_CHECK_PARAM(lineset_sizeReductionEnable, L"sizeReductionEnable", false, 1064, 1242),
        LINESET_CHECK_PARAM(lineset_alphaReductionEnable, L"alphaReductionEnable", false, 1065,
            1247),
        p_end),
      // clang-format on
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
    if (!lineset || !v.s || !*v.s) return;
    // The text is lent for the call; loading changes the blocks, so keep a copy.
    const std::wstring path = v.s;
    if (id == lineset_load) {
        theHold.Begin();
        macroRecorder->Disable();
        try {
            LoadLineSettingsFile(lineset, path.c_str());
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
        SaveLineSettingsFile(lineset, path.c_str());
    }
}

std::span<ParamBlockDesc2* const> GetLinesetBlockDescs() {
    return linesetBlockDescs;
}
