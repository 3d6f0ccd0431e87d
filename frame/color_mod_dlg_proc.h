#pragma once
// Base of colour-range rollouts: a base colour varied by up to three amounts, in RGB or
// HSV, with a preview of the noise that results. Derived rollouts say where the colour,
// the amounts and the range type live.

#include <array>
#include <mutex>

#include <geom.h>
#include <maxapi.h>
#include <windows.h>

#include "frame/preset_dlg_proc.h"
#include "frame/reference_holder.h"

class IniHandler;
class IParamBlock2;

class ColorModDlgProc : public PresetDlgProc {
public:
    static constexpr int PreviewId = 1041;
    static constexpr int RgbId = 1048;
    static constexpr int HsvId = 1049;
    static constexpr int AmountLabelIds[3] = {1056, 1057, 1058};

    explicit ColorModDlgProc(MemIniHandler* presetList = nullptr);
    ~ColorModDlgProc() override;

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    // Holds the edited object, then shows it at the host's current time.
    void SetThing(ReferenceTarget* m) override;
    void Update(TimeValue t) override;

    // Writes the block as the defaults of new objects, which start from them at once.
    void OnMakeDefault(TimeValue t, IParamMap2* map, UINT message) override;

    // Draws the preview (on its first paint and whenever the state changed) and copies it to
    // the window.
    virtual void PaintPreview(HWND preview);
    virtual Color GetBaseColor(TimeValue t) = 0;
    // Each 0 to 1.
    virtual std::array<float, 3> GetRangeAmounts(TimeValue t) = 0;
    // 0 RGB, 1 HSV.
    virtual int GetRangeType(TimeValue t) = 0;
    virtual void SetRangeType(int type, TimeValue t) = 0;
    virtual IParamBlock2* GetColorRangeBlock() = 0;
    virtual const wchar_t* GetIniSection() = 0;
    virtual IniHandler* GetIniHandler() = 0;

    // Reads the state at t and asks for a repaint when it changed.
    void UpdatePreviewState(TimeValue t);

    // The object SetThing holds. A rollout that is made for its object and closes before the
    // object goes may answer that object here instead, without holding it.
    virtual ReferenceTarget* EditedObject() const { return held.Get(0); }
    HWND Window() const { return dialog; }

protected:
    HWND dialog = nullptr;

private:
    struct PreviewState {
        Color base;
        std::array<float, 3> amounts{};
        int rangeType = -1;
        bool operator==(const PreviewState& o) const {
            return base.r == o.base.r && base.g == o.base.g && base.b == o.base.b &&
                   amounts == o.amounts && rangeType == o.rangeType;
        }
    };

    class ColorModTimeChangeCallback : public TimeChangeCallback {
    public:
        explicit ColorModTimeChangeCallback(ColorModDlgProc& owner) : owner(owner) {}
        void TimeChanged(TimeValue t) override { owner.UpdatePreviewState(t); }

    private:
        ColorModDlgProc& owner;
    };

    static LRESULT CALLBACK PreviewWindowProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam);
    void DrawPreview(HDC dc, int width, int height, const PreviewState& state);

    HBITMAP preview = nullptr;
    ReferenceHolder<ReferenceTarget> held;
    // Guards the two states: Update and the time callback write, the painter reads.
    std::mutex previewMutex;
    PreviewState pending;
    PreviewState drawn;
    ColorModTimeChangeCallback timeCallback{*this};
};
