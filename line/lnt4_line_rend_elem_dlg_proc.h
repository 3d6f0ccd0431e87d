#pragma once
// The rollout of the line render element (dialog 9122). The parameter map binds every
// control; the procedure adds the named presets, which hold the block's parameters above
// id 3. It has no copy, paste or Make Default.

#include "frame/preset_dlg_proc.h"

class Lnt4LineRendElem;
class MemIniHandler;

class Lnt4LineRendElemDlgProc : public PresetDlgProc {
public:
    Lnt4LineRendElemDlgProc(MemIniHandler* presetList, Lnt4LineRendElem* element);

    // Preset commands first; WM_INITDIALOG keeps the window and the map.
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    // Takes the element (the map switches to its block itself).
    void SetThing(ReferenceTarget* m) override;

    // One undo step "Param Change" around the load.
    void LoadPreset(const wchar_t* name) override;
    void SavePreset(const wchar_t* name) override;

    HWND Window() const { return dialog; }
    Lnt4LineRendElem* GetElement() const { return element; }

private:
    // The map's block: the element's while both live, and none once the block is gone.
    IParamBlock2* Block() const;

    HWND dialog = nullptr;
    IParamMap2* map = nullptr;  // the map that owns this procedure
    Lnt4LineRendElem* element;  // not held: the host closes the rollout before it deletes it
};
