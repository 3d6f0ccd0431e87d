#include "frame/preset_dlg_proc.h"

#include <string>

#include <maxapi.h>
#include <windows.h>

#include "frame/mem_ini_handler.h"
#include "frame/save_failure.h"

namespace {

std::wstring ComboText(HWND dialog) {
    wchar_t text[PresetDlgProc::MaxPresetName + 1] = {};
    GetDlgItemTextW(dialog, PresetDlgProc::PresetComboId, text, PresetDlgProc::MaxPresetName + 1);
    return text;
}

std::wstring ComboItemText(HWND combo, int index) {
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The combo's own search ignores letter case, but "Soft" and "soft" are two presets.
void SelectExactItem(HWND combo, const std::wstring& name) {
    const auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (ComboItemText(combo, i) == name) {
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

void HandleComboNotification(PresetDlgProc* proc, HWND window, HWND combo, WORD code) {
    switch (code) {
        case CBN_SELCHANGE: {
            const auto selected = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
            if (selected == CB_ERR) return;
            proc->LoadPreset(ComboItemText(combo, selected).c_str());
            break;
        }
        case CBN_SETFOCUS:
            // Typed names must reach the combo, not the host's shortcuts.
            GetCOREInterface()->DisableAccelerators();
            break;
        case CBN_KILLFOCUS:
            GetCOREInterface()->EnableAccelerators();
            break;
        case CBN_DROPDOWN:
            proc->FillPresetCombo(window);
            break;
        default:
            break;
    }
}

}  // namespace

void PresetDlgProc::FillPresetCombo(HWND dialog) {
    if (!dialog || !presetList) return;
    HWND combo = GetDlgItem(dialog, PresetComboId);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const IniSection& section : presetList->Sections())
        if (!section.name.empty())
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(section.name.c_str()));
}

INT_PTR PresetDlgProc::HandlePresetCommand(PresetDlgProc* proc, TimeValue t, IParamMap2* map,
                                           HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    if (!proc) return 0;
    if (message == WM_INITDIALOG) {
        proc->FillPresetCombo(window);
        return 0;
    }
    if (message != WM_COMMAND) return 0;
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    switch (id) {
        case CopyId:
            proc->OnCopy(t, map, message);
            return 1;
        case PasteId:
            proc->OnPaste(t, map, message);
            return 1;
        case MakeDefaultId:
            proc->OnMakeDefault(t, map, message);
            return 1;
        case PresetComboId: {
            HWND combo = lParam ? reinterpret_cast<HWND>(lParam) : GetDlgItem(window, id);
            HandleComboNotification(proc, window, combo, code);
            return 0;
        }
        case AddPresetId: {
            MemIniHandler* list = proc->presetList;
            if (!list) return 1;
            const std::wstring name = ComboText(window);
            if (name.empty()) return 1;
            proc->SavePreset(name.c_str());
            proc->FillPresetCombo(window);
            SelectExactItem(GetDlgItem(window, PresetComboId), name);
            // Written without reloading: presets another rollout saved since the list was
            // read would be lost; Delete reloads first.
            SaveToFileOrReport(*list, list->GetPath());
            return 1;
        }
        case DeletePresetId: {
            MemIniHandler* list = proc->presetList;
            if (!list) return 1;
            // Saving a list that could not be read would drop the presets in the file.
            if (!list->LoadFromFile(list->GetPath())) {
                ReportSaveFailure(list->GetPath());
                return 1;
            }
            const std::wstring name = ComboText(window);
            list->DeleteSection(name.c_str());
            proc->FillPresetCombo(window);
            SaveToFileOrReport(*list, list->GetPath());
            return 1;
        }
        default:
            return 0;
    }
}
