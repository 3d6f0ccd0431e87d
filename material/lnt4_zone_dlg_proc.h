#pragma once
// The rollout of one gradation zone in the material editor, below the gradation: the zone's
// block through the parameter map, the blend-mode combo, the colour map button and the
// stroke stack (five rows at a time, a scroll bar, count, add, delete, copy and paste).

#include <array>
#include <memory>

#include <iparamm2.h>

class DelayCallbackControlExtension;
class ICustButton;
class Lnt4Mtl;
class Lnt4MtlDlgProc;
class Lnt4Zone;
class ParamDlg;

class Lnt4ZoneDlgProc : public ParamMap2UserDlgProc {
public:
    static constexpr int DialogId = 9127;
    static constexpr int TitleStringId = 10401;
    static constexpr int RowCount = 5;

    Lnt4ZoneDlgProc(Lnt4Zone* zone, Lnt4MtlDlgProc* materialDlgProc, HWND materialEditorWindow,
                    IMtlParams* materialParams);
    ~Lnt4ZoneDlgProc() override;

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override { delete this; }
    void SetThing(ReferenceTarget* m) override;

    Lnt4Zone* GetZone() const { return zone; }
    HWND GetWindow() const { return window; }
    // The toon material whose dialog holds this rollout, or null outside one.
    Lnt4Mtl* GetMaterial() const;

    void UpdateStrokeRows();
    void ScrollStrokeRows(int request, int thumbPosition);
    void ScheduleStrokeRowsRefresh(int milliseconds);
    void UpdateZoneLimitsEnable();
    void UpdateCopyPasteButtons();
    void SelectBlendModeInCombo();

private:
    void Initialize(HWND hWnd);
    void ReleaseControls();
    void UpdateMapButtonTexts();
    void OnCommand(int id, int code);
    void OnRowCheck(int row);
    void OnSetNumber();
    void OnDeleteStrokes();
    void OnPaste();

    Lnt4Zone* zone;
    Lnt4MtlDlgProc* materialDlgProc;  // closes this rollout before it goes
    HWND materialEditorWindow;
    IMtlParams* materialParams;
    HWND window = nullptr;
    struct Row {
        HWND check = nullptr;
        HWND label = nullptr;
        ICustButton* button = nullptr;
    };
    std::array<Row, RowCount> rows{};
    ICustButton* colorMapButton = nullptr;
    std::unique_ptr<DelayCallbackControlExtension> refreshTimer;
};

// Makes the zone's rollout in the material editor and answers its parameter map (null when
// it could not be made). Maps dropped on its buttons will reach the material through
// materialParamDlg once the material's rollouts exist.
IParamMap2* CreateZoneParamDlg(Lnt4Zone* zone, Lnt4MtlDlgProc* materialDlgProc,
                               HWND materialEditorWindow, IMtlParams* materialParams,
                               ParamDlg* materialParamDlg);
// Shows another zone in an existing zone rollout.
void ShowZoneInRollout(Lnt4Zone* zone, IParamMap2* map);
// Limits the position spinners to the neighbours' positions (percent).
void SetZoneSpinnerLimits(Lnt4Zone* zone, IParamMap2* map, Lnt4Zone* previousZone,
                          Lnt4Zone* nextZone);
// The procedure of the rollout showing the zone's block, or null.
Lnt4ZoneDlgProc* GetZoneDlgProc(Lnt4Zone* zone);
