#include "lintra-host/terminal_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "host/base/strings.h"
#include "host/win/progress_bar.h"
#include "host/win/window.h"
#include "lintra-host/shown_text.h"

namespace lintrahost {
namespace {

// The plug-in's progress window: the title line and the overall bar; the other bars are
// the workers' own. Bars elsewhere are not shown.
constexpr int TitleId = 1002;
constexpr int OverallBarId = 1003;
constexpr std::string_view Ellipsis = "...";

// Characters a terminal draws two cells wide: CJK, Hangul, full-width forms.
bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// The UTF-8 sequence starting at `at`: its length and code point (a stray byte is one cell).
std::pair<std::size_t, char32_t> NextCharacter(const std::string& text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80    ? 1
                               : lead >= 0xF0 ? 4
                               : lead >= 0xE0 ? 3
                               : lead >= 0xC0 ? 2
                                              : 1;
    if (at + length > text.size()) return {1, lead};
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return {length, c};
}

std::wstring TextOf(HWND window) {
    const int length = window ? GetWindowTextLengthW(window) : 0;
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

// The words of a status: a progress window's caption and title line, or the host's title.
std::string StatusWords(const std::wstring& caption, const std::wstring& title) {
    std::string text = host::ToUtf8(caption);
    if (!title.empty()) text += (text.empty() ? "" : "  ") + host::ToUtf8(title);
    // The plug-in's titles carry names (a line set's), which reach the terminal as text.
    return ShownText(text);
}

}  // namespace

TerminalProgress::TerminalProgress(std::FILE* out, bool interactive, int columns)
    : TerminalProgress(out, interactive, [columns] { return columns; }) {}

TerminalProgress::TerminalProgress(std::FILE* out, bool interactive, std::function<int()> columns)
    : out(out), interactive(interactive), columns(std::move(columns)) {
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

void TerminalProgress::OnBar(HWND bar) {
    // The workers' bars move while the window still shows its layout's placeholder texts;
    // the overall bar moves once a pass reports.
    if (GetDlgCtrlID(bar) != OverallBarId) return;
    Show(GetParent(bar), true);
}

void TerminalProgress::OnText(HWND window) {
    // The progress window's caption or its title line, once its overall bar has moved.
    const bool isTitle = GetDlgCtrlID(window) == TitleId;
    HWND progressWindow = isTitle ? GetParent(window) : window;
    if (isTitle && std::find(titled.begin(), titled.end(), progressWindow) == titled.end())
        titled.push_back(progressWindow);
    if (progressWindow != pass.window) return;
    Show(progressWindow, false);
}

void TerminalProgress::Show(HWND window, bool barMoved) {
    HWND bar = GetDlgItem(window, OverallBarId);
    if (!bar) return;
    const std::wstring caption = TextOf(window);
    std::wstring title;
    if (std::find(titled.begin(), titled.end(), window) != titled.end())
        title = TextOf(GetDlgItem(window, TitleId));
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
    Write(StatusWords(caption, title), percent);
}

void TerminalProgress::SetHostTitle(const std::wstring& title) {
    hostTitle = title;
    Write(StatusWords(L"", hostTitle), -1);
}

void TerminalProgress::SetHostProgress(int done, int total) {
    if (total <= 0) return;
    const auto percent =
        static_cast<int>(std::clamp(static_cast<long long>(done) * 100 / total, 0LL, 100LL));
    Write(StatusWords(L"", hostTitle), percent);
}

void TerminalProgress::Write(const std::string& words, int percent) {
    if (!interactive) {
        // Only the words: a percentage per change would flood the log.
        if (words != shown && !words.empty()) std::fprintf(out, "%s\n", words.c_str());
        shown = words;
        return;
    }
    // One cell short of the width: a line that fills the last cell wraps on some terminals.
    const std::string text = FitStatus(words, percent, columns() - 1);
    if (text == shown) return;
    std::fprintf(out, "\r%s\033[K", text.c_str());
    std::fflush(out);
    shown = text;
    lineOpen = true;
}

std::string TerminalProgress::FitToColumns(const std::string& text, int columns) {
    const auto limit = static_cast<std::size_t>(std::max(columns, 0));
    // Too narrow for the ellipsis and a character: the text is cut bare.
    const std::string_view ellipsis = limit > Ellipsis.size() ? Ellipsis : "";
    std::size_t cells = 0;
    std::size_t fitsWithEllipsis = 0;  // bytes that leave room for the ellipsis
    for (std::size_t at = 0; at < text.size();) {
        const auto [length, c] = NextCharacter(text, at);
        cells += IsWide(c) ? 2 : 1;
        if (cells > limit) return text.substr(0, fitsWithEllipsis) + std::string(ellipsis);
        at += length;
        if (cells + ellipsis.size() <= limit) fitsWithEllipsis = at;
    }
    return text;
}

std::string TerminalProgress::FitStatus(const std::string& words, int percent, int columns) {
    if (percent < 0) return FitToColumns(words, columns);
    const std::string figure = std::to_string(percent) + "%";
    if (words.empty()) return FitToColumns(figure, columns);
    constexpr std::string_view Gap = "  ";
    const int room = columns - static_cast<int>(figure.size() + Gap.size());
    // Without room for a word cut short, the figure alone says the most; a figure cut short
    // would tell a wrong one.
    if (room <= static_cast<int>(Ellipsis.size()))
        return static_cast<int>(figure.size()) <= columns ? figure : FitToColumns(words, columns);
    return FitToColumns(words, room) + std::string(Gap) + figure;
}

int TerminalColumns(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    if (const char* text = std::getenv("COLUMNS")) {
        const int n = std::atoi(text);
        if (n > 0) return n;
    }
    return TerminalProgress::DefaultColumns;
}

TerminalProgress StandardErrorProgress() {
    return TerminalProgress(stderr, isatty(STDERR_FILENO) != 0,
                            [] { return TerminalColumns(STDERR_FILENO); });
}

}  // namespace lintrahost
