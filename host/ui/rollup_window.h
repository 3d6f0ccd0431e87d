#pragma once
// The host's rollup window: a column of pages, each a child dialog made from a template, with
// a title, a category and an open or closed state. Pages are stacked top to bottom in the
// order of their category, then of their appending, each below a title bar.

#include <string>
#include <vector>

#include "host/base/win_types.h"
#include "host/win/dialog.h"
#include "host/win/show_commands.h"
#include "host/win/window.h"

constexpr int ROLLUP_CAT_STANDARD = 4000;

// What a plug-in sees of a rollup window; the host implements it.
class IRollupWindow {
public:
    virtual ~IRollupWindow() = default;
    // The whole window, or one page.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Show(int index) = 0;
    virtual void Hide(int index) = 0;
    // Null for an index out of range.
    virtual HWND GetPanelDlg(int index) = 0;
    // The index of the page whose dialog is hWnd, or -1.
    virtual int GetPanelIndex(HWND hWnd) = 0;
    virtual void SetPanelTitle(int index, const MCHAR* title) = 0;
    // Makes a page from the dialog template (param reaches WM_INITDIALOG) and answers its
    // index, or -1 when the dialog cannot be made.
    virtual int AppendRollup(HINSTANCE hInst, const MCHAR* dlgTemplate, DLGPROC dlgProc,
                             const MCHAR* title, LPARAM param = 0, DWORD flags = 0,
                             int category = ROLLUP_CAT_STANDARD) = 0;
    // Destroys `count` pages from `index` (clipped to the pages there are).
    virtual void DeleteRollup(int index, int count) = 0;
    virtual void SetPageDlgHeight(int index, int height) = 0;
    virtual int GetNumPanels() = 0;
    virtual BOOL IsPanelOpen(int index) = 0;
    virtual void SetPanelOpen(int index, BOOL isOpen, BOOL ignoreFlags = TRUE) = 0;
};

namespace host {

// The stand-in's rollup window, one per window of the class "RollupWindow".
class RollupWindow final : public IRollupWindow {
public:
    static constexpr int TitleHeight = 16;  // pixels above each page

    explicit RollupWindow(HWND window) : window(window) {}

    void Show() override { ShowWindow(window, SW_SHOW); }
    void Hide() override { ShowWindow(window, SW_HIDE); }
    void Show(int index) override;
    void Hide(int index) override;
    HWND GetPanelDlg(int index) override;
    int GetPanelIndex(HWND hWnd) override;
    void SetPanelTitle(int index, const MCHAR* title) override;
    int AppendRollup(HINSTANCE hInst, const MCHAR* dlgTemplate, DLGPROC dlgProc, const MCHAR* title,
                     LPARAM param = 0, DWORD flags = 0,
                     int category = ROLLUP_CAT_STANDARD) override;
    void DeleteRollup(int index, int count) override;
    void SetPageDlgHeight(int index, int height) override;
    int GetNumPanels() override { return static_cast<int>(pages.size()); }
    BOOL IsPanelOpen(int index) override;
    void SetPanelOpen(int index, BOOL isOpen, BOOL ignoreFlags = TRUE) override;

    HWND GetHWnd() const { return window; }
    // Destroys every page.
    void DeleteAll();
    // Empty for an index out of range.
    const wchar_t* GetPanelTitle(int index) const;
    int GetPanelCategory(int index) const;

private:
    struct Page {
        HWND dialog = nullptr;
        std::wstring title;
        int category = ROLLUP_CAT_STANDARD;
        int height = 0;  // pixels of the page below its title
        bool open = true;
        bool shown = true;
    };

    bool Valid(int index) const { return index >= 0 && index < static_cast<int>(pages.size()); }
    void Layout();

    HWND window;
    std::vector<Page> pages;
};

// Every rollup window of the stand-in is its own; null stays null.
inline RollupWindow* AsRollupWindow(IRollupWindow* rollup) {
    return static_cast<RollupWindow*>(rollup);
}

}  // namespace host

// Null for a window that is not a rollup window. The window owns the interface.
IRollupWindow* GetIRollup(HWND window);
void ReleaseIRollup(IRollupWindow* rollup);

// Lets the rollup scroll when the user drags a page's background. Nothing scrolls in the
// stand-in, so the message is only accepted.
void RollupMouseMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace host {

void RegisterRollupWindowClass();

}  // namespace host
