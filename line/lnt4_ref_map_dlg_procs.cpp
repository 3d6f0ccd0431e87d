#include "line/lnt4_ref_map_dlg_procs.h"

#include <hold.h>
#include <iparamb2.h>
#include <maxapi.h>
#include <windows.h>

#include "frame/blend_color.h"
#include "frame/language.h"
#include "line/lnt4_ref_map.h"

namespace {

IParamBlock2* RefMapBlock(Lnt4RefMap* map, int ref) {
    return map ? map->GetParamBlock(ref) : nullptr;
}

}  // namespace

INT_PTR Lnt4RefMapBasicDlgProc::DlgProc(TimeValue /*t*/, IParamMap2* /*paramMap*/, HWND hWnd,
                                        UINT msg, WPARAM wParam, LPARAM /*lParam*/) {
    dialog = hWnd;
    switch (msg) {
        case WM_INITDIALOG:
            FillBlendModeCombo(GetDlgItem(hWnd, Lnt4RefMap::BlendComboId));
            SelectBlendType();
            return TRUE;
        case WM_COMMAND: {
            if (LOWORD(wParam) != Lnt4RefMap::BlendComboId || HIWORD(wParam) != CBN_SELCHANGE)
                return FALSE;
            IParamBlock2* block = RefMapBlock(map, Lnt4RefMap::BasicBlockRef);
            if (!block) return TRUE;
            const auto selected = static_cast<int>(
                SendMessageW(GetDlgItem(hWnd, Lnt4RefMap::BlendComboId), CB_GETCURSEL, 0, 0));
            if (selected == CB_ERR || selected == block->GetInt(refmap_blendType, 0)) return TRUE;
            theHold.Begin();
            block->SetValue(refmap_blendType, 0, selected);
            theHold.Accept(ParamChangeLabel().c_str());
            return TRUE;
        }
        default:
            return FALSE;
    }
}

void Lnt4RefMapBasicDlgProc::SetThing(ReferenceTarget* m) {
    map = AsRefMap(m);
    SelectBlendType();
}

void Lnt4RefMapBasicDlgProc::SelectBlendType() {
    IParamBlock2* block = RefMapBlock(map, Lnt4RefMap::BasicBlockRef);
    if (!block || !dialog) return;
    SendMessageW(GetDlgItem(dialog, Lnt4RefMap::BlendComboId), CB_SETCURSEL,
                 static_cast<WPARAM>(block->GetInt(refmap_blendType, 0)), 0);
}

void Lnt4RefMapColorModDlgProc::SetThing(ReferenceTarget* m) {
    map = AsRefMap(m);
    Update(GetCOREInterface()->GetTime());
}

ReferenceTarget* Lnt4RefMapColorModDlgProc::EditedObject() const {
    return map;
}

Color Lnt4RefMapColorModDlgProc::GetBaseColor(TimeValue t) {
    IParamBlock2* basic = RefMapBlock(map, Lnt4RefMap::BasicBlockRef);
    return basic ? basic->GetColor(refmap_replaceColor, t) : Color(0.0f, 0.0f, 0.0f);
}

std::array<float, 3> Lnt4RefMapColorModDlgProc::GetRangeAmounts(TimeValue t) {
    IParamBlock2* block = GetColorRangeBlock();
    if (!block) return {};
    return {block->GetFloat(refmap_colorRangeR, t) * 0.01f,
            block->GetFloat(refmap_colorRangeG, t) * 0.01f,
            block->GetFloat(refmap_colorRangeB, t) * 0.01f};
}

int Lnt4RefMapColorModDlgProc::GetRangeType(TimeValue t) {
    IParamBlock2* block = GetColorRangeBlock();
    return block ? block->GetInt(refmap_colorRangeType, t) : 0;
}

void Lnt4RefMapColorModDlgProc::SetRangeType(int type, TimeValue t) {
    if (IParamBlock2* block = GetColorRangeBlock()) block->SetValue(refmap_colorRangeType, t, type);
}

IParamBlock2* Lnt4RefMapColorModDlgProc::GetColorRangeBlock() {
    return map ? map->GetParamBlockByID(refmap_color_mod_block) : nullptr;
}

const wchar_t* Lnt4RefMapColorModDlgProc::GetIniSection() {
    return RefMapColorRangeSection;
}

IniHandler* Lnt4RefMapColorModDlgProc::GetIniHandler() {
    return GetRefMapIniHandler();
}
