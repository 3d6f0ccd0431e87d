/*
 * Runs the Win32 dialogs for merging line effects. The rollout proc on the merge helper keeps the
 * automatic and by-dialog radios in step with the helper's "auto" parameter, and it opens the
 * options dialog. The options dialog edits the helper's parameter block, recording one undo entry
 * only when a value changed. The per-effect merge dialog shows "current / total", keeps its
 * controls enabled to match the chosen mode and the available scene effects, and writes the user's
 * answer into request.choice on OK. Both modal dialogs receive their data pointer as lParam at
 * WM_INITDIALOG and keep it in the window's DWLP_USER slot for later messages.
 */
#include "line/line_merge_dialogs.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include <hold.h>
#include <iparamb2.h>
#include <maxapi.h>
#include <windows.h>
#include <winutil.h>

#include "frame/dialog_items.h"
#include "frame/language.h"
#include "frame/module_entry.h"
#include "line/lnt4_helper_line_merge.h"
#include "line/lnt4_line.h"

namespace {

// These IDs address controls in the dialog resources loaded below, so they must match those
// templates.
enum : int {
    OptionsButtonId = 1133,
    ByDialogRadioId = 1134,
    AutomaticRadioId = 1135,
    NameStaticId = 1044,
    EffectNameEditId = 1136,
    NewEffectRadioId = 1165,
    AddLinesetRadioId = 1166,
    NoMergeRadioId = 1167,
    ApplyToRemainingId = 1169,
    TargetComboId = 1170,
    AddObjectId = 1171,
    RefSceneMaterialId = 1172,
    RefSceneObjectId = 1173,
};
constexpr int LineMergeDialogId = 9150;
constexpr int MergeOptionsDialogId = 9151;
// An index into this array is cast to and from LineMergeMode, so the radio order must follow the
// enum values, starting at NewLineEffect.
constexpr std::array<int, 3> ModeRadios = {NewEffectRadioId, AddLinesetRadioId, NoMergeRadioId};

// A null parameter string compares as empty, so an unset name and an empty edit box count as
// unchanged.
const wchar_t* NonNull(const wchar_t* text) {
    return text ? text : L"";
}

int Checked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
}

// The first checked mode radio, or `otherwise`.
LineMergeMode CheckedMode(HWND dialog, LineMergeMode otherwise) {
    // The first checked radio wins; with none checked the caller's current mode is kept.
    for (std::size_t radio = 0; radio < ModeRadios.size(); ++radio)
        if (Checked(dialog, ModeRadios[radio])) return static_cast<LineMergeMode>(radio);
    return otherwise;
}

void UpdateMergeOptionsDialog(HWND dialog) {
    // The effect name and add-object controls apply only when lines are added as a line set, so
    // they are disabled for the new-effect radio.
    const bool addLineset = Checked(dialog, AddLinesetRadioId) != 0;
    EnableDlgItem(dialog, EffectNameEditId, addLineset);
    EnableDlgItem(dialog, AddObjectId, addLineset);
}

INT_PTR CALLBACK MergeOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer is read again on every message because the dialog proc keeps no state of its
    // own. Before WM_INITDIALOG stores it, the slot holds zero.
    auto* helper = reinterpret_cast<Lnt4HelperLineMerge*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            helper = reinterpret_cast<Lnt4HelperLineMerge*>(lParam);
            IParamBlock2* block = helper->GetParamBlock(0);
            SetWindowTextW(dialog, GetString(LineMergeOptionsTitleStringId));
            // This dialog offers only the new-effect and add-lineset radios; the stored addLineset
            // flag picks which one starts checked.
            CheckRadioButton(
                dialog, NewEffectRadioId, AddLinesetRadioId,
                block->GetInt(linemerge_addLineset) ? AddLinesetRadioId : NewEffectRadioId);
            SetDlgItemTextW(dialog, EffectNameEditId, block->GetStr(linemerge_effectName));
            CheckDlgButton(dialog, AddObjectId, block->GetInt(linemerge_addObject));
            CheckDlgButton(dialog, RefSceneMaterialId, block->GetInt(linemerge_refSceneMaterial));
            CheckDlgButton(dialog, RefSceneObjectId, block->GetInt(linemerge_refSceneObject));
            UpdateMergeOptionsDialog(dialog);
            CenterWindow(dialog, GetParent(dialog));
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case NewEffectRadioId:
                case AddLinesetRadioId:
                    UpdateMergeOptionsDialog(dialog);
                    return TRUE;
                case IDOK: {
                    IParamBlock2* block = helper->GetParamBlock(0);
                    const std::wstring text = DlgItemText(dialog, EffectNameEditId);
                    const int addLineset = Checked(dialog, AddLinesetRadioId);
                    const int addObject = Checked(dialog, AddObjectId);
                    const int refMaterial = Checked(dialog, RefSceneMaterialId);
                    const int refObject = Checked(dialog, RefSceneObjectId);
                    const bool nameChanged = text != NonNull(block->GetStr(linemerge_effectName));
                    const bool changed = addLineset != block->GetInt(linemerge_addLineset) ||
                                         nameChanged ||
                                         addObject != block->GetInt(linemerge_addObject) ||
                                         refMaterial != block->GetInt(linemerge_refSceneMaterial) ||
                                         refObject != block->GetInt(linemerge_refSceneObject);
                    // Skipping Begin and Accept when nothing changed avoids an empty undo entry.
                    // Each value is set only if it differs, so the entry records only the changed
                    // parameters.
                    if (changed) {
                        theHold.Begin();
                        if (addLineset != block->GetInt(linemerge_addLineset))
                            block->SetValue(linemerge_addLineset, 0, addLineset);
                        if (nameChanged) block->SetValue(linemerge_effectName, 0, text.c_str());
                        if (addObject != block->GetInt(linemerge_addObject))
                            block->SetValue(linemerge_addObject, 0, addObject);
                        if (refMaterial != block->GetInt(linemerge_refSceneMaterial))
                            block->SetValue(linemerge_refSceneMaterial, 0, refMaterial);
                        if (refObject != block->GetInt(linemerge_refSceneObject))
                            block->SetValue(linemerge_refSceneObject, 0, refObject);
                        theHold.Accept(GetString(ParamChangeStringId));
                    }
                    // OK ends with 0 and cancel with -1, the two results RunMergeOptionsDialog
                    // passes on.
                    EndDialog(dialog, 0);
                    return TRUE;
                }
                case IDCANCEL:
                    EndDialog(dialog, -1);
                    return TRUE;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

