#pragma once
// Dialog templates as the resource compiler lays them out: constant records linked into the
// module that owns them, read by the window layer when it builds a dialog or a rollout.

#include <span>

#include "host/base/win_types.h"

namespace host {

// Position and size in dialog units (host/res/dialog_units.h converts them to pixels).
struct DialogRect {
    short x = 0;
    short y = 0;
    short cx = 0;  // width
    short cy = 0;  // height
    bool operator==(const DialogRect&) const = default;
};

struct DialogControl {
    const wchar_t* className = L"";  // window class: "Button", "Static", "msctls_progress32", ...
    int id = 0;                      // -1 for controls nobody addresses
    DWORD style = 0;
    DWORD exStyle = 0;
    DialogRect rect;
    const wchar_t* text = L"";  // never null
};

struct DialogTemplate {
    WORD id = 0;
    LANGID language = 0;  // 0 = language-neutral
    DWORD style = 0;
    DWORD exStyle = 0;
    const wchar_t* fontName = L"MS UI Gothic";
    int pointSize = 9;
    const wchar_t* title = L"";
    DialogRect rect;
    std::span<const DialogControl> controls;  // in template (tab) order
};

}  // namespace host
