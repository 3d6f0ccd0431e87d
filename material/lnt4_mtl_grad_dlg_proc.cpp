/*
 * Runs the toon material's Gradations rollout. A PresetDlgProc binds a GradCtrl to the dialog's
 * item and re-syncs it whenever the dialog opens, another material takes over, the zones change or
 * the time slider moves. It also answers the preset, Copy, Paste and Make Default commands. Copy
 * stores each zone's position range and ID in a clipboard shared across the module. Paste writes
 * those back onto exactly as many zones as were copied, using a modal dialog to ask which zones to
 * keep or where to add new ones when the counts differ, and swaps the material's zones in one undo
 * step.
 */
#include "material/lnt4_mtl_grad_dlg_proc.h"

#include <cwchar>
#include <string>
#include <vector>

#include <hold.h>
#include <iparamb2.h>
#include <maxapi.h>
#include <windows.h>
#include <winutil.h>

#include "frame/language.h"
#include "frame/mem_ini_handler.h"
#include "frame/module_entry.h"
#include "frame/module_seams.h"
#include "frame/save_failure.h"
#include "material/gradation_files.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_zone.h"

namespace {

// Dialog and control IDs of the modal question that Paste asks when the zone counts differ.
constexpr int ZoneCountDialogId = 9133;
constexpr int ZoneCountTextId = 1006;
constexpr int FirstOptionId = 1042;
constexpr int SecondOptionId = 1043;

struct ZonePosition {
    float posMin = 0.0f;
    float posMax = 0.0f;
    int id = 1;
};

// Shared by every Gradations rollout while the module is loaded.
std::vector<ZonePosition> zoneClipboard;
// The last radio answer, remembered so the next question opens with the same option checked.
int lastZoneCountChoice = 0;

struct ZoneCountDlgParams {
    std::wstring title;
    std::wstring option1;
    std::wstring option2;
    int oldCount = 0;
    int newCount = 0;
};

// The lParam of WM_INITDIALOG carries the ZoneCountDlgParams that AskZoneCount passes. OK ends the
// dialog with 0 or 1 for the checked radio. Cancel ends it with -1.
INT_PTR CALLBACK ZoneCountDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const auto* params = reinterpret_cast<const ZoneCountDlgParams*>(lParam);
            SetWindowTextW(dialog, params->title.c_str());
            wchar_t text[512] = {};
            // The localized question is used as a printf format and gets the old count, then the
            // new one.
            std::swprintf(text, 512, StringOrEmpty(ZoneCountQuestionStringId).c_str(),
                          params->oldCount, params->newCount);
            SetDlgItemTextW(dialog, ZoneCountTextId, text);
            SetDlgItemTextW(dialog, FirstOptionId, params->option1.c_str());
            SetDlgItemTextW(dialog, SecondOptionId, params->option2.c_str());
            CheckRadioButton(dialog, FirstOptionId, SecondOptionId,
                             lastZoneCountChoice != 0 ? SecondOptionId : FirstOptionId);
            CenterWindow(dialog, GetParent(dialog));
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                // Only the first radio is tested, so any other state counts as the second option.
                const int choice = IsDlgButtonChecked(dialog, FirstOptionId) ? 0 : 1;
                lastZoneCountChoice = choice;
                EndDialog(dialog, choice);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, -1);
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

// 0 the first option, 1 the second, -1 when the dialog was closed.
int AskZoneCount(HWND owner, int option1, int option2, int oldCount, int newCount) {
    // The option arguments are string IDs for the two radio labels. The title string is fixed.
    ZoneCountDlgParams params{StringOrEmpty(PasteZonePositionStringId), StringOrEmpty(option1),
                              StringOrEmpty(option2), oldCount, newCount};
    const INT_PTR answer = DialogBoxParamW(
        ModuleInstanceHandle, MAKEINTRESOURCEW(LocalizedDialogID(ZoneCountDialogId)), owner,
        ZoneCountDlgProc, reinterpret_cast<LPARAM>(&params));
    // Any result other than 0 or 1 is reported as -1, the same as Cancel.
    return answer == 0 || answer == 1 ? static_cast<int>(answer) : -1;
}

}  // namespace

void GradTimeChangeCallback::TimeChanged(TimeValue /*t*/) {
    proc->Control().Sync(true, false);
}

Lnt4MtlGradDlgProc::Lnt4MtlGradDlgProc(Lnt4Mtl* mtl, IMtlParams* params)
    : PresetDlgProc(&GetGradationPresetList()), mtl(mtl), control(mtl, params), timeCallback(this) {
    // The callback holds this procedure's address, so it stays registered exactly as long as the
    // procedure lives.
    GetCOREInterface()->RegisterTimeChangeCallback(&timeCallback);
}

