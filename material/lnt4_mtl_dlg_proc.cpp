#include "material/lnt4_mtl_dlg_proc.h"
#include "frame/current_time.h"

#include <algorithm>
#include <string>

#include <custcont.h>
#include <hold.h>
#include <imtl.h>
#include <iparamb2.h>
#include <iparamm2.h>
#include <maxapi.h>
#include <notify.h>
#include <plugapi.h>
#include <windows.h>

#include "frame/blend_color.h"
#include "frame/language.h"
#include "frame/module_seams.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_mtl_grad_dlg_proc.h"
#include "material/lnt4_zone.h"
#include "material/lnt4_zone_dlg_proc.h"

namespace {

constexpr int ZoneColorSwatchId = 1003;

// One map button: "M" and the map's name as tool tip, or one space and no tool tip.
void ShowMapOnButton(HWND dialog, int id, MtlBase* map) {
    ICustButton* button = GetICustButton(GetDlgItem(dialog, id));
    if (!button) return;
    button->SetText(map ? L"M" : L" ");
    const std::wstring name = map ? std::wstring(map->GetFullName()) : std::wstring();
    button->SetTooltip(TRUE, name.c_str());
    ReleaseICustButton(button);
}

}  // namespace

INT_PTR Lnt4MtlDlgProc::DlgProc(TimeValue t, IParamMap2* /*map*/, HWND hWnd, UINT msg,
                                WPARAM wParam, LPARAM /*lParam*/) {
    switch (msg) {
        case WM_INITDIALOG:
            Initialize(t, hWnd);
            return TRUE;
        case WM_DESTROY:
            // The zone rollout was made by this rollout and closes with it.
            if (zoneMap) DestroyMParamMap2(zoneMap);
            zoneMap = nullptr;
            window = nullptr;
            return FALSE;
        case WM_COMMAND: {
            if (LOWORD(wParam) != BlendComboId) return FALSE;
            if (HIWORD(wParam) == CBN_SELCHANGE) {
                const int mode =
                    static_cast<int>(SendDlgItemMessageW(window, BlendComboId, CB_GETCURSEL, 0, 0));
                if (mode >= 0 && mode != GetHighlightBlend(0)) {
                    theHold.Begin();
                    SetHighlightBlend(mode, 0);
                    theHold.Accept(ParamChangeLabel().c_str());
                }
            }
            return TRUE;
        }
        default:
            return FALSE;
    }
}

void Lnt4MtlDlgProc::Initialize(TimeValue t, HWND hWnd) {
    window = hWnd;
    FillBlendModeCombo(GetDlgItem(window, BlendComboId));
    ShowBlendSelection();
    UpdateBasicControls(t);
    for (const auto& [id, text] :
         {std::pair{AdvancedMaterialButtonId, 10190}, std::pair{LineFunctionsButtonId, 10191}})
        if (ICustButton* button = GetICustButton(GetDlgItem(window, id))) {
            button->SetText(GetString(text));
            ReleaseICustButton(button);
        }
}

void Lnt4MtlDlgProc::SetThing(ReferenceTarget* m) {
    auto* next = dynamic_cast<Lnt4Mtl*>(m);
    const bool showedOne = mtl != nullptr;
    mtl = next;
    if (!showedOne || !mtl || !zoneMap) return;
    if (Lnt4Zone* zone = mtl->GetZone(mtl->GetCurrentZoneIndex())) ShowZoneInRollout(zone, zoneMap);
}

IParamMap2* Lnt4MtlDlgProc::BasicMap() const {
    IParamBlock2* block = mtl ? mtl->GetParamBlock(Lnt4Mtl::REF_BASIC_BLOCK) : nullptr;
    return block ? block->GetMap() : nullptr;
}

void Lnt4MtlDlgProc::UpdateBasicControls(TimeValue t) {
    IParamMap2* map = BasicMap();
    if (!window || !map) return;
    IParamBlock2* block = map->GetParamBlock();
    auto on = [&](ParamID id) { return block->GetInt(id, t) != 0 ? TRUE : FALSE; };
    map->Enable(mtl_hiMapChannel, on(mtl_hiMapChannelEnable));
    map->Enable(mtl_bumpHiDisable, on(mtl_bumpEnable));
    const BOOL animated = on(mtl_strokeAnimationEnable);
    map->Enable(mtl_strokeAnimationInterval, animated);
    map->Enable(mtl_strokeAnimationMotionOnly, animated);
    map->Enable(mtl_strokeRemoveHiddenSurfce, on(mtl_strokeOnly));
}

void Lnt4MtlDlgProc::ShowBlendSelection() {
    if (!window || !mtl) return;
    SendDlgItemMessageW(window, BlendComboId, CB_SETCURSEL,
                        static_cast<WPARAM>(GetHighlightBlend(0)), 0);
}

