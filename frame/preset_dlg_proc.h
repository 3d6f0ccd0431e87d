#pragma once
// Base of rollouts with Copy, Paste and Make Default buttons and a combo box of named
// presets with Add and Delete. Derived rollouts call HandlePresetCommand first from their
// DlgProc and answer the questions below.

#include <iparamm2.h>
#include <maxtypes.h>
#include <windows.h>

class MemIniHandler;

class PresetDlgProc : public ParamMap2UserDlgProc {
public:
    // Control ids of the preset row.
    static constexpr int CopyId = 1080;
    static constexpr int PasteId = 1081;
    static constexpr int MakeDefaultId = 1125;
    static constexpr int PresetComboId = 11082;
    static constexpr int AddPresetId = 11083;
    static constexpr int DeletePresetId = 11084;
    // Longest preset name read from the combo box.
    static constexpr int MaxPresetName = 259;

    // The presets of this kind of rollout (a list kept by the module), or none: then Add and
    // Delete do nothing.
    explicit PresetDlgProc(MemIniHandler* presetList = nullptr) : presetList(presetList) {}

    void DeleteThis() override { delete this; }

    virtual void OnCopy(TimeValue /*t*/, IParamMap2* /*map*/, UINT /*message*/) {}
    virtual void OnPaste(TimeValue /*t*/, IParamMap2* /*map*/, UINT /*message*/) {}
    virtual void OnMakeDefault(TimeValue /*t*/, IParamMap2* /*map*/, UINT /*message*/) {}
    // Refills the combo with the presets' names in list order.
    virtual void FillPresetCombo(HWND dialog);
    virtual void LoadPreset(const wchar_t* /*name*/) {}
    virtual void SavePreset(const wchar_t* /*name*/) {}

    // Nonzero when the message was handled completely; the derived DlgProc then answers 1.
    static INT_PTR HandlePresetCommand(PresetDlgProc* proc, TimeValue t, IParamMap2* map,
                                       HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    MemIniHandler* PresetList() const { return presetList; }

protected:
    MemIniHandler* presetList;
};
