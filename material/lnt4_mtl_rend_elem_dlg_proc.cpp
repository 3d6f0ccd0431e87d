#include "material/lnt4_mtl_rend_elem_dlg_proc.h"

#include <hold.h>
#include <iparamb2.h>
#include <iparamm2.h>
#include <maxapi.h>
#include <windows.h>

#include "frame/language.h"
#include "frame/render_element_presets.h"
#include "material/lnt4_mtl_rend_elem.h"

Lnt4MtlRendElemDlgProc::Lnt4MtlRendElemDlgProc(MemIniHandler* presetList, Lnt4MtlRendElem* element)
    : PresetDlgProc(presetList), element(element) {
    if (element) element->SetDialogProc(this);
}

Lnt4MtlRendElemDlgProc::~Lnt4MtlRendElemDlgProc() {
    if (element && element->GetDialogProc() == this) element->SetDialogProc(nullptr);
}

INT_PTR Lnt4MtlRendElemDlgProc::DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg,
                                        WPARAM wParam, LPARAM lParam) {
    if (HandlePresetCommand(this, t, map, hWnd, msg, wParam, lParam)) return TRUE;
    switch (msg) {
        case WM_INITDIALOG:
            dialog = hWnd;
            this->map = map;
            UpdateEnableState();
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id != MaterialIdRadio && id != ObjectIdRadio) return FALSE;
            SelectByRadio(id);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

void Lnt4MtlRendElemDlgProc::SelectByRadio(int radioId) {
    IParamBlock2* block = Block();
    if (!block) return;
    const int wanted = radioId == ObjectIdRadio ? 1 : 0;
    if (block->GetInt(mtlelem_selectType, 0) == wanted) return;
    theHold.Begin();
    block->SetValue(mtlelem_selectType, GetCOREInterface()->GetTime(), wanted);
    theHold.Accept(ParamChangeLabel().c_str());
}

void Lnt4MtlRendElemDlgProc::SetThing(ReferenceTarget* m) {
    if (element && element->GetDialogProc() == this) element->SetDialogProc(nullptr);
    element = dynamic_cast<Lnt4MtlRendElem*>(m);
    if (element) element->SetDialogProc(this);
    UpdateEnableState();
}

IParamBlock2* Lnt4MtlRendElemDlgProc::Block() const {
    return map ? map->GetParamBlock() : nullptr;
}

void Lnt4MtlRendElemDlgProc::UpdateEnableState() {
    IParamBlock2* block = Block();
    if (!block || !dialog) return;
    const bool byMaterial = block->GetInt(mtlelem_selectType, 0) == 0;
    CheckRadioButton(dialog, MaterialIdRadio, ObjectIdRadio,
                     byMaterial ? MaterialIdRadio : ObjectIdRadio);
    for (ParamID id : {mtlelem_matID, mtlelem_exaObjidEnable, mtlelem_exaObjid})
        map->Enable(id, byMaterial);
    for (ParamID id : {mtlelem_objID, mtlelem_exaMatidEnable, mtlelem_exaMatid})
        map->Enable(id, !byMaterial);
    bool anyZoneAlpha = false;
    for (int i = 0; i < Lnt4MtlRendElem::ZoneIdCount; ++i)
        anyZoneAlpha = anyZoneAlpha || block->GetInt(mtlelem_alphaZoneID, 0, i) != 0;
    map->Enable(mtlelem_alphaZoneMapOnly, anyZoneAlpha);
    map->Enable(mtlelem_alphaStrokeOnly, anyZoneAlpha);
}

void Lnt4MtlRendElemDlgProc::LoadPreset(const wchar_t* name) {
    if (!LoadRenderElementPreset(presetList, name, Block())) return;
    UpdateEnableState();
    map->Invalidate();
}

void Lnt4MtlRendElemDlgProc::SavePreset(const wchar_t* name) {
    SaveRenderElementPreset(presetList, name, Block());
}
