#pragma once
// The six rollouts of a brush detail map, one per block, shown as the pages of the detail's
// floating editor: basic (brush tip), stroke, distortion, size reduction, alpha reduction
// and colour range. Each is made for one detail.

#include <array>
#include <vector>

#include "frame/color_mod_dlg_proc.h"
#include "frame/curve_cap_dlg_proc.h"
#include "frame/preset_dlg_proc.h"

class Lnt4BrushDetail;

class Lnt4BrushDetailBasicDlgProc : public PresetDlgProc {
public:
    explicit Lnt4BrushDetailBasicDlgProc(Lnt4BrushDetail* detail);

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void SetThing(ReferenceTarget* m) override;
    void Update(TimeValue t) override;

    // Selects the detail's "type" in combo 1090.
    void SelectTypeCombo();
    // Enables the controls of block 0 by the brush type at t.
    void UpdateTypeEnables(TimeValue t);
    void RestartPreviewTimer(int milliseconds);

    Lnt4BrushDetail* GetDetail() const { return detail; }

protected:
    Lnt4BrushDetail* detail;
    HWND dialog = nullptr;
};

class Lnt4BrushDetailStrokeDlgProc : public PresetDlgProc {
public:
    explicit Lnt4BrushDetailStrokeDlgProc(Lnt4BrushDetail* detail);

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void SetThing(ReferenceTarget* m) override;
    void Update(TimeValue t) override;

    void UpdateStrokeEnables(TimeValue t);
    void UpdateStrokeTypeRadios(TimeValue t);
    void UpdateStrokeStyleRadios(TimeValue t);
    void UpdateLoopDirectionRadios(TimeValue t);
    void RestartPreviewTimer(int milliseconds);

    Lnt4BrushDetail* GetDetail() const { return detail; }

protected:
    Lnt4BrushDetail* detail;
    HWND dialog = nullptr;
};

class Lnt4BrushDetailNoiseDlgProc : public PresetDlgProc {
public:
    explicit Lnt4BrushDetailNoiseDlgProc(Lnt4BrushDetail* detail);

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void SetThing(ReferenceTarget* m) override;
    void Update(TimeValue t) override;

    // Every control of block 2 but "noiseEnable" follows "noiseEnable" at t.
    void UpdateDistortionEnables(TimeValue t);

    Lnt4BrushDetail* GetDetail() const { return detail; }

protected:
    Lnt4BrushDetail* detail;
    HWND dialog = nullptr;
};

class Lnt4BrushDetailDampSizeDlgProc : public CurveCapDlgProc {
public:
    explicit Lnt4BrushDetailDampSizeDlgProc(Lnt4BrushDetail* detail);

    bool IsCurveEnabled(TimeValue t) override;
    int GetCopyKind() override;
    std::vector<int> GetPasteKinds() override;
    int GetCurveRefIndex() override;
    const wchar_t* GetCurveIniKey() override;
    int GetBlockRefIndex() override;
    const wchar_t* GetIniSection() override;
    IniHandler* GetIniHandler() override;
};

class Lnt4BrushDetailDampAlphaDlgProc : public Lnt4BrushDetailDampSizeDlgProc {
public:
    explicit Lnt4BrushDetailDampAlphaDlgProc(Lnt4BrushDetail* detail);

    bool IsCurveEnabled(TimeValue t) override;
    int GetCopyKind() override;
    std::vector<int> GetPasteKinds() override;
    int GetCurveRefIndex() override;
    const wchar_t* GetCurveIniKey() override;
    int GetBlockRefIndex() override;
    const wchar_t* GetIniSection() override;
};

class Lnt4BrushDetailColorModDlgProc : public ColorModDlgProc {
public:
    explicit Lnt4BrushDetailColorModDlgProc(Lnt4BrushDetail* detail);

    Color GetBaseColor(TimeValue t) override;
    std::array<float, 3> GetRangeAmounts(TimeValue t) override;
    int GetRangeType(TimeValue t) override;
    void SetRangeType(int type, TimeValue t) override;
    IParamBlock2* GetColorRangeBlock() override;
    const wchar_t* GetIniSection() override;
    IniHandler* GetIniHandler() override;
};
