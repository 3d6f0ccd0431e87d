#include "line/lnt4_line_rend_elem_dlg_proc.h"

#include <iparamm2.h>
#include <windows.h>

#include "frame/render_element_presets.h"
#include "line/lnt4_line_rend_elem.h"

Lnt4LineRendElemDlgProc::Lnt4LineRendElemDlgProc(MemIniHandler* presetList,
                                                 Lnt4LineRendElem* element)
    : PresetDlgProc(presetList), element(element) {}

INT_PTR Lnt4LineRendElemDlgProc::DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg,
                                         WPARAM wParam, LPARAM lParam) {
    if (HandlePresetCommand(this, t, map, hWnd, msg, wParam, lParam)) return TRUE;
    if (msg == WM_INITDIALOG) {
        dialog = hWnd;
        this->map = map;
        return TRUE;
    }
    return FALSE;
}

void Lnt4LineRendElemDlgProc::SetThing(ReferenceTarget* m) {
    element = dynamic_cast<Lnt4LineRendElem*>(m);
}

IParamBlock2* Lnt4LineRendElemDlgProc::Block() const {
    return map ? map->GetParamBlock() : nullptr;
}

void Lnt4LineRendElemDlgProc::LoadPreset(const wchar_t* name) {
    LoadRenderElementPreset(presetList, name, Block());
}

void Lnt4LineRendElemDlgProc::SavePreset(const wchar_t* name) {
    SaveRenderElementPreset(presetList, name, Block());
}