void UpdateMergeDialog(HWND dialog, const LineMergeDialogRequest& request) {
    // The mode from the radios as they stand, falling back to the request's stored mode if none is
    // checked.
    const LineMergeMode mode = CheckedMode(dialog, request.choice->mode);
    // Choosing a target effect makes sense only when merging into an existing effect and the scene
    // has at least one.
    const bool targets =
        mode == LineMergeMode::IntoExistingEffect && !request.sceneLineEffects.empty();
    EnableDlgItem(dialog, TargetComboId, targets);
    EnableDlgItem(dialog, AddObjectId, targets);
    EnableDlgItem(dialog, RefSceneMaterialId, mode != LineMergeMode::NotMerged);
    EnableDlgItem(dialog, RefSceneObjectId, mode != LineMergeMode::NotMerged);
}

INT_PTR CALLBACK LineMergeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* request = reinterpret_cast<LineMergeDialogRequest*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            request = reinterpret_cast<LineMergeDialogRequest*>(lParam);
            LineMergeChoice& choice = *request->choice;
            SetDlgItemTextW(dialog, NameStaticId, MergeEffectName(request->effect).c_str());
            const std::wstring title = GetString(LineMergeTitleStringId);
            // The caption counts from 1: current 0 of total 3 shows "( 1 / 3 )".
            wchar_t caption[512];
            std::swprintf(caption, 512, L"%ls ( %d / %d )", title.c_str(), request->current + 1,
                          request->total);
            SetWindowTextW(dialog, caption);
            if (request->sceneLineEffects.empty()) {
                EnableDlgItem(dialog, TargetComboId, false);
                EnableDlgItem(dialog, AddLinesetRadioId, false);
                EnableDlgItem(dialog, AddObjectId, false);
                // Without scene effects, a stored choice of merging into an existing effect is
                // changed to a new effect, because that radio is disabled.
                if (choice.mode == LineMergeMode::IntoExistingEffect)
                    choice.mode = LineMergeMode::NewLineEffect;
            } else {
                for (Lnt4Line* e : request->sceneLineEffects)
                    SendDlgItemMessageW(dialog, TargetComboId, CB_ADDSTRING, 0,
                                        reinterpret_cast<LPARAM>(MergeEffectName(e).c_str()));
                SendDlgItemMessageW(dialog, TargetComboId, CB_SETCURSEL,
                                    static_cast<WPARAM>(choice.targetIndex), 0);
            }
            // The mode is clamped into the radio range from both sides before it indexes
            // ModeRadios, so an out-of-range stored value still checks a valid radio.
            choice.mode = std::min(choice.mode, LineMergeMode::NotMerged);
            CheckRadioButton(dialog, NewEffectRadioId, NoMergeRadioId,
                             ModeRadios[static_cast<std::size_t>(
                                 std::max(choice.mode, LineMergeMode::NewLineEffect))]);
            UpdateMergeDialog(dialog, *request);
            CheckDlgButton(dialog, AddObjectId,
                           choice.addObjectIfExist ? BST_CHECKED : BST_UNCHECKED);
            // Applying to the remaining effects has no meaning for a single effect or for the last
            // one.
            if (request->total == 1 || request->current + 1 == request->total)
                EnableDlgItem(dialog, ApplyToRemainingId, false);
            return TRUE;
        }
        case WM_COMMAND:
            // Commands arriving before WM_INITDIALOG find no request and are left to default
            // handling.
            if (!request) break;
            if (LOWORD(wParam) == IDOK) {
                LineMergeChoice& choice = *request->choice;
                choice.mode = CheckedMode(dialog, choice.mode);
                const auto selected = static_cast<int>(
                    SendDlgItemMessageW(dialog, TargetComboId, CB_GETCURSEL, 0, 0));
                // CB_GETCURSEL gives -1 when nothing is selected, and then the previous
                // targetIndex is kept.
                if (selected >= 0) choice.targetIndex = selected;
                choice.addObjectIfExist = Checked(dialog, AddObjectId);
                choice.applyToRemaining = Checked(dialog, ApplyToRemainingId);
                choice.refSceneMaterial = Checked(dialog, RefSceneMaterialId);
                choice.refSceneObject = Checked(dialog, RefSceneObjectId);
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            // Any other command, such as a radio click, only refreshes which controls are enabled.
            UpdateMergeDialog(dialog, *request);
            return TRUE;
        default:
            break;
    }
    return FALSE;
}

}  // namespace

