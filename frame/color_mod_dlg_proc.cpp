#include "frame/color_mod_dlg_proc.h"

#include <algorithm>
#include <cmath>

#include <hold.h>
#include <maxapi.h>
#include <windows.h>

#include "engine/blend_mode.h"
#include "engine/random16.h"
#include "frame/control_extensions.h"
#include "frame/ini_handler.h"
#include "frame/language.h"
#include "frame/param_ini.h"
#include "frame/save_failure.h"

namespace {

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

BYTE ToByte(float channel) {
    return static_cast<BYTE>(static_cast<int>(channel * 255.0f + 0.5f));
}

}  // namespace

ColorModDlgProc::ColorModDlgProc(MemIniHandler* presetList) : PresetDlgProc(presetList) {
    GetCOREInterface()->RegisterTimeChangeCallback(&timeCallback);
}

ColorModDlgProc::~ColorModDlgProc() {
    GetCOREInterface()->UnRegisterTimeChangeCallback(&timeCallback);
    if (preview) DeleteObject(preview);
    held.SetCount(0);
}

INT_PTR ColorModDlgProc::DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                                 LPARAM lParam) {
    if (HandlePresetCommand(this, t, map, hWnd, msg, wParam, lParam)) return 1;
    if (msg == WM_INITDIALOG) {
        dialog = hWnd;
        HWND control = GetDlgItem(hWnd, PreviewId);
        SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PreviewWindowProc));
        Update(t);
    } else if (msg == WM_COMMAND && (LOWORD(wParam) == RgbId || LOWORD(wParam) == HsvId)) {
        const int type = LOWORD(wParam) == RgbId ? 0 : 1;
        if (type != GetRangeType(t)) {
            theHold.Begin();
            SetRangeType(type, t);
            const wchar_t* label = GetString(ParamChangeStringId);
            theHold.Accept(label ? label : L"");
        }
    }
    return 0;
}

void ColorModDlgProc::SetThing(ReferenceTarget* m) {
    held.SetSingleReference(m);
    Update(GetCOREInterface()->GetTime());
}

void ColorModDlgProc::Update(TimeValue t) {
    UpdatePreviewState(t);
    if (!dialog) return;
    const bool hsv = GetRangeType(t) != 0;
    CheckDlgButton(dialog, HsvId, hsv ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, RgbId, hsv ? BST_UNCHECKED : BST_CHECKED);
    static constexpr const wchar_t* HsvLabels[3] = {L"H", L"S", L"V"};
    static constexpr const wchar_t* RgbLabels[3] = {L"R", L"G", L"B"};
    for (int i = 0; i < 3; ++i)
        SetDlgItemTextW(dialog, AmountLabelIds[i], hsv ? HsvLabels[i] : RgbLabels[i]);
}

void ColorModDlgProc::UpdatePreviewState(TimeValue t) {
    PreviewState now;
    now.base = GetBaseColor(t);
    now.amounts = GetRangeAmounts(t);
    now.rangeType = GetRangeType(t);
    bool changed = false;
    {
        std::lock_guard lock(previewMutex);
        pending = now;
        changed = !(pending == drawn);
    }
    if (changed && dialog) InvalidateRect(GetDlgItem(dialog, PreviewId), nullptr, FALSE);
}

void ColorModDlgProc::OnMakeDefault(TimeValue, IParamMap2*, UINT) {
    IniHandler* ini = GetIniHandler();
    IParamBlock2* block = GetColorRangeBlock();
    if (!ini || !block) return;
    const bool written = WriteOrReport(
        *ini, [&](IniHandler& target) { SaveParamBlockToIni(target, GetIniSection(), block); });
    if (written) LoadParamDefaultsFromIniOfBlock(*ini, GetIniSection(), block);
}

void ColorModDlgProc::DrawPreview(HDC dc, int width, int height, const PreviewState& state) {
    const RECT all{0, 0, width + 1, height + 1};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const Lnt4Lib::ColorHsv hsvBase = Lnt4Lib::RgbToHsv({state.base.r, state.base.g, state.base.b});
    // Restarted for every repaint, so the same settings always show the same pattern.
    Lnt4Lib::Random16 random;
    for (int y = 1; y < height; ++y) {
        for (int x = 1; x < width; ++x) {
            const float r1 = random.NextFloat();
            const float r2 = random.NextFloat();
            const float r3 = random.NextFloat();
            const float o3 = (r1 - 0.5f) * 2.0f * state.amounts[2];
            const float o2 = (r2 - 0.5f) * 2.0f * state.amounts[1];
            const float o1 = (r3 - 0.5f) * 2.0f * state.amounts[0];
            Color c;
            if (state.rangeType == 0) {
                c = {Clamp01(state.base.r + o1), Clamp01(state.base.g + o2),
                     Clamp01(state.base.b + o3)};
            } else {
                const float h = Lnt4Lib::WrapHue(hsvBase.h + o1 / 2.0f);
                const Lnt4Lib::ColorRgb rgb = Lnt4Lib::HsvToRgb(
                    {Clamp01(h), Clamp01(hsvBase.s + o2), Clamp01(hsvBase.v + o3)});
                c = {rgb.r, rgb.g, rgb.b};
            }
            SetPixelV(dc, x, y, RGB(ToByte(c.r), ToByte(c.g), ToByte(c.b)));
        }
    }
}

void ColorModDlgProc::PaintPreview(HWND window) {
    PAINTSTRUCT paint;
    HDC target = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const bool fresh = preview == nullptr;
    if (fresh) preview = CreateCompatibleBitmap(target, width + 1, height + 1);
    PreviewState state;
    bool changed = false;
    {
        std::lock_guard lock(previewMutex);
        state = pending;
        changed = !(state == drawn);
    }
    HDC memory = CreateCompatibleDC(target);
    HGDIOBJ previous = SelectObject(memory, preview);
    if (changed || fresh) {
        DrawPreview(memory, width, height, state);
        std::lock_guard lock(previewMutex);
        drawn = state;
    }
    BitBlt(target, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
    EndPaint(window, &paint);
}

LRESULT CALLBACK ColorModDlgProc::PreviewWindowProc(HWND window, UINT message, WPARAM wParam,
                                                    LPARAM lParam) {
    auto* self = reinterpret_cast<ColorModDlgProc*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_PAINT:
            if (self) {
                self->PaintPreview(window);
                return 0;
            }
            break;
        case WM_ERASEBKGND:
            return 1;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            ForwardMouseToParent(window, message, wParam, lParam);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