int Lnt4MtlDlgProc::GetHighlightBlend(TimeValue t) {
    IParamBlock2* block = mtl ? mtl->GetParamBlock(Lnt4Mtl::REF_BASIC_BLOCK) : nullptr;
    return block ? block->GetInt(mtl_hiBlend, t) : 0;
}

void Lnt4MtlDlgProc::SetHighlightBlend(int mode, TimeValue t) {
    if (IParamBlock2* block = mtl ? mtl->GetParamBlock(Lnt4Mtl::REF_BASIC_BLOCK) : nullptr)
        block->SetValue(mtl_hiBlend, t, mode);
}

void Lnt4MtlDlgProc::UpdateHighlightMapButtons() {
    if (!window || !mtl || !BasicMap()) return;
    ShowMapOnButton(window, HiLevelMapButtonId,
                    static_cast<MtlBase*>(mtl->GetReference(Lnt4Mtl::REF_HI_LEVEL_MAP)));
    ShowMapOnButton(window, HiGlossMapButtonId,
                    static_cast<MtlBase*>(mtl->GetReference(Lnt4Mtl::REF_HI_GLOSS_MAP)));
}

void Lnt4MtlDlgProc::EditZoneColor() {
    if (!window || !zoneMap || !zoneMap->GetHWnd()) return;
    if (IColorSwatch* swatch = GetIColorSwatch(GetDlgItem(zoneMap->GetHWnd(), ZoneColorSwatchId))) {
        swatch->EditThis();
        ReleaseIColorSwatch(swatch);
    }
}

Lnt4MtlDlgProc* GetBasicDlgProc(Lnt4Mtl* mtl) {
    IParamBlock2* block = mtl ? mtl->GetParamBlock(Lnt4Mtl::REF_BASIC_BLOCK) : nullptr;
    IParamMap2* map = block ? block->GetMap() : nullptr;
    return map && map->GetHWnd() ? dynamic_cast<Lnt4MtlDlgProc*>(map->GetUserDlgProc()) : nullptr;
}

ParamDlg* Lnt4Mtl::CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) {
    IAutoMParamDlg* dlg = GetLnt4MtlDesc()->CreateParamDlgs(hwMtlEdit, imp, this);
    IParamBlock2* basic = GetParamBlock(REF_BASIC_BLOCK);
    IParamMap2* basicMap = basic ? basic->GetMap() : nullptr;
    if (!dlg || !basicMap) return dlg;
    auto* proc = new Lnt4MtlDlgProc(this);  // the map deletes it
    basicMap->SetUserDlgProc(proc);
    // The dialog exists before its procedure is installed, so its opening runs here.
    proc->DlgProc(CurrentTime(), basicMap, basicMap->GetHWnd(), WM_INITDIALOG, 0, 0);
    // The Gradations rollout was made from the "grad" block with the others; its control
    // edits a zone's colour through the zone rollout this dialog holds.
    IParamBlock2* grad = GetParamBlock(REF_GRAD_BLOCK);
    if (IParamMap2* gradMap = grad ? grad->GetMap() : nullptr; gradMap && gradMap->GetHWnd()) {
        if (Lnt4MtlGradDlgProc* gradProc = InstallGradationDlgProc(this, imp, gradMap))
            gradProc->Control().SetZoneColorEditor([proc] { proc->EditZoneColor(); });
    }
    currentZone = std::clamp(currentZone, 0, std::max(GetZoneCount() - 1, 0));
    if (Lnt4Zone* zone = GetZone(currentZone)) {
        IParamMap2* zoneMap = CreateZoneParamDlg(zone, proc, hwMtlEdit, imp, dlg);
        if (zoneMap)
            SetZoneSpinnerLimits(zone, zoneMap, GetZone(currentZone - 1), GetZone(currentZone + 1));
        proc->SetZoneMap(zoneMap);
    }
    GetLnt4MtlDesc()->RestoreRolloutState();
    proc->UpdateHighlightMapButtons();
    return dlg;
}

void RefreshMaterialDialog(void* /*param*/, NotifyInfo* info) {
    auto* mtl = info ? static_cast<ReferenceTarget*>(info->callParam) : nullptr;
    if (!mtl || mtl->SuperClassID() != MATERIAL_CLASS_ID ||
        !(mtl->ClassID() == GetLnt4MtlDesc()->ClassID()))
        return;
    IParamBlock2* basic = mtl->GetParamBlock(Lnt4Mtl::REF_BASIC_BLOCK);
    if (IParamMap2* map = basic ? basic->GetMap() : nullptr) map->Invalidate();
}
