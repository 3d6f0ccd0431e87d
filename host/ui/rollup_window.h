#pragma once
// The host's rollup window: a column of pages, each a child dialog made from a template, with
// a title, a category and an open or closed state. Pages are stacked top to bottom in the
// order of their category, then of their appending, each below a title bar.

#include <string>
#include <vector>

#include "host/base/win_types.h"
#include "host/win/dialog.h"
#include "host/win/window.h"

constexpr int ROLLUP_CAT_STANDARD = 4000;

class IRollupWindow {
public:
    static constexpr int TitleHeight = 16;  // pixels above each page

    explicit IRollupWindow(HWND window) : window(window) {}

    HWND GetHWnd() const { return window; }
    // Destroys every page.
    void DeleteAll();
    // Destroys `count` pages from `index` (clipped to the pages there are).
    void DeleteRollup(int index, int count = 1);
    // The index of the page whose dialog is `dialog`, or -1.
    int GetPanelIndex(HWND dialog) const;
    // Makes a page from the dialog template (param reaches WM_INITDIALOG) and answers its
    // index, or -1 when the dialog cannot be made.
    int AppendRollup(HINSTANCE instance, LPCWSTR dialogTemplate, DLGPROC procedure, LPCWSTR title,
                     LPARAM param = 0, DWORD flags = 0, int category = ROLLUP_CAT_STANDARD);
    int GetNumPanels() const { return static_cast<int>(pages.size()); }
    // Null or empty for an index out of range.
    HWND GetPanelDlg(int index) const;
    const wchar_t* GetPanelTitle(int index) const;
    int GetPanelCategory(int index) const;
    void SetPageDlgHeight(int index, int height);
    void SetTitle(int index, LPCWSTR title);
    void Show(int index);
    void Hide(int index);
    void SetPanelOpen(int index, BOOL open);
    BOOL IsPanelOpen(int index) const;

private:
    struct Page {
        HWND dialog = nullptr;
        std::wstring title;
        int category = ROLLUP_CAT_STANDARD;
        int height = 0;  // pixels of the page below its title
        bool open = true;
        bool shown = true;
    };

    bool Valid(int index) const { return index >= 0 && index < GetNumPanels(); }
    void Layout();

    HWND window;
    std::vector<Page> pages;
};

// Null for a window that is not a rollup window. The window owns the interface.
IRollupWindow* GetIRollup(HWND window);
void ReleaseIRollup(IRollupWindow* rollup);

// Lets the rollup scroll when the user drags a page's background. Nothing scrolls in the
// stand-in, so the message is only accepted.
void RollupMouseMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace host {

void RegisterRollupWindowClass();

}  // namespace host