Lnt4MtlGradDlgProc::~Lnt4MtlGradDlgProc() {
    GetCOREInterface()->UnRegisterTimeChangeCallback(&timeCallback);
}

INT_PTR Lnt4MtlGradDlgProc::DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg,
                                    WPARAM wParam, LPARAM lParam) {
    // Preset commands are handled first. Only unhandled messages reach the switch.
    if (HandlePresetCommand(this, t, map, hWnd, msg, wParam, lParam)) return 1;
    switch (msg) {
        case WM_INITDIALOG:
            InitDialog(hWnd);
            return 1;
        case WM_DESTROY: {
            HWND item = GetDlgItem(hWnd, GradCtrl::ControlId);
            // A focused control gets its focus-loss message while still bound, before Unbind
            // detaches it.
            if (item && GetFocus() == item) SendMessageW(item, WM_KILLFOCUS, 0, 0);
            control.Unbind();
            dialog = nullptr;
            return 0;
        }
        default:
            return 0;
    }
}

void Lnt4MtlGradDlgProc::InitDialog(HWND hWnd) {
    dialog = hWnd;
    control.Bind(GetDlgItem(hWnd, GradCtrl::ControlId));
    control.Sync(true, false);
}

void Lnt4MtlGradDlgProc::SetThing(ReferenceTarget* m) {
    // Materials of another class are ignored, and the current material stays bound.
    if (!IsOfClass(m, GetLnt4MtlDesc())) return;
    mtl = static_cast<Lnt4Mtl*>(m);
    control.SetMaterial(mtl);
    control.Sync(true, false);
}

void Lnt4MtlGradDlgProc::RefreshFromMaterial(const Tab<int>* flags) {
    control.Sync(true, false);
    // The sync runs first, so the given selection applies to the freshly read zones.
    control.SetSelectionFlags(flags);
}

void Lnt4MtlGradDlgProc::OnCopy(TimeValue /*t*/, IParamMap2* /*map*/, UINT /*message*/) {
    CopyZonePositions();
}

void Lnt4MtlGradDlgProc::OnPaste(TimeValue t, IParamMap2* map, UINT /*message*/) {
    PasteZonePositions(t, map);
}

void Lnt4MtlGradDlgProc::OnMakeDefault(TimeValue /*t*/, IParamMap2* /*map*/, UINT /*message*/) {
    MakeDefault();
}

void Lnt4MtlGradDlgProc::LoadPreset(const wchar_t* name) {
    LoadGradation(GetGradationPresetList(), mtl, name, true);
}

void Lnt4MtlGradDlgProc::SavePreset(const wchar_t* name) {
    SaveGradation(GetGradationPresetList(), mtl, name);
}

void Lnt4MtlGradDlgProc::MakeDefault() {
    MemIniHandler& defaults = GetGradationDefaultsIni();
    // The defaults file is emptied so that it holds only the one "Default" gradation written next.
    defaults.Clear();
    SaveGradation(defaults, mtl, L"Default");
    SaveToFileOrReport(defaults, defaults.GetPath());
}

void Lnt4MtlGradDlgProc::CopyZonePositions() {
    if (!mtl) return;
    // The zones are gathered into a local vector, so the clipboard is replaced only once every
    // zone has been read.
    std::vector<ZonePosition> copied;
    for (int i = 0; i < mtl->GetZoneCount(); ++i) {
        Lnt4Zone* zone = mtl->GetZone(i);
        if (!zone) {
            // A partial list would paste positions onto the wrong zones.
            zoneClipboard.clear();
            return;
        }
        copied.push_back({zone->GetPosMin(), zone->GetPosMax(), zone->GetZoneID()});
    }
    zoneClipboard = std::move(copied);
}

