#pragma once
// The rollout of the selected switch point (dialog 9144), shown under the camera modifier's
// rollout: the block's controls, plus the range and field-of-view radio buttons, the lens
// spinner and the lens presets.

#include <iparamm2.h>
#include <maxapi.h>

class Interface;
class ISpinnerControl;
class Lnt4PerspectiveSWPoint;

class Lnt4PerspectiveSWPointDlgProc;

// Picks the range object in a viewport: any node but the current one, one undo step.
class SWPointPickMode : public PickModeCallback, public PickNodeCallback {
public:
    explicit SWPointPickMode(Lnt4PerspectiveSWPointDlgProc& dlg) : dlg(dlg) {}
    BOOL HitTest(IObjParam* ip, HWND hWnd, ViewExp* vpt, IPoint2 m, int flags) override;
    BOOL Pick(IObjParam* ip, ViewExp* vpt) override;
    void EnterMode(IObjParam* ip) override;
    void ExitMode(IObjParam* ip) override;
    PickNodeCallback* GetFilter() override { return this; }
    BOOL Filter(INode* /*node*/) override { return TRUE; }

private:
    Lnt4PerspectiveSWPointDlgProc& dlg;
};

class Lnt4PerspectiveSWPointDlgProc : public ParamMap2UserDlgProc {
public:
    static constexpr int RangeByValueId = 1090;
    static constexpr int RangeByObjectId = 1091;
    static constexpr int RangeObjectPickId = 1092;
    static constexpr int FovSpecificId = 1099;
    static constexpr int FovInitialId = 1100;
    static constexpr int LensEditId = 1075;
    static constexpr int LensSpinnerId = 1077;
    static constexpr int FovEditId = 1073;
    static constexpr int FovSpinnerId = 1074;
    static constexpr int FovOrthoId = 1098;
    static constexpr int RangeValueEditId = 1078;
    static constexpr int RangeValueSpinnerId = 1079;
    static constexpr int FirstPresetId = 1081;  // 15mm; eight more follow
    static constexpr int PresetCount = 9;

    explicit Lnt4PerspectiveSWPointDlgProc(Lnt4PerspectiveSWPoint* point) : point(point) {}
    ~Lnt4PerspectiveSWPointDlgProc() override;

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override { delete this; }
    // Another switch point takes over the open rollout.
    void SetThing(ReferenceTarget* m) override;
    void Update(TimeValue t) override;

    void UpdateControls(TimeValue t);
    void UpdateLens(TimeValue t);
    void UpdatePickButton();
    Lnt4PerspectiveSWPoint* GetSWPoint() const { return point; }
    HWND Window() const { return dialog; }

private:
    void OnCommand(TimeValue t, int id);
    void SetIntParam(int id, int value, TimeValue t);
    // Leaves the pick mode and lets the lens spinner go.
    void ReleaseControls();

    Lnt4PerspectiveSWPoint* point;
    HWND dialog = nullptr;
    ISpinnerControl* lens = nullptr;
    SWPointPickMode pickMode{*this};
};

// Field of view (degrees) of a lens (millimetres) on a 36 mm frame, and back.
float LensToFov(float lens);
float FovToLens(float fov);

// Shows the switch point's rollout in the command panel: makes the map in the slot, or
// switches the map there to this switch point. Nothing without a host interface.
void ShowSWPointRollout(Lnt4PerspectiveSWPoint* point, Interface* ip, IParamMap2*& slot);
