#include "line/lnt4_line_rend_elem.h"

#include <iterator>

#include <iparamb2.h>
#include <plugapi.h>

#include "engine/edge_kind.h"
#include "frame/folders.h"
#include "frame/language.h"
#include "frame/mem_ini_handler.h"
#include "frame/module_seams.h"
#include "line/line_effect_raster_for_bitmap.h"
#include "line/line_filter_params.h"
#include "line/lnt4_line_rend_elem_dlg_proc.h"
#include "line/stored_names.h"

namespace {

constexpr int LineElementNameId = 17000;
// clang-format off
ParamBlockDesc2 lineElementBlockDesc0(
    0, L"Lintra4 Line render element parameters", 0, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI,
        Lnt4RendElemBase::BlockRef,
    9122, 17001, 0, 0, nullptr,
    LNT4_RENDELEM_COMMON_PARAMS,
    lineelem_lineBackgroundColorEnable, L"lineBackgroundColorEnable", TYPE_BOOL, 0, 7010,
        p_default, false, p_ui, TYPE_SINGLECHEKBOX, 1140, p_end,
    lineelem_lineBackgroundColor, L"lineBackgroundColor", TYPE_RGBA, 0, 7011,
        p_default, Color(1.0f, 1.0f, 1.0f), p_ui, TYPE_COLORSWATCH, 1176, p_end,
    LNT4_LINE_FILTER_SWITCH(lineelem_visibleLineEnable, L"visibleLineEnable", 1138, 7012),
    LNT4_LINE_FILTER_SWITCH(lineelem_hiddenLineEnable, L"hiddenLineEnable", 1139, 7013),
    LNT4_LINE_FILTER_SWITCH(lineelem_outlineEnable, L"outlineEnable", 1142, 7015),
    LNT4_LINE_FILTER_SWITCH(lineelem_objectEnable, L"objectEnable", 1143, 7016),
    LNT4_LINE_FILTER_SWITCH(lineelem_isectEnable, L"isectEnable", 1144, 7017),
    LNT4_LINE_FILTER_SWITCH(lineelem_smoothEnable, L"smoothEnable", 1145, 7018),
    LNT4_LINE_FILTER_SWITCH(lineelem_matidEnable, L"matidEnable", 1146, 7019),
    LNT4_LINE_FILTER_SWITCH(lineelem_selEnable, L"selEnable", 1148, 7022),
    LNT4_LINE_FILTER_SWITCH(lineelem_normalEnable, L"normalEnable", 1147, 7020),
    LNT4_LINE_FILTER_SWITCH(lineelem_wireEnable, L"wireEnable", 1149, 7023),
    LNT4_LINESET_ID_SWITCHES(lineelem_linesetID, 7021),
    p_end);
// clang-format on
ParamBlockDesc2* const lineElementBlockDescs[] = {&lineElementBlockDesc0};

// The switch of each edge kind in kind order; kinds 8 and 9 have none and always pass.
constexpr int ElemKindSwitches[Lnt4Lib::EdgeKindCount] = {lineelem_outlineEnable,
                                                          lineelem_objectEnable,
                                                          lineelem_isectEnable,
                                                          lineelem_smoothEnable,
                                                          lineelem_matidEnable,
                                                          lineelem_normalEnable,
                                                          lineelem_wireEnable,
                                                          lineelem_selEnable,
                                                          -1,
                                                          -1};

MemIniHandler lineElementPresets;

}  // namespace

CDescLnt4LineRendElem::CDescLnt4LineRendElem()
    : Lnt4ClassDesc({.internalName = L"Lintra4_LineRenderElement",
                     .classId = Class_ID(0x5fe949af, 0x20671f95),
                     .superClassId = RENDER_ELEMENT_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = LineElementNameId}) {}

void* CDescLnt4LineRendElem::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4LineRendElem>();
}

Lnt4LineRendElem::Lnt4LineRendElem()
    : Lnt4RendElemBase(*GetLnt4LineRendElemDesc(), GetString(LineElementNameId)) {}

const MCHAR* Lnt4LineRendElem::GetName() {
    const MCHAR* name = GetString(LineElementNameId);
    return name ? name : L"";
}

ReferenceTarget* Lnt4LineRendElem::Clone(RemapDir& remap) {
    return FinishClone(new Lnt4LineRendElem(), remap);  // the remap's caller takes ownership
}

EffectParamDlg* Lnt4LineRendElem::CreateParamDialog(IRendParams* ip) {
    return CreateRollout(
        ip, [this] { return new Lnt4LineRendElemDlgProc(&GetLineElementPresetList(), this); });
}

Lnt4Lib::ColorFloat Lnt4LineRendElem::GetBackgroundColor(TimeValue t) {
    IParamBlock2* block = GetParamBlock(BlockRef);
    if (!block || block->GetInt(lineelem_lineBackgroundColorEnable, t) == 0) return {};
    const Color color = block->GetColor(lineelem_lineBackgroundColor, t);
    return {color.r, color.g, color.b, 0.0f};
}

void BuildLineElementFilter(Lnt4LineRendElem& element, TimeValue t,
                            Lnt4Lib::RenderElementOutput& output) {
    PBBitmap* bitmap = nullptr;
    element.GetPBBitmap(bitmap);
    output.raster = bitmap && bitmap->bm ? ConvertToLineEffectRaster(bitmap->bm) : nullptr;
    IParamBlock2* block = element.GetParamBlock(Lnt4RendElemBase::BlockRef);
    if (!block) return;
    auto off = [&](int id, int entry = 0) { return block->GetInt(id, t, entry) == 0; };
    output.skipVisible = off(lineelem_visibleLineEnable);
    output.skipHidden = off(lineelem_hiddenLineEnable);
    output.excludedEdgeKinds.reserve(output.excludedEdgeKinds.size() + std::size(ElemKindSwitches));
    for (std::size_t kind = 0; kind < std::size(ElemKindSwitches); ++kind)
        if (ElemKindSwitches[kind] >= 0 && off(ElemKindSwitches[kind]))
            output.excludedEdgeKinds.push_back(static_cast<std::int32_t>(kind));
    output.excludedLineSetIds.reserve(output.excludedLineSetIds.size() + LineSetIdCount);
    for (int entry = 0; entry < LineSetIdCount; ++entry)
        if (off(lineelem_linesetID, entry)) output.excludedLineSetIds.push_back(entry + 1);
}

MemIniHandler& GetLineElementPresetList() {
    return lineElementPresets;
}

void LoadLineElementPresets() {
    lineElementPresets = ReadMemIniFile(GetPresetsDir(), LineElementPresetFile);
}

std::span<ParamBlockDesc2* const> GetLnt4LineRendElemBlockDescs() {
    return lineElementBlockDescs;
}
