#pragma once
// The rollout of the material render element (dialog 9139). The parameter map binds every
// control but the two selection radios, which the procedure drives; it also keeps the
// controls of the unselected kind of ID disabled and adds the named presets, which hold the
// block's parameters above id 3.

#include "frame/preset_dlg_proc.h"

class Lnt4MtlRendElem;
class MemIniHandler;

class Lnt4MtlRendElemDlgProc : public PresetDlgProc {
public:
    static constexpr int MaterialIdRadio = 1178;
    static constexpr int ObjectIdRadio = 1179;

    Lnt4MtlRendElemDlgProc(MemIniHandler* presetList, Lnt4MtlRendElem* element);
    // Leaves the element, which no longer has an open rollout.
    ~Lnt4MtlRendElemDlgProc() override;

    // Preset commands first; WM_INITDIALOG keeps the window; a radio that differs from
    // "selectType" writes it in one undo step.
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void SetThing(ReferenceTarget* m) override;

    // The radios from "selectType"; the material ID spinner and the object-ID exclusion
    // enabled when selecting by material ID, the object ID spinner and the material-ID
    // exclusion when selecting by object ID; the two alpha-only switches while any zone
    // ID has its alpha on.
    void UpdateEnableState();

    // One undo step "Param Change" around the load.
    void LoadPreset(const wchar_t* name) override;
    void SavePreset(const wchar_t* name) override;

    HWND Window() const { return dialog; }
    Lnt4MtlRendElem* GetElement() const { return element; }

private:
    // The map's block: the element's while both live, and none once the block is gone.
    IParamBlock2* Block() const;
    void SelectByRadio(int radioId);

    HWND dialog = nullptr;
    IParamMap2* map = nullptr;  // the map that owns this procedure
    Lnt4MtlRendElem* element;   // not held: the host closes the rollout before it deletes it
};
