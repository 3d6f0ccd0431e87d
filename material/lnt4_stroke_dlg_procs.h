#pragma once
// The stroke map's five rollouts, one per block: "Coordinates Extension" (origin radio
// buttons, enabled by the coordinates generator's slot type), "Stroke" (the blend-mode combo
// and named presets), "Size Reduction" and "Alpha Reduction" (curve rollouts with copy and
// paste of kinds 6 and 7) and "Color Range". Each edits the map it was made for without
// holding it: the map's rollouts close before the map goes.

#include <vector>

#include <iparamm2.h>

#include "frame/color_mod_dlg_proc.h"
#include "frame/curve_cap_dlg_proc.h"
#include "frame/preset_dlg_proc.h"

class Lnt4Stroke;
class MemIniHandler;

class Lnt4StrokeExcdDlgProc : public ParamMap2UserDlgProc {
public:
    static constexpr int ScreenCenterId = 1011;
    static constexpr int ObjectCenterId = 1012;

    explicit Lnt4StrokeExcdDlgProc(Lnt4Stroke* map) : map(map) {}

    INT_PTR DlgProc(TimeValue t, IParamMap2* paramMap, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override { delete this; }
    void SetThing(ReferenceTarget* m) override;

    // Ticks the origin and enables the radio buttons (environment slot only) and the z
    // reduction spinners (environment slot and object centre).
    void Refresh();

private:
    Lnt4Stroke* map;
    HWND dialog = nullptr;
};

class Lnt4StrokeBasicDlgProc : public PresetDlgProc {
public:
    static constexpr int BlendComboId = 1021;

    Lnt4StrokeBasicDlgProc(Lnt4Stroke* map, MemIniHandler* presetList)
        : PresetDlgProc(presetList), map(map) {}

    INT_PTR DlgProc(TimeValue t, IParamMap2* paramMap, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void SetThing(ReferenceTarget* m) override;

    // The five blocks, both curves and a standard coordinates generator, in one undo step.
    void LoadPreset(const wchar_t* name) override;
    void SavePreset(const wchar_t* name) override;

    // Shows the map's blend mode at time 0 in the combo.
    void SelectBlendMode();

private:
    Lnt4Stroke* map;
    HWND dialog = nullptr;
};

// Size reduction along a stroke: copy kind 6; accepts the curves of kinds 5, 4 and 7.
class Lnt4StrokeDampSizeDlgProc : public CurveCapDlgProc {
public:
    explicit Lnt4StrokeDampSizeDlgProc(Lnt4Stroke* map) : map(map) {}

    void SetThing(ReferenceTarget* m) override;
    ReferenceTarget* EditedObject() const override;
    bool IsCurveEnabled(TimeValue t) override;
    int GetCopyKind() override { return 6; }
    std::vector<int> GetPasteKinds() override { return {5, 4, 7}; }
    int GetCurveRefIndex() override;
    const wchar_t* GetCurveIniKey() override;
    int GetBlockRefIndex() override;
    const wchar_t* GetIniSection() override;
    IniHandler* GetIniHandler() override;

protected:
    Lnt4Stroke* map;
};

// Alpha reduction along a stroke: copy kind 7; accepts the curves of kinds 5, 4 and 6.
class Lnt4StrokeDampAlphaDlgProc : public Lnt4StrokeDampSizeDlgProc {
public:
    using Lnt4StrokeDampSizeDlgProc::Lnt4StrokeDampSizeDlgProc;

    int GetCopyKind() override { return 7; }
    std::vector<int> GetPasteKinds() override { return {5, 4, 6}; }
    int GetCurveRefIndex() override;
    const wchar_t* GetCurveIniKey() override;
    int GetBlockRefIndex() override;
    const wchar_t* GetIniSection() override;
};

// The colour range around the map's "color".
class Lnt4StrokeColorModDlgProc : public ColorModDlgProc {
public:
    explicit Lnt4StrokeColorModDlgProc(Lnt4Stroke* map) : map(map) {}

    void SetThing(ReferenceTarget* m) override;
    ReferenceTarget* EditedObject() const override;
    Color GetBaseColor(TimeValue t) override;
    std::array<float, 3> GetRangeAmounts(TimeValue t) override;
    int GetRangeType(TimeValue t) override;
    void SetRangeType(int type, TimeValue t) override;
    IParamBlock2* GetColorRangeBlock() override;
    const wchar_t* GetIniSection() override;
    IniHandler* GetIniHandler() override;

private:
    Lnt4Stroke* map;
};
