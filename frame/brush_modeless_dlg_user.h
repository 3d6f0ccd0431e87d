#pragma once
// What an object offers to be edited in a floating editor window (brush settings, brush
// details, reduction settings): its rollout pages and its name.

#include <span>
#include <string>

#include <windows.h>

class IParamMap2;

// One rollout page of a floating editor. The editor makes the empty page window; the
// edited object fills in the parameter map it builds inside that window and the title.
struct SubObjectEditorPage {
    HWND window = nullptr;
    int rollupIndex = -1;  // the page's index in the editor's rollup window
    IParamMap2* map = nullptr;
    std::wstring title;
};

class BrushModelessDlgUser {
public:
    virtual ~BrushModelessDlgUser() = default;

    virtual int GetModelessPageCount() = 0;
    // Editing begins in the editor's rollup window; `root` is the object that owns the
    // editor (this object itself, or the one it was opened from). Fixed pages of the
    // object's own go in here, before the parameter pages.
    virtual void BeginModelessEdit(HWND rollupWindow, BrushModelessDlgUser* root) = 0;
    // Fills every page record: a parameter map made inside the record's window, and a title.
    virtual void CreateModelessPages(std::span<SubObjectEditorPage> pages) = 0;
    virtual std::wstring GetModelessName() = 0;
    virtual void SetModelessName(const std::wstring& name) = 0;
};
