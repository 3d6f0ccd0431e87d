#pragma once
// The toon material's Gradations rollout: the gradation control, Copy and Paste of the zone
// positions (a clipboard the module's rollouts share), Make Default and named presets of
// whole gradations.

#include <maxapi.h>

#include "frame/preset_dlg_proc.h"
#include "material/grad_ctrl.h"

class IMtlParams;
class Lnt4Mtl;

class Lnt4MtlGradDlgProc;

// Zone colours may be animated: the control follows the time slider.
class GradTimeChangeCallback : public TimeChangeCallback {
public:
    explicit GradTimeChangeCallback(Lnt4MtlGradDlgProc* proc) : proc(proc) {}
    void TimeChanged(TimeValue t) override;

private:
    Lnt4MtlGradDlgProc* proc;
};

class Lnt4MtlGradDlgProc : public PresetDlgProc {
public:
    static constexpr int DialogId = 9132;
    static constexpr int TitleStringId = 10102;

    Lnt4MtlGradDlgProc(Lnt4Mtl* mtl, IMtlParams* params);
    ~Lnt4MtlGradDlgProc() override;

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void SetThing(ReferenceTarget* m) override;

    void OnCopy(TimeValue t, IParamMap2* map, UINT message) override;
    void OnPaste(TimeValue t, IParamMap2* map, UINT message) override;
    void OnMakeDefault(TimeValue t, IParamMap2* map, UINT message) override;
    void LoadPreset(const wchar_t* name) override;
    void SavePreset(const wchar_t* name) override;

    void CopyZonePositions();
    void PasteZonePositions(TimeValue t, IParamMap2* map);
    void MakeDefault();
    // Binds the control to the dialog's item and reads the material.
    void InitDialog(HWND hWnd);
    // The material's zones changed: re-read them, then take the selection when given.
    void RefreshFromMaterial(const Tab<int>* flags);

    GradCtrl& Control() { return control; }
    HWND Window() const { return dialog; }

private:
    HWND dialog = nullptr;
    Lnt4Mtl* mtl;
    GradCtrl control;
    GradTimeChangeCallback timeCallback;
};

// Makes a Gradations procedure the user procedure of an open "grad" map (such as one the
// material editor made from the block's own rollout) and binds it to the map's dialog.
Lnt4MtlGradDlgProc* InstallGradationDlgProc(Lnt4Mtl* mtl, IMtlParams* params, IParamMap2* map);
// The procedure of the material's open Gradations rollout, or null.
Lnt4MtlGradDlgProc* GetGradDlgProc(Lnt4Mtl* mtl);

// The shared zone-position clipboard.
int GetZonePositionClipboardCount();
void ClearZonePositionClipboard();
