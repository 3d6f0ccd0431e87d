#include "modifiers/lnt4_normcpy_mod_dlg_proc.h"

#include <iparamb2.h>
#include <windows.h>

#include "modifiers/lnt4_normcpy_mod.h"

Lnt4NormcpyModDlgProc& GetNormcpyModDlgProc() {
    static Lnt4NormcpyModDlgProc proc;
    return proc;
}

INT_PTR Lnt4NormcpyModDlgProc::DlgProc(TimeValue t, IParamMap2* /*map*/, HWND hWnd, UINT msg,
                                       WPARAM /*wParam*/, LPARAM /*lParam*/) {
    switch (msg) {
        case WM_INITDIALOG:
            dialog = hWnd;
            UpdateEnables(t);
            return TRUE;
        case WM_DESTROY:
            if (hWnd == dialog) dialog = nullptr;
            return FALSE;
        default:
            return FALSE;
    }
}

void Lnt4NormcpyModDlgProc::SetThing(ReferenceTarget* m) {
    mod = dynamic_cast<Lnt4NormcpyMod*>(m);
}

void Lnt4NormcpyModDlgProc::UpdateEnables(TimeValue t) {
    IParamBlock2* block = mod ? mod->GetParamBlock(0) : nullptr;
    IParamMap2* map = block ? block->GetMap() : nullptr;
    if (!dialog || !map) return;
    const bool geom = block->GetInt(normcpy_geomEnable, t) != 0;
    const bool mapch = block->GetInt(normcpy_mapchEnable, t) != 0;
    const bool dispGeom = block->GetInt(normcpy_dispGeomEnable, t) != 0;
    const bool dispMapch = block->GetInt(normcpy_dispMapchEnable, t) != 0;
    map->Enable(normcpy_geomBlend, geom);
    map->Enable(normcpy_dispGeomEnable, geom);
    map->Enable(normcpy_mapchBlend, mapch);
    map->Enable(normcpy_mapchChannel, mapch);
    map->Enable(normcpy_dispMapchEnable, mapch);
    map->Enable(normcpy_dispLength, (dispGeom && geom) || (dispMapch && mapch));
}

void Lnt4NormcpyModDlgProc::SetStatusText(const std::wstring& text) {
    if (dialog) SetWindowTextW(GetDlgItem(dialog, StatusTextId), text.c_str());
}
