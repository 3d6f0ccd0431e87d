#include "line/modeless_check_abort_callback.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <commctrl.h>
#include <maxapi.h>
#include <windows.h>

#include "frame/language.h"
#include "frame/message_box.h"
#include "frame/module_entry.h"

namespace {

constexpr int TitleId = 1002;
constexpr int OverallBarId = 1003;
constexpr int GroupBoxId = 1005;
constexpr int FirstLabelId = 1006;
constexpr int FirstBarId = 1007;
constexpr int CancelId = 2;
constexpr int ProgressDialogId = 9103;

// Sends pct + 1 before pct: the second position moves the bar without the control's
// lagging animation.
void SetBarPercent(HWND bar, int done, int total) {
    if (!bar) return;
    const int pct = total == 0 ? 0 : static_cast<int>(done * 100.0 / total + 0.5);
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(pct + 1), 0);
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(pct), 0);
}

int RectWidth(const RECT& r) {
    return r.right - r.left;
}
int RectHeight(const RECT& r) {
    return r.bottom - r.top;
}

}  // namespace

RECT GetWindowClientRectIn(HWND window, HWND reference) {
    RECT rect{};
    if (!window || !reference) return rect;
    GetWindowRect(window, &rect);
    POINT topLeft{rect.left, rect.top};
    POINT bottomRight{rect.right, rect.bottom};
    ScreenToClient(reference, &topLeft);
    ScreenToClient(reference, &bottomRight);
    return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

RECT GetDlgItemClientRect(HWND dialog, int id) {
    return GetWindowClientRectIn(GetDlgItem(dialog, id), dialog);
}

ModelessCheckAbortCallback::ModelessCheckAbortCallback(int threadCount, CheckAbortCallback* inner)
    : inner(inner) {
    if (IsQuietMode() || threadCount < 1) return;
    window = CreateDialogParamW(
        ModuleInstanceHandle,
        MAKEINTRESOURCEW(static_cast<WORD>(LocalizedDialogID(ProgressDialogId))),
        GetCOREInterface()->GetMAXHWnd(), DialogProc, reinterpret_cast<LPARAM>(this));
    if (!window) return;
    GetCOREInterface8()->RegisterDlgWnd(window);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetThreadCount(threadCount, inner);
}

ModelessCheckAbortCallback::~ModelessCheckAbortCallback() {
    if (!window) return;
    GetCOREInterface8()->UnRegisterDlgWnd(window);
    DestroyWindow(window);  // takes the rows with it
}

BOOL ModelessCheckAbortCallback::Check() {
    // The engine polls from the thread that owns the window, so a click on Cancel is
    // delivered here while the passes run.
    if (window) {
        MSG msg;
        while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    BOOL answer = aborted;
    if (inner && inner->Check()) answer |= 1;
    answer |= GetCOREInterface()->CheckForRenderAbort();
    return answer;
}

BOOL ModelessCheckAbortCallback::Progress(int done, int total) {
    SetBarPercent(overallBar, done, total);
    return FALSE;
}

void ModelessCheckAbortCallback::SetTitle(const MCHAR* title) {
    if (titleText) SetWindowTextW(titleText, title);
}

void ModelessCheckAbortCallback::SetCaption(const MCHAR* text) {
    if (window) SetWindowTextW(window, text);
}

BOOL ModelessCheckAbortCallback::SetThreadProgress(int index, int done, int total) {
    if (index >= 0 && index < ThreadRowCount())
        SetBarPercent(bars[static_cast<std::size_t>(index)], done, total);
    return FALSE;
}

void ModelessCheckAbortCallback::SetThreadText(int index, const MCHAR* text) {
    if (index >= 0 && index < ThreadRowCount() && labels[static_cast<std::size_t>(index)])
        SetWindowTextW(labels[static_cast<std::size_t>(index)], text);
}

HWND ModelessCheckAbortCallback::ThreadLabel(int index) const {
    return index >= 0 && index < ThreadRowCount() ? labels[static_cast<std::size_t>(index)]
                                                  : nullptr;
}

HWND ModelessCheckAbortCallback::ThreadBar(int index) const {
    return index >= 0 && index < ThreadRowCount() ? bars[static_cast<std::size_t>(index)] : nullptr;
}

void ModelessCheckAbortCallback::SetThreadCount(int threadCount, CheckAbortCallback* newInner) {
    inner = newInner;
    if (!window) return;
    const int n = std::max(threadCount, 1);
    const int m = std::max(ThreadRowCount(), 1);
    if (n == ThreadRowCount()) return;

    for (std::size_t k = 1; k < labels.size(); ++k) {
        if (labels[k]) DestroyWindow(labels[k]);
        if (bars[k]) DestroyWindow(bars[k]);
    }
    titleText = GetDlgItem(window, TitleId);
    overallBar = GetDlgItem(window, OverallBarId);
    labels.assign(static_cast<std::size_t>(n), nullptr);
    bars.assign(static_cast<std::size_t>(n), nullptr);
    labels[0] = GetDlgItem(window, FirstLabelId);
    bars[0] = GetDlgItem(window, FirstBarId);

    const RECT labelRect = GetDlgItemClientRect(window, FirstLabelId);
    const RECT barRect = GetDlgItemClientRect(window, FirstBarId);
    const int rowHeight = static_cast<int>(
        static_cast<float>(std::max(RectHeight(labelRect), RectHeight(barRect))) * 1.675f + 0.5f);
    const auto font = SendMessageW(labels[0], WM_GETFONT, 0, 0);
    for (int k = 1; k < n; ++k) {
        const int offset = k * rowHeight;
        HWND label =
            CreateWindowExW(0, L"Static", L"", WS_CHILD, labelRect.left, labelRect.top + offset,
                            RectWidth(labelRect), RectHeight(labelRect), window, nullptr,
                            ModuleInstanceHandle, nullptr);
        if (label) SendMessageW(label, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
        HWND bar = CreateWindowExW(0, L"msctls_progress32", L"", WS_CHILD | WS_BORDER, barRect.left,
                                   barRect.top + offset, RectWidth(barRect), RectHeight(barRect),
                                   window, nullptr, ModuleInstanceHandle, nullptr);
        if (label) ShowWindow(label, SW_SHOW);
        if (bar) ShowWindow(bar, SW_SHOW);
        labels[static_cast<std::size_t>(k)] = label;
        bars[static_cast<std::size_t>(k)] = bar;
    }
    for (int k = 0; k < n; ++k) {
        SetThreadText(k, (L"Thread " + std::to_wstring(k)).c_str());
        SetThreadProgress(k, 0, 1);
    }

    const int growth = (n - m) * rowHeight;
    if (HWND group = GetDlgItem(window, GroupBoxId)) {
        const RECT r = GetWindowClientRectIn(group, window);
        MoveWindow(group, r.left, r.top, RectWidth(r), RectHeight(r) + growth, TRUE);
    }
    if (HWND cancel = GetDlgItem(window, CancelId)) {
        const RECT r = GetWindowClientRectIn(cancel, window);
        MoveWindow(cancel, r.left, r.top + growth, RectWidth(r), RectHeight(r), TRUE);
    }
    RECT frame{};
    GetWindowRect(window, &frame);
    // Shrunk to nothing first, so the resized window repaints as a whole once shown.
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
    ShowWindow(window, SW_SHOW);
    SetWindowPos(window, nullptr, 0, 0, RectWidth(frame), RectHeight(frame) + growth,
                 SWP_NOMOVE | SWP_NOZORDER);
    UpdateWindow(window);
}

INT_PTR CALLBACK ModelessCheckAbortCallback::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                                        LPARAM /*lParam*/) {
    if (message != WM_COMMAND || LOWORD(wParam) != CancelId || HIWORD(wParam) != 0) return FALSE;
    auto* self =
        reinterpret_cast<ModelessCheckAbortCallback*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
    if (self) self->aborted = 1;
    GetCOREInterface()->AbortRender();
    return TRUE;
}
