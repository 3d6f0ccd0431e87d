#include "lintra-host/terminal_progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "host/win/dialog.h"
#include "host/win/message_pump.h"
#include "host/win/progress_bar.h"
#include "host/win/standard_controls.h"
#include "host/win/window.h"

namespace {

// A stand-in for the plug-in's progress window: a caption, the title line (1002) with its
// dialog's placeholder text, the overall bar (1003) and one worker bar. Tests set the
// title as the plug-in does, once the progress is watched.
class ProgressWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::RegisterStandardControls();
        window = CreateWindowExW(0, L"Static", L"Processing: [Line] drawing.", WS_POPUP, 0, 0, 200,
                                 100, nullptr, nullptr, nullptr, nullptr);
        title = Child(L"Static", 1002);
        overall = Child(L"msctls_progress32", 1003);
        worker = Child(L"msctls_progress32", 1007);
        SetWindowTextW(title, L"Title");
        SendMessageW(overall, PBM_SETRANGE32, 0, 1000);
        out = std::tmpfile();
        ASSERT_NE(out, nullptr);
    }
    void TearDown() override {
        std::fclose(out);
        host::ResetWindows();
    }
    HWND Child(const wchar_t* cls, int id) {
        return CreateWindowExW(0, cls, L"", WS_CHILD, 0, 0, 10, 10, window,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    // Moves a bar and lets the window paint, as the plug-in's abort check does.
    void SetBar(HWND bar, int pos) {
        SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(pos), 0);
        Paint();
    }
    void Paint() {
        MSG msg;
        while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    std::string Written() {
        std::fflush(out);
        std::rewind(out);
        std::string text;
        for (int c; (c = std::fgetc(out)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }

    HWND window = nullptr;
    HWND title = nullptr;
    HWND overall = nullptr;
    HWND worker = nullptr;
    std::FILE* out = nullptr;
};

TEST_F(ProgressWindowTest, TerminalShowsCaptionTitleAndOverallPercentInPlace) {
    {
        lintrahost::TerminalProgress progress(out, true);
        SetWindowTextW(title, L"strokes");
        SetBar(overall, 250);
        SetBar(worker, 70);    // a worker's bar: not shown
        SetBar(overall, 251);  // same percentage: not redrawn
        SetBar(overall, 1000);
    }
    const std::string shown = Written();
    EXPECT_EQ(shown,
              "\rProcessing: [Line] drawing.  strokes  25%\033[K"
              "\rProcessing: [Line] drawing.  strokes  100%\033[K"
              "\r\033[K");
    SetBar(overall, 10);
    EXPECT_EQ(Written(), shown) << "nothing is shown once it is gone";
}

// The plug-in sends a bar one step ahead and then its real position; the terminal shows
// where the bar was left, so the figure never steps back.
TEST_F(ProgressWindowTest, AStepAheadThatIsTakenBackIsNeverShown) {
    {
        lintrahost::TerminalProgress progress(out, true);
        SetWindowTextW(title, L"strokes");
        for (int pct : {0, 1, 2}) {
            SendMessageW(overall, PBM_SETPOS, static_cast<WPARAM>(10 * (pct + 1)), 0);
            SendMessageW(overall, PBM_SETPOS, static_cast<WPARAM>(10 * pct), 0);
            Paint();
        }
    }
    EXPECT_EQ(Written(),
              "\rProcessing: [Line] drawing.  strokes  0%\033[K"
              "\rProcessing: [Line] drawing.  strokes  1%\033[K"
              "\rProcessing: [Line] drawing.  strokes  2%\033[K"
              "\r\033[K");
}

// The host's own steps (reading the scene, shading) show their title and percentage; a log
// gets their titles.
TEST_F(ProgressWindowTest, TheHostsOwnProgressShowsItsTitleAndPercent) {
    for (bool interactive : {true, false}) {
        SCOPED_TRACE(interactive);
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        std::swap(out, file);
        {
            lintrahost::TerminalProgress progress(out, interactive);
            progress.SetHostTitle(L"Reading blocks.obj");
            progress.SetHostProgress(450, 1000);
            progress.SetHostProgress(1000, 1000);
            progress.SetHostTitle(L"Rendering image");
            progress.SetHostProgress(3, 480);
        }
        EXPECT_EQ(Written(), interactive ? "\rReading blocks.obj\033[K"
                                           "\rReading blocks.obj  45%\033[K"
                                           "\rReading blocks.obj  100%\033[K"
                                           "\rRendering image\033[K"
                                           "\rRendering image  0%\033[K"
                                           "\r\033[K"
                                         : "Reading blocks.obj\nRendering image\n");
        std::swap(out, file);
        std::fclose(file);
    }
}

TEST_F(ProgressWindowTest, ALogGetsOnePlainLinePerText) {
    {
        lintrahost::TerminalProgress progress(out, false);
        SetWindowTextW(title, L"strokes");
        SetBar(overall, 100);
        SetBar(overall, 200);
        SetWindowTextW(title, L"fills");
        SetBar(overall, 300);
    }
    EXPECT_EQ(Written(),
              "Processing: [Line] drawing.  strokes\n"
              "Processing: [Line] drawing.  fills\n");
}

// A pass that finishes between two reports leaves the bar where the last pass left it:
// its caption and title still show, and the last pass's title and percent do not.
TEST_F(ProgressWindowTest, EachPassShowsThoughTheBarStaysAtTheEnd) {
    {
        lintrahost::TerminalProgress progress(out, true);
        SetWindowTextW(title, L"strokes");
        SetBar(overall, 1000);
        SetWindowTextW(window, L"Processing: [Line] edge connection.");
        SetWindowTextW(title, L"[Phase 1] 3 / 3");
        SetBar(overall, 1000);  // unchanged: no event
        SetWindowTextW(window, L"Processing: [Line] drawing.");
        SetBar(overall, 0);
    }
    EXPECT_EQ(Written(),
              "\rProcessing: [Line] drawing.  strokes  100%\033[K"
              "\rProcessing: [Line] edge connection.\033[K"
              "\rProcessing: [Line] edge connection.  [Phase 1] 3 / 3\033[K"
              "\rProcessing: [Line] drawing.\033[K"
              "\rProcessing: [Line] drawing.  0%\033[K"
              "\r\033[K");
}

TEST_F(ProgressWindowTest, ALogGetsALinePerPass) {
    {
        lintrahost::TerminalProgress progress(out, false);
        SetWindowTextW(title, L"strokes");
        SetBar(overall, 1000);
        SetWindowTextW(window, L"Processing: [Line] edge connection.");
        SetWindowTextW(title, L"[Phase 3] 2 / 2");
        SetWindowTextW(window, L"Processing: [Line] drawing.");
    }
    EXPECT_EQ(Written(),
              "Processing: [Line] drawing.  strokes\n"
              "Processing: [Line] edge connection.\n"
              "Processing: [Line] edge connection.  [Phase 3] 2 / 2\n"
              "Processing: [Line] drawing.\n");
}

// Until the plug-in sets the title line, the window shows no title to a user: its dialog's
// placeholder is not one.
TEST_F(ProgressWindowTest, ATitleLineNotSetYetShowsNothing) {
    {
        lintrahost::TerminalProgress progress(out, false);
        SetBar(overall, 100);
        SetWindowTextW(title, L"[Object] 3 / 3");
    }
    EXPECT_EQ(Written(),
              "Processing: [Line] drawing.\n"
              "Processing: [Line] drawing.  [Object] 3 / 3\n");
}

// A status longer than the terminal is wide would wrap, and redrawing it would leave the
// wrapped rows behind: it is cut one cell short of the width, wide characters counting two,
// and the words give way before the percentage does.
TEST_F(ProgressWindowTest, TheStatusFitsTheTerminalsWidth) {
    struct Case {
        const char* text;
        int columns;
        const char* fitted;
    };
    for (const Case& c :
         {Case{"Rendering image", 40, "Rendering image"},
          Case{"Rendering image", 15, "Rendering image"},
          Case{"Rendering image", 14, "Rendering i..."},
          Case{"\xe5\x87\xa6\xe7\x90\x86\xe4\xb8\xad: abc", 8, "\xe5\x87\xa6\xe7\x90\x86..."},
          // Too narrow for "..." and a character: cut bare, never wider than the terminal.
          Case{"abc", 3, "abc"}, Case{"abcd", 3, "abc"}, Case{"abc", 1, "a"},
          Case{"\xe5\x87\xa6"
               "abc",
               1, ""},
          Case{"abc", 0, ""}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lintrahost::TerminalProgress::FitToColumns(c.text, c.columns), c.fitted);
    }
    struct StatusCase {
        const char* words;
        int percent;
        int columns;
        const char* fitted;
    };
    for (const StatusCase& c :
         {StatusCase{"Rendering image", 45, 40, "Rendering image  45%"},
          StatusCase{"Rendering image", -1, 14, "Rendering i..."},
          StatusCase{"Rendering image", 45, 15, "Renderi...  45%"},
          StatusCase{"Rendering image", 100, 12, "Ren...  100%"},
          StatusCase{"Rendering image", 100, 9, "100%"}, StatusCase{"", 7, 10, "7%"},
          StatusCase{"Rendering image", 100, 3, "Ren"}}) {
        SCOPED_TRACE(c.columns);
        EXPECT_EQ(lintrahost::TerminalProgress::FitStatus(c.words, c.percent, c.columns), c.fitted);
    }
    {
        lintrahost::TerminalProgress progress(out, true, 30);
        SetWindowTextW(title, L"[Object] 3 / 3  [Intersection] 4 / 4");
        SetBar(overall, 500);
        SetBar(overall, 510);
    }
    EXPECT_EQ(Written(),
              "\rProcessing: [Line] dr...  50%\033[K"
              "\rProcessing: [Line] dr...  51%\033[K"
              "\r\033[K");
}

// A terminal made narrower while the program works: the next redraw fits the new width.
TEST_F(ProgressWindowTest, TheStatusFollowsATerminalResized) {
    int columns = 40;
    {
        lintrahost::TerminalProgress progress(out, true, [&columns] { return columns; });
        progress.SetHostTitle(L"Rendering image");
        progress.SetHostProgress(1, 4);
        columns = 16;
        progress.SetHostProgress(2, 4);
    }
    EXPECT_EQ(Written(),
              "\rRendering image\033[K"
              "\rRendering image  25%\033[K"
              "\rRenderi...  50%\033[K"
              "\r\033[K");
}

}  // namespace
