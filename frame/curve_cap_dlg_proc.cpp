#include "frame/curve_cap_dlg_proc.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <hold.h>
#include <icurvctl.h>
#include <iparamb2.h>
#include <maxapi.h>
#include <windows.h>

#include "frame/cap_data_holder.h"
#include "frame/control_extensions.h"
#include "frame/curve_ini.h"
#include "frame/ini_handler.h"
#include "frame/language.h"
#include "frame/module_entry.h"
#include "frame/param_ini.h"
#include "frame/save_failure.h"

namespace {

// The picture every disabled curve view shows, loaded once for the process.
std::mutex disabledPictureMutex;
HBITMAP disabledPicture = nullptr;
SIZE disabledPictureSize{};

constexpr WORD DisabledPictureId = 112;

HBITMAP LoadDisabledCurvePicture() {
    return LoadBitmapW(ModuleInstanceHandle, MAKEINTRESOURCEW(DisabledPictureId));
}

LRESULT CALLBACK CurveFrameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* view = reinterpret_cast<CurveDisableView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (view && view->IsViewDisabled()) {
        switch (message) {
            case WM_PAINT:
                PaintDisabledCurve(window);
                return 0;
            case WM_MOUSEMOVE:
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
                ForwardMouseToParent(window, message, wParam, lParam);
                return 0;
            default:
                break;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// After a pasted curve control replaced the old one, the open rollout shows the new one.
void CurvePasted(ReferenceTarget*, ReferenceTarget*, ReferenceTarget*, void* data) {
    auto* block = static_cast<IParamBlock2*>(data);
    IParamMap2* map = block ? block->GetMap(0) : nullptr;
    auto* rollout = map ? dynamic_cast<CurveCapDlgProc*>(map->GetUserDlgProc()) : nullptr;
    if (!rollout) return;
    rollout->LayoutCurveControl();
    rollout->Update(GetCOREInterface()->GetTime());
}

}  // namespace

void PaintDisabledCurve(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    {
        std::lock_guard lock(disabledPictureMutex);
        if (!disabledPicture) {
            disabledPicture = LoadDisabledCurvePicture();
            if (disabledPicture) {
                BITMAP info;
                GetObjectW(disabledPicture, sizeof(info), &info);
                disabledPictureSize = {info.bmWidth, info.bmHeight};
            }
        }
        if (disabledPicture) {
            RECT client{};
            GetClientRect(window, &client);
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ previous = SelectObject(memory, disabledPicture);
            StretchBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, disabledPictureSize.cx,
                       disabledPictureSize.cy, SRCCOPY);
            SelectObject(memory, previous);
            DeleteDC(memory);
        }
    }
    EndPaint(window, &paint);
}

void ReleaseDisabledCurvePicture() {
    std::lock_guard lock(disabledPictureMutex);
    if (disabledPicture) DeleteObject(disabledPicture);
    disabledPicture = nullptr;
}

CurveCapDlgProc::~CurveCapDlgProc() {
    held.SetCount(0);
}

ICurveCtl* CurveCapDlgProc::CurveControl() {
    ReferenceTarget* object = EditedObject();
    return object ? static_cast<ICurveCtl*>(object->GetReference(GetCurveRefIndex())) : nullptr;
}

IParamBlock2* CurveCapDlgProc::Block() {
    ReferenceTarget* object = EditedObject();
    return object ? static_cast<IParamBlock2*>(object->GetReference(GetBlockRefIndex())) : nullptr;
}

INT_PTR CurveCapDlgProc::DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                                 LPARAM lParam) {
    if (HandlePresetCommand(this, t, map, hWnd, msg, wParam, lParam)) return 1;
    if (msg == WM_INITDIALOG) {
        dialog = hWnd;
        HWND frame = GetDlgItem(hWnd, CurveFrameId);
        SetWindowLongPtrW(frame, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(static_cast<CurveDisableView*>(this)));
        SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CurveFrameWindowProc));
        LayoutCurveControl();
        Update(t);
    }
    return 0;
}

void CurveCapDlgProc::SetThing(ReferenceTarget* m) {
    SetCurveActive(false);
    held.SetSingleReference(m);
    LayoutCurveControl();
    Update(GetCOREInterface()->GetTime());
}

void CurveCapDlgProc::Update(TimeValue t) {
    SetCurveActive(IsCurveEnabled(t));
}

void CurveCapDlgProc::SetCurveActive(bool active) {
    ICurveCtl* control = CurveControl();
    if (!control) return;
    SuspendAll suspend(TRUE, TRUE);
    control->SetActive(active ? TRUE : FALSE);
}

bool CurveCapDlgProc::IsViewDisabled() {
    ICurveCtl* control = CurveControl();
    return control && !control->IsActive();
}

void CurveCapDlgProc::LayoutCurveControl() {
    ICurveCtl* control = CurveControl();
    if (!control || !dialog) return;
    control->SetMessageSink(dialog);
    HWND frame = GetDlgItem(dialog, CurveFrameId);
    // The curve window's margins are laid out for 96 pixels per inch.
    const float scale = static_cast<float>(GetDpiForSystem()) / 96.0f;
    const float sx = scale, sy = scale;
    RECT rect{};
    GetClientRect(frame, &rect);
    const float w = static_cast<float>(rect.right - rect.left);
    const float h = static_cast<float>(rect.bottom - rect.top);
    control->SetZoomValues(w - 56.0f * sx, h - 100.0f * sy);
    control->SetScrollValues(-static_cast<int>(16.0f * sx + 0.5f),
                             -static_cast<int>((h - 100.0f * sy) * 0.5f / sy + 0.5f));
    control->SetCustomParentWnd(frame);
}

void CurveCapDlgProc::OnCopy(TimeValue, IParamMap2*, UINT) {
    if (!EditedObject()) return;
    GetCaPDataHolder().Set(GetCopyKind(), Block(), CurveControl());
}

void CurveCapDlgProc::OnPaste(TimeValue, IParamMap2*, UINT) {
    ReferenceTarget* object = EditedObject();
    CaPDataHolder& holder = GetCaPDataHolder();
    const int kind = holder.HeldKind();
    if (!object || kind == 0) return;
    const std::vector<int> accepted = GetPasteKinds();
    const bool wholeCopy = kind == GetCopyKind();
    if (!wholeCopy && std::find(accepted.begin(), accepted.end(), kind) == accepted.end()) return;
    theHold.Begin();
    if (wholeCopy) PasteWithParamBlockRebind(object, GetBlockRefIndex(), holder.CloneReference(0));
    PasteCurveControl(object, GetCurveRefIndex(), holder.CloneReference(1), CurvePasted, Block());
    theHold.Accept(ParamChangeLabel().c_str());
}

void CurveCapDlgProc::OnMakeDefault(TimeValue, IParamMap2*, UINT) {
    IniHandler* ini = GetIniHandler();
    if (!ini) return;
    IParamBlock2* block = Block();
    ICurveCtl* control = CurveControl();
    ICurve* curve = control ? control->GetControlCurve(0) : nullptr;
    const wchar_t* section = GetIniSection();
    const wchar_t* curveSection = GetCurveIniKey();
    const bool written = WriteOrReport(*ini, [&](IniHandler& target) {
        if (section && block) SaveParamBlockToIni(target, section, block);
        if (curveSection && curve) SaveCurveToIni(target, curveSection, curve);
    });
    if (written && section && block) LoadParamDefaultsFromIniOfBlock(*ini, section, block);
}