void Lnt4MtlGradDlgProc::PasteZonePositions(TimeValue t, IParamMap2* map) {
    if (!mtl) return;
    if (zoneClipboard.empty()) {
        MessageBeep(0);
        return;
    }
    // Here c is the copied count and n is the material's count. Every branch below fills list with
    // exactly c zones, which keeps zoneClipboard[k] in range.
    const int c = static_cast<int>(zoneClipboard.size());
    const int n = mtl->GetZoneCount();
    // The map's window is preferred as the owner of the question, with this dialog as the
    // fallback.
    HWND owner = map ? map->GetHWnd() : dialog;
    Tab<Lnt4Zone*> list;
    auto existing = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            Lnt4Zone* zone = mtl->GetZone(i);
            list.Append(1, &zone);
        }
    };
    auto added = [&](int count) {
        for (int i = 0; i < count; ++i) {
            auto* zone = static_cast<Lnt4Zone*>(GetLnt4ZoneDesc()->Create(FALSE));
            list.Append(1, &zone);
        }
    };
    int addedSide = -1;  // 0 right, 1 left
    if (n == c) {
        existing(0, n);
    } else if (n > c) {
        // With more zones than copied, the first option keeps the first c zones and the second
        // keeps the last c. Either way the rest are dropped when SetZones runs.
        const int choice = AskZoneCount(owner, 10183, 10184, n, c);
        if (choice < 0) return;
        if (choice == 0)
            existing(0, c);
        else
            existing(n - c, n);
    } else {
        // With fewer zones than copied, c - n new zones go after the existing ones (first option)
        // or before them (second). For example, n = 3 and c = 5 adds 2 zones.
        const int choice = AskZoneCount(owner, 10185, 10186, n, c);
        if (choice < 0) return;
        addedSide = choice;
        if (choice == 0) {
            existing(0, n);
            added(c - n);
        } else {
            added(c - n);
            existing(0, n);
        }
    }
    theHold.Begin();
    for (int k = 0; k < list.Count(); ++k) {
        Lnt4Zone* zone = list[k];
        // Null entries are skipped, and their copied positions are not used.
        if (!zone) continue;
        UnlinkedZone unlinked(zone);
        zone->SetPosMin(zoneClipboard[k].posMin);
        zone->SetPosMax(zoneClipboard[k].posMax);
        zone->SetZoneID(zoneClipboard[k].id);
    }
    // Added zones ramp from the nearest existing zone's colour; with none they keep their
    // default colour.
    if (addedSide == 0 && n > 0) {
        Color base(0.0f, 0.0f, 0.0f);
        if (list[n - 1]) list[n - 1]->GetColor(base, t);
        for (int m = n; m < c; ++m) {
            const float f = static_cast<float>(m - n + 1) / static_cast<float>(c - n + 1);
            list[m]->SetZoneColor(base + (Color(1.0f, 1.0f, 1.0f) - base) * f, t);
        }
    } else if (addedSide == 1 && n > 0) {
        // On the left, the added zones occupy list[0] to list[offset - 1], so list[offset] is the
        // first existing zone. Zone k gets base × (1 − (offset − k)/(offset + 1)). For offset = 2
        // that gives base/3, then 2·base/3.
        const int offset = c - n;
        Color base(0.0f, 0.0f, 0.0f);
        if (list[offset]) list[offset]->GetColor(base, t);
        for (int k = 0; k < offset; ++k) {
            const float f = static_cast<float>(offset - k) / static_cast<float>(offset + 1);
            list[k]->SetZoneColor(base - base * f, t);
        }
    }
    // The whole rebuilt list replaces the material's zones inside the same hold as the position
    // changes.
    mtl->SetZones(list);
    theHold.Accept(GetString(ZoneChangeStringId));
}

Lnt4MtlGradDlgProc* InstallGradationDlgProc(Lnt4Mtl* mtl, IMtlParams* params, IParamMap2* map) {
    // Nothing is created without both a material and a map.
    if (!mtl || !map) return nullptr;
    auto* proc = new Lnt4MtlGradDlgProc(mtl, params);
    map->SetUserDlgProc(proc);  // the map owns it from here
    // The map's dialog was made before the procedure came: it missed WM_INITDIALOG.
    if (HWND window = map->GetHWnd()) {
        proc->FillPresetCombo(window);
        proc->InitDialog(window);
    }
    return proc;
}

// Returns null unless the material's "grad" block has a map with an open window whose user
// procedure is a Gradations procedure.
Lnt4MtlGradDlgProc* GetGradDlgProc(Lnt4Mtl* mtl) {
    IParamBlock2* block = mtl ? mtl->GetParamBlock(Lnt4Mtl::REF_GRAD_BLOCK) : nullptr;
    IParamMap2* map = block ? block->GetMap() : nullptr;
    return map && map->GetHWnd() ? dynamic_cast<Lnt4MtlGradDlgProc*>(map->GetUserDlgProc())
                                 : nullptr;
}

int GetZonePositionClipboardCount() {
    return static_cast<int>(zoneClipboard.size());
}

void ClearZonePositionClipboard() {
    zoneClipboard.clear();
}
