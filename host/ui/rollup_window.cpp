#include "host/ui/rollup_window.h"

#include <algorithm>

#include "host/ui/custom_control_internal.h"
#include "host/ui/custom_controls.h"

namespace {

host::ui_internal::ControlRegistry<IRollupWindow>& Rollups() {
    static host::ui_internal::ControlRegistry<IRollupWindow> registry;
    return registry;
}

LRESULT CALLBACK RollupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) Rollups().Make(window);
    if (message == WM_NCDESTROY) Rollups().Drop(window);
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void IRollupWindow::DeleteAll() {
    // Taken out first: a page's WM_DESTROY may ask the rollup about its pages.
    std::vector<Page> old;
    old.swap(pages);
    for (const Page& p : old)
        if (IsWindow(p.dialog)) DestroyWindow(p.dialog);
}

void IRollupWindow::DeleteRollup(int index, int count) {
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

int IRollupWindow::GetPanelIndex(HWND dialog) const {
    for (int i = 0; i < GetNumPanels(); ++i)
        if (dialog != nullptr && pages[static_cast<std::size_t>(i)].dialog == dialog) return i;
    return -1;
}

int IRollupWindow::AppendRollup(HINSTANCE instance, LPCWSTR dialogTemplate, DLGPROC procedure,
                                LPCWSTR title, LPARAM param, DWORD, int category) {
    HWND dialog = CreateDialogParamW(instance, dialogTemplate, window, procedure, param);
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

HWND IRollupWindow::GetPanelDlg(int index) const {
    return Valid(index) ? pages[static_cast<std::size_t>(index)].dialog : nullptr;
}

const wchar_t* IRollupWindow::GetPanelTitle(int index) const {
    return Valid(index) ? pages[static_cast<std::size_t>(index)].title.c_str() : L"";
}

int IRollupWindow::GetPanelCategory(int index) const {
    return Valid(index) ? pages[static_cast<std::size_t>(index)].category : 0;
}

void IRollupWindow::SetPageDlgHeight(int index, int height) {
    if (!Valid(index) || height < 0) return;
    pages[static_cast<std::size_t>(index)].height = height;
    Layout();
}

void IRollupWindow::SetTitle(int index, LPCWSTR title) {
    if (Valid(index)) pages[static_cast<std::size_t>(index)].title = title != nullptr ? title : L"";
}

void IRollupWindow::Show(int index) {
    if (!Valid(index)) return;
    pages[static_cast<std::size_t>(index)].shown = true;
    Layout();
}

void IRollupWindow::Hide(int index) {
    if (!Valid(index)) return;
    pages[static_cast<std::size_t>(index)].shown = false;
    Layout();
}

void IRollupWindow::SetPanelOpen(int index, BOOL open) {
    if (!Valid(index)) return;
    pages[static_cast<std::size_t>(index)].open = open != FALSE;
    Layout();
}

BOOL IRollupWindow::IsPanelOpen(int index) const {
    return Valid(index) && pages[static_cast<std::size_t>(index)].open;
}

void IRollupWindow::Layout() {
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
