#pragma once
// Base of rollouts around a host curve control whose view is greyed out while the curve is
// off. Copy, Paste and Make Default carry the edited object's block and curve; derived
// rollouts say where they are.

#include <vector>

#include "frame/preset_dlg_proc.h"
#include "frame/reference_holder.h"

class ICurve;
class ICurveCtl;
class IniHandler;
class IParamBlock2;

class CurveDisableView {
public:
    virtual ~CurveDisableView() = default;
    // True while the edited object's curve control exists and is inactive.
    virtual bool IsViewDisabled() = 0;
};

class CurveCapDlgProc : public PresetDlgProc, public CurveDisableView {
public:
    // The placeholder control the curve window is shown in.
    static constexpr int CurveFrameId = 1006;

    explicit CurveCapDlgProc(MemIniHandler* presetList = nullptr) : PresetDlgProc(presetList) {}
    ~CurveCapDlgProc() override;

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    // Turns the old object's curve off, holds the new object and shows it.
    void SetThing(ReferenceTarget* m) override;
    // The curve is active while the derived rollout says it is enabled.
    void Update(TimeValue t) override;

    void OnCopy(TimeValue t, IParamMap2* map, UINT message) override;
    void OnPaste(TimeValue t, IParamMap2* map, UINT message) override;
    void OnMakeDefault(TimeValue t, IParamMap2* map, UINT message) override;

    bool IsViewDisabled() override;

    virtual bool IsCurveEnabled(TimeValue t) = 0;
    // The copy-and-paste kind this rollout copies, and the kinds whose curve it accepts.
    virtual int GetCopyKind() = 0;
    virtual std::vector<int> GetPasteKinds() = 0;
    // Reference indices of the edited object's curve control and block.
    virtual int GetCurveRefIndex() = 0;
    // The ini section of the curve, or null.
    virtual const wchar_t* GetCurveIniKey() = 0;
    virtual int GetBlockRefIndex() = 0;
    // The ini section of the block, or null.
    virtual const wchar_t* GetIniSection() = 0;
    virtual IniHandler* GetIniHandler() = 0;

    // Fits the curve window into the placeholder and sends its messages to the rollout.
    void LayoutCurveControl();
    // Changes the curve's active state without an undo record.
    void SetCurveActive(bool active);

    // The object SetThing holds. A rollout that is made for its object and closes before the
    // object goes may answer that object here instead, without holding it.
    virtual ReferenceTarget* EditedObject() const { return held.Get(0); }
    // The edited object's curve control and block, or null.
    ICurveCtl* CurveControl();
    IParamBlock2* Block();
    HWND Window() const { return dialog; }

protected:
    HWND dialog = nullptr;

private:
    ReferenceHolder<ReferenceTarget> held;
};

// Stretches the shared picture of a disabled curve over the window's client area.
void PaintDisabledCurve(HWND window);
// Frees the shared picture; it is loaded again when next needed.
void ReleaseDisabledCurvePicture();
