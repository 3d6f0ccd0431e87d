#pragma once
// Shows the render's progress window on a terminal: its caption, its title line and the
// overall bar as one status line redrawn in place whenever one of them changes; and the
// host's own progress (reading the scene, preparing and shading the frame) as its title and
// percentage. On anything else (a log file, a pipe) it writes a plain line only when a
// caption or title changes, so logs stay readable.
//
// The status line is cut to the terminal's width as it is at each redraw: a longer one would
// wrap, and the rows it wrapped onto would stay behind when it is redrawn. The words give way
// and the percentage stays, as it is what moves. A title line the plug-in has not set yet
// still holds its dialog's placeholder text, which the window does not show a user either, so
// it is left out.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host/base/win_types.h"

namespace lintrahost {

// Watches the progress bars from construction to destruction (one at a time).
class TerminalProgress {
public:
    // `interactive`: `out` is a terminal `columns` wide.
    TerminalProgress(std::FILE* out, bool interactive, int columns = DefaultColumns);
    // `columns` answers the terminal's width at each redraw, which a resize changes.
    TerminalProgress(std::FILE* out, bool interactive, std::function<int()> columns);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // The status line goes, so the next output starts on a clean line.
    void Finish();

    // The host's own progress, as its render progress callback is told it: a title starts
    // a step without a percentage, which the step's progress (done of total) then shows.
    void SetHostTitle(const std::wstring& title);
    void SetHostProgress(int done, int total);

    static constexpr int DefaultColumns = 80;

    // The text cut to fit `columns` terminal cells with "..." (wide characters take two);
    // narrower than "..." itself, cut without it.
    static std::string FitToColumns(const std::string& text, int columns);

    // The status line for `words` and a percentage (none when negative) in `columns` cells:
    // the words are cut first, so the figure stays in sight.
    static std::string FitStatus(const std::string& words, int percent, int columns);

private:
    void OnBar(HWND bar);
    void OnText(HWND window);
    // Shows the progress window's caption, title and overall bar.
    void Show(HWND window, bool barMoved);
    // Writes the status: in place on a terminal, fitted to its width, else the words as a
    // line of their own when they changed (no percentage).
    void Write(const std::string& words, int percent);

    // The pass the progress window shows, known by its caption.
    struct Pass {
        HWND window = nullptr;  // the progress window whose overall bar has moved
        std::wstring caption;
        std::wstring staleTitle;  // the last pass's title, left until the new one sets its own
        bool titleStale = false;
        bool barStale = false;  // the bar stands where the last pass left it
    };

    std::FILE* out;
    bool interactive;
    std::function<int()> columns;
    std::vector<HWND> titled;  // progress windows whose title line was set while watched
    std::string shown;         // the status line on screen (interactive) or the last text written
    bool lineOpen = false;
    Pass pass;
    std::wstring hostTitle;
};

// The width of the terminal at `fd`: its window size, else $COLUMNS, else DefaultColumns.
int TerminalColumns(int fd);

// Progress on the program's stderr: in place when it is a terminal, as wide as it is at
// each redraw.
TerminalProgress StandardErrorProgress();

}  // namespace lintrahost
