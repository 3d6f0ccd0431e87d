#include "host/ui/rollup_window.h"

#include <algorithm>

#include "host/ui/custom_control_internal.h"
#include "host/ui/custom_controls.h"

namespace {

host::ui_internal::ControlRegistry<host::RollupWindow>& Rollups() {
    static host::ui_internal::ControlRegistry<host::RollupWindow> registry;
    return registry;
}

LRESULT CALLBACK RollupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) Rollups().Make(window);
    if (message == WM_NCDESTROY) Rollups().Drop(window);
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

namespace host {

void RollupWindow::DeleteAll() {
    // Taken out first: a page's WM_DESTROY may ask the rollup about its pages.
    std::vector<Page> old;
    old.swap(pages);
    for (const Page& p : old)
        if (IsWindow(p.dialog)) DestroyWindow(p.dialog);
}

void RollupWindow::DeleteRollup(int index, int count) {
    if (!Valid(index) || count <= 0) return;
    const auto first = pages.begin() + index;
    const auto last = first + std::min(count, GetNumPanels() - index);
    // Taken out first, as in DeleteAll.
    std::vector<Page> old(first, last);
    pages.erase(first, last);
    for (const Page& p : old)
        if (IsWindow(p.dialog)) DestroyWindow(p.dialog);
    Layout();
}

int RollupWindow::GetPanelIndex(HWND hWnd) {
    for (int i = 0; i < GetNumPanels(); ++i)
        if (hWnd != nullptr && pages[static_cast<std::size_t>(i)].dialog == hWnd) return i;
    return -1;
}

int RollupWindow::AppendRollup(HINSTANCE hInst, const MCHAR* dlgTemplate, DLGPROC dlgProc,
                               const MCHAR* title, LPARAM param, DWORD, int category) {
    HWND dialog = CreateDialogParamW(hInst, dlgTemplate, window, dlgProc, param);
    if (dialog == nullptr) return -1;
    Page page;
    page.dialog = dialog;
    page.title = title != nullptr ? title : L"";
    page.category = category;
    RECT r;
    GetWindowRect(dialog, &r);
    page.height = r.bottom - r.top;
    // Stable: pages of one category keep the order they were appended in.
    auto at = std::upper_bound(pages.begin(), pages.end(), category,
                               [](int c, const Page& p) { return c < p.category; });
    const int index = static_cast<int>(at - pages.begin());
    pages.insert(at, page);
    ShowWindow(dialog, SW_SHOW);
    Layout();
    return index;
}

HWND RollupWindow::GetPanelDlg(int index) {
    return Valid(index) ? pages[static_cast<std::size_t>(index)].dialog : nullptr;
}

const wchar_t* RollupWindow::GetPanelTitle(int index) const {
    return Valid(index) ? pages[static_cast<std::size_t>(index)].title.c_str() : L"";
}

int RollupWindow::GetPanelCategory(int index) const {
    return Valid(index) ? pages[static_cast<std::size_t>(index)].category : 0;
}

void RollupWindow::SetPageDlgHeight(int index, int height) {
    if (!Valid(index) || height < 0) return;
    pages[static_cast<std::size_t>(index)].height = height;
    Layout();
}

void RollupWindow::SetPanelTitle(int index, const MCHAR* title) {
    if (Valid(index)) pages[static_cast<std::size_t>(index)].title = title != nullptr ? title : L"";
}

void RollupWindow::Show(int index) {
    if (!Valid(index)) return;
    pages[static_cast<std::size_t>(index)].shown = true;
    Layout();
}

void RollupWindow::Hide(int index) {
    if (!Valid(index)) return;
    pages[static_cast<std::size_t>(index)].shown = false;
    Layout();
}

// The stand-in's pages carry no flags that could keep one open, so ignoreFlags changes
// nothing.
void RollupWindow::SetPanelOpen(int index, BOOL isOpen, BOOL /*ignoreFlags*/) {
    if (!Valid(index)) return;
    pages[static_cast<std::size_t>(index)].open = isOpen != FALSE;
    Layout();
}

BOOL RollupWindow::IsPanelOpen(int index) {
    return Valid(index) && pages[static_cast<std::size_t>(index)].open;
}

void RollupWindow::Layout() {
    RECT client;
    GetClientRect(window, &client);
    int y = 0;
    for (const Page& p : pages) {
        if (!IsWindow(p.dialog)) continue;
        if (!p.shown) {
            ShowWindow(p.dialog, SW_HIDE);
            continue;
        }
        y += TitleHeight;
        if (p.open) {
            MoveWindow(p.dialog, 0, y, client.right - client.left, p.height, TRUE);
            ShowWindow(p.dialog, SW_SHOW);
            y += p.height;
        } else {
            ShowWindow(p.dialog, SW_HIDE);
        }
    }
}

}  // namespace host

IRollupWindow* GetIRollup(HWND window) {
    host::RegisterCustomControls();
    return Rollups().Find(window);
}

void ReleaseIRollup(IRollupWindow*) {}

void RollupMouseMessage(HWND, UINT, WPARAM, LPARAM) {}

namespace host {

void RegisterRollupWindowClass() {
    ui_internal::RegisterControlClass(L"RollupWindow", RollupProc);
}

}  // namespace host
