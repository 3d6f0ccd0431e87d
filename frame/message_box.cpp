#include "frame/message_box.h"

#include <maxapi.h>
#include <windows.h>

namespace {

constexpr int QuietAnswer = 2;  // IDCANCEL
constexpr const wchar_t* Caption = L"Lintra 4";

}  // namespace

bool IsQuietMode() {
    Interface* core = GetCOREInterface();
    return core != nullptr && core->GetQuietMode();
}

std::wstring MessageBoxText(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
        if (text[i] == L'\n') out += L"\t\t";
        out += text[i];
    }
    out += L"\t\t";
    return out;
}

int MessageBoxUnlessQuiet(HWND owner, const wchar_t* text, UINT flags) {
    if (IsQuietMode()) return QuietAnswer;
    const std::wstring shown = MessageBoxText(text != nullptr ? text : L"");
    return MessageBoxW(owner, shown.c_str(), Caption, flags);
}

int ShowMessage(const wchar_t* text, UINT flags) {
    Interface* core = GetCOREInterface();
    return MessageBoxUnlessQuiet(core != nullptr ? core->GetMAXHWnd() : nullptr, text, flags);
}
