#include "line/lnt4_line_rend_elem.h"

#include <iterator>

#include "engine/edge_kind.h"
#include "frame/folders.h"
#include "frame/language.h"
#include "frame/mem_ini_handler.h"
#include "frame/module_seams.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"
#include "host/render/pb_bitmap.h"
#include "line/line_effect_raster_for_bitmap.h"
#include "line/line_filter_params.h"
#include "line/lnt4_line_rend_elem_dlg_proc.h"
#include "line/stored_names.h"

namespace {

constexpr int LineElementNameId = 17000;
ParamBlockDesc2 lineElementBlockDesc0(
    {.id = 0,
     .internalName = L"Lintra4 Line render element parameters",
     .flags = P_AUTO_CONSTRUCT | P_AUTO_UI,
     .refNo = Lnt4RendElemBase::BlockRef,
     .dialogId = 9122,
     .titleId = 17001},
    {
        RendElemCommonParam(rendelem_enabled),
        RendElemCommonParam(rendelem_filterOn),
        RendElemCommonParam(rendelem_elementName),
        RendElemCommonParam(rendelem_bitmap),
        {.id = lineelem_lineBackgroundColorEnable,
         .internalName = L"lineBackgroundColorEnable",
         .type = TYPE_BOOL,
         .defaultValue = false,
         .ui = {.control = ParamControl::CheckBox, .ids = {1140}},
         .labelId = 7010},
        {.id = lineelem_lineBackgroundColor,
         .internalName = L"lineBackgroundColor",
         .type = TYPE_RGBA,
         .defaultValue = Color(1.0f, 1.0f, 1.0f),
         .ui = {.control = ParamControl::ColorSwatch, .ids = {1176}},
         .labelId = 7011},
        LineFilterSwitch(lineelem_visibleLineEnable, L"visibleLineEnable", 1138, 7012),
        LineFilterSwitch(lineelem_hiddenLineEnable, L"hiddenLineEnable", 1139, 7013),
        LineFilterSwitch(lineelem_outlineEnable, L"outlineEnable", 1142, 7015),
        LineFilterSwitch(lineelem_objectEnable, L"objectEnable", 1143, 7016),
        LineFilterSwitch(lineelem_isectEnable, L"isectEnable", 1144, 7017),
        LineFilterSwitch(lineelem_smoothEnable, L"smoothEnable", 1145, 7018),
        LineFilterSwitch(lineelem_matidEnable, L"matidEnable", 1146, 7019),
        LineFilterSwitch(lineelem_selEnable, L"selEnable", 1148, 7022),
        LineFilterSwitch(lineelem_normalEnable, L"normalEnable", 1147, 7020),
        LineFilterSwitch(lineelem_wireEnable, L"wireEnable", 1149, 7023),
        LineSetIdSwitches(lineelem_linesetID, 7021),
    });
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
    PBBitmap* bitmap = element.GetPBBitmap();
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
