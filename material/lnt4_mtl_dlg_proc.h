#pragma once
// The toon material's Basic Parameters rollout (dialog 9131): the parameter map binds the
// block; the procedure drives the highlight blend combo, keeps dependent controls enabled
// only while their switch is on, shows which highlight level and gloss maps are set, and
// holds the rollout of the current zone below the gradation.

#include <iparamm2.h>

class Lnt4Mtl;
struct NotifyInfo;

class Lnt4MtlDlgProc : public ParamMap2UserDlgProc {
public:
    static constexpr int BlendComboId = 1018;
    static constexpr int HiLevelMapButtonId = 1038;
    static constexpr int HiGlossMapButtonId = 1039;
    static constexpr int AdvancedMaterialButtonId = 1052;
    static constexpr int LineFunctionsButtonId = 1053;

    explicit Lnt4MtlDlgProc(Lnt4Mtl* mtl) : mtl(mtl) {}

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override { delete this; }
    // Shows another material; its current zone goes into the zone rollout.
    void SetThing(ReferenceTarget* m) override;
    void Update(TimeValue t) override { UpdateBasicControls(t); }

    // From the values at t: the map channel by its switch, the highlight's bump switch by
    // the bump switch, the stroke animation's interval and motion switch by its switch, and
    // hidden-surface removal by "strokeOnly".
    void UpdateBasicControls(TimeValue t);
    // Selects "hiBlend" (time 0) in the blend combo.
    void ShowBlendSelection();
    int GetHighlightBlend(TimeValue t);
    void SetHighlightBlend(int mode, TimeValue t);
    // "M" with the map's full name as tool tip on the level and gloss map buttons when a map
    // is set, one space and no tool tip when none.
    void UpdateHighlightMapButtons();
    // Opens the zone rollout's colour picker (a double click on the current zone).
    void EditZoneColor();

    HWND Window() const { return window; }
    Lnt4Mtl* GetMaterial() const { return mtl; }
    IParamMap2* GetZoneMap() const { return zoneMap; }
    void SetZoneMap(IParamMap2* map) { zoneMap = map; }

private:
    void Initialize(TimeValue t, HWND hWnd);
    // The rollout's map of the "basic" block while it is open.
    IParamMap2* BasicMap() const;

    HWND window = nullptr;
    Lnt4Mtl* mtl;                   // the material shown; the editor closes the rollout first
    IParamMap2* zoneMap = nullptr;  // the current zone's rollout, closed at WM_DESTROY
};

// The procedure of the open Basic Parameters rollout of mtl, or none.
Lnt4MtlDlgProc* GetBasicDlgProc(Lnt4Mtl* mtl);
