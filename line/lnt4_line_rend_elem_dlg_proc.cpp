#include "line/lnt4_line_rend_elem_dlg_proc.h"

#include "frame/language.h"
#include "frame/mem_ini_handler.h"
#include "frame/param_ini.h"
#include "host/pb2/param_map2.h"
#include "host/ref/hold.h"
#include "host/win/win_api.h"
#include "line/lnt4_line_rend_elem.h"
#include "frame/render_element_preset_filter.h"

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
    IParamBlock2* block = Block();
    if (!block || !presetList) return;
    theHold.Begin();
    LoadParamBlockFromIni(*presetList, name, block, IsPresetParamOfRenderElement);
    theHold.Accept(ParamChangeLabel());
}

void Lnt4LineRendElemDlgProc::SavePreset(const wchar_t* name) {
    IParamBlock2* block = Block();
    if (!block || !presetList) return;
    SaveParamBlockToIni(*presetList, name, block, IsPresetParamOfRenderElement);
}