void Lnt4HelperLineMergeBasicDlgProc::UpdateLineMergeRollout() {
    // Without a helper, a parameter block or an open window, there is nothing to show, so the
    // rollout is left as it is.
    IParamBlock2* block = helper ? helper->GetParamBlock(0) : nullptr;
    if (!block || !window) return;
    const bool automatic = block->GetInt(linemerge_auto) != 0;
    CheckDlgButton(window, AutomaticRadioId, automatic ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window, ByDialogRadioId, automatic ? BST_UNCHECKED : BST_CHECKED);
    // The options button is enabled only in automatic mode.
    EnableDlgItem(window, OptionsButtonId, automatic);
}

void Lnt4HelperLineMergeBasicDlgProc::SetThing(ReferenceTarget* m) {
    auto* next = AsLineMergeHelper(m);
    // Rebinding to the same helper skips a redundant refresh of the rollout.
    if (next == helper) return;
    helper = next;
    UpdateLineMergeRollout();
}

INT_PTR Lnt4HelperLineMergeBasicDlgProc::DlgProc(TimeValue /*t*/, IParamMap2* /*map*/, HWND hWnd,
                                                 UINT msg, WPARAM wParam, LPARAM /*lParam*/) {
    switch (msg) {
        case WM_INITDIALOG:
            window = hWnd;
            UpdateLineMergeRollout();
            return TRUE;
        case WM_DESTROY:
            // The window is cleared only if it is the one being destroyed, so a newer rollout
            // window is not forgotten.
            if (window == hWnd) window = nullptr;
            return FALSE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            IParamBlock2* block = helper ? helper->GetParamBlock(0) : nullptr;
            if ((id == ByDialogRadioId || id == AutomaticRadioId) && block) {
                const int automatic = id == AutomaticRadioId ? 1 : 0;
                // Clicking the radio that is already checked changes nothing and records no undo
                // entry.
                if (automatic != (block->GetInt(linemerge_auto) != 0 ? 1 : 0)) {
                    theHold.Begin();
                    block->SetValue(linemerge_auto, 0, automatic);
                    theHold.Accept(GetString(ParamChangeStringId));
                }
                return TRUE;
            }
            if (id == OptionsButtonId && helper) {
                RunMergeOptionsDialog(helper, hWnd);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

Lnt4HelperLineMergeBasicDlgProc& GetLineMergeRolloutProc() {
    // A single shared proc serves every rollout; its helper and window are whatever SetThing and
    // WM_INITDIALOG last set.
    static Lnt4HelperLineMergeBasicDlgProc proc;
    return proc;
}

int RunMergeOptionsDialog(Lnt4HelperLineMerge* helper, HWND owner) {
    // A missing helper or parameter block gives -1, the same as a cancel.
    if (!helper || !helper->GetParamBlock(0)) return -1;
    const INT_PTR answer = DialogBoxParamW(
        ModuleInstanceHandle, MAKEINTRESOURCEW(LocalizedDialogOrdinal(MergeOptionsDialogId)), owner,
        MergeOptionsDlgProc, reinterpret_cast<LPARAM>(helper));
    // Only the OK result 0 maps to 0; every other return value becomes -1.
    return answer == 0 ? 0 : -1;
}

bool RunLineMergeDialog(LineMergeDialogRequest& request) {
    const INT_PTR answer = DialogBoxParamW(
        ModuleInstanceHandle, MAKEINTRESOURCEW(LocalizedDialogOrdinal(LineMergeDialogId)),
        GetCOREInterface()->GetMAXHWnd(), LineMergeDlgProc, reinterpret_cast<LPARAM>(&request));
    // True only when the user pressed OK; only then has request.choice been written.
    return answer == IDOK;
}
