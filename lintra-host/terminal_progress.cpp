#include "lintra-host/terminal_progress.h"

#include <algorithm>

#include "host/base/strings.h"
#include "host/win/progress_bar.h"
#include "host/win/window.h"

namespace lintrahost {
namespace {

// The plug-in's progress window: the title line and the overall bar; the other bars are
// the workers' own. Bars elsewhere are not shown.
constexpr int TitleId = 1002;
constexpr int OverallBarId = 1003;
// Longer status lines are cut, so that a narrow terminal does not wrap them.
constexpr std::size_t MaxStatusLength = 110;

std::wstring TextOf(HWND window) {
    const int length = window ? GetWindowTextLengthW(window) : 0;
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

}  // namespace

TerminalProgress::TerminalProgress(std::FILE* out, bool interactive)
    : out(out), interactive(interactive) {
    host::SetProgressBarObserver([this](HWND bar, int, int, int) { OnBar(bar); });
    // A pass that finishes between two flushes leaves the bar where the last one left it
    // (100%); only its caption and title tell that it ran.
    host::SetWindowTextObserver([this](HWND window) { OnText(window); });
}

TerminalProgress::~TerminalProgress() {
    host::SetProgressBarObserver(nullptr);
    host::SetWindowTextObserver(nullptr);
    Finish();
}

void TerminalProgress::Finish() {
    if (!lineOpen) return;
    std::fputs("\r\033[K", out);
    std::fflush(out);
    lineOpen = false;
    shown.clear();
}

std::string TerminalProgress::StatusText(const std::wstring& caption, const std::wstring& title,
                                         int percent) {
    std::string text = host::ToUtf8(caption);
    if (!title.empty()) text += (text.empty() ? "" : "  ") + host::ToUtf8(title);
    if (percent >= 0) text += (text.empty() ? "" : "  ") + std::to_string(percent) + "%";
    return text;
}

void TerminalProgress::OnBar(HWND bar) {
    // The workers' bars move while the window still shows its layout's placeholder texts;
    // the overall bar moves once a pass reports.
    if (GetDlgCtrlID(bar) != OverallBarId) return;
    Show(GetParent(bar), true);
}

void TerminalProgress::OnText(HWND window) {
    // The progress window's caption or its title line, once its overall bar has moved.
    HWND progressWindow = GetDlgCtrlID(window) == TitleId ? GetParent(window) : window;
    if (progressWindow != pass.window) return;
    Show(progressWindow, false);
}

void TerminalProgress::Show(HWND window, bool barMoved) {
    HWND bar = GetDlgItem(window, OverallBarId);
    if (!bar) return;
    const std::wstring caption = TextOf(window);
    std::wstring title = TextOf(GetDlgItem(window, TitleId));
    if (window != pass.window) {
        pass = Pass{};
        pass.window = window;
        pass.caption = caption;
    } else if (caption != pass.caption) {
        // A new pass: the title and the bar still tell of the last one until they change.
        pass = {window, caption, title, true, true};
    }
    if (barMoved) pass.barStale = false;
    if (pass.titleStale && title != pass.staleTitle) pass.titleStale = false;
    if (pass.titleStale) title.clear();
    int percent = -1;
    if (interactive && !pass.barStale) {
        PBRANGE range;
        SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
        const long long span = static_cast<long long>(range.iHigh) - range.iLow;
        const long long pos = SendMessageW(bar, PBM_GETPOS, 0, 0);
        percent = span > 0
                      ? static_cast<int>(std::clamp((pos - range.iLow) * 100 / span, 0LL, 100LL))
                      : 0;
    }
    Write(StatusText(caption, title, percent), StatusText(caption, title, -1));
}

void TerminalProgress::SetHostTitle(const std::wstring& title) {
    hostTitle = title;
    Write(StatusText(L"", hostTitle, -1), StatusText(L"", hostTitle, -1));
}

void TerminalProgress::SetHostProgress(int done, int total) {
    if (total <= 0) return;
    const auto percent =
        static_cast<int>(std::clamp(static_cast<long long>(done) * 100 / total, 0LL, 100LL));
    Write(StatusText(L"", hostTitle, percent), StatusText(L"", hostTitle, -1));
}

void TerminalProgress::Write(std::string text, const std::string& plain) {
    if (!interactive) {
        // Only the words: a percentage per change would flood the log.
        if (plain != shown && !plain.empty()) std::fprintf(out, "%s\n", plain.c_str());
        shown = plain;
        return;
    }
    if (text.size() > MaxStatusLength) {
        std::size_t cut = MaxStatusLength - 3;
        // Never in the middle of a character.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text = text.substr(0, cut) + "...";
    }
    if (text == shown) return;
    std::fprintf(out, "\r%s\033[K", text.c_str());
    std::fflush(out);
    shown = text;
    lineOpen = true;
}

}  // namespace lintrahost
