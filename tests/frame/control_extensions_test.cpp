#include "frame/control_extensions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/icons_and_colors.h"
#include "frame/module_seams.h"
#include "host/base/system.h"
#include "host/gdi/gdi_api.h"
#include "host/gdi/window_paint.h"
#include "host/res/module_image.h"
#include "host/testkit/host_fixture.h"
#include "host/ui/color_manager.h"
#include "host/win/cursor.h"
#include "host/win/input_state.h"
#include "host/win/list_box.h"
#include "host/win/message_pump.h"
#include "host/win/monitor.h"

namespace {

// A popup "dialog" with one child control of the given class.
class ControlExtensionTest : public host::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        host::UseFakeClock(true);
        dialog = CreateWindowExW(0, L"Static", L"", WS_POPUP, 100, 50, 200, 100, nullptr, nullptr,
                                 Lnt4ModuleImage(), nullptr);
    }
    void TearDown() override {
        DestroyWindow(dialog);
        host::UseFakeClock(false);
        host::ResetColorManager();
        HostFixture::TearDown();
    }
    HWND MakeControl(const wchar_t* className, int x, int y, int width, int height) {
        return CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE, x, y, width, height,
                               dialog, reinterpret_cast<HMENU>(1001), Lnt4ModuleImage(), nullptr);
    }

    HWND dialog = nullptr;
};

using TypingDelayTest = ControlExtensionTest;

TEST_F(TypingDelayTest, RestartMovesTheDeadlineAndTheCallbackRunsOnce) {
    HWND edit = MakeControl(L"Edit", 0, 0, 100, 20);
    int calls = 0;
    DelayCallbackControlExtension extension(edit, [&](HWND control) {
        EXPECT_EQ(control, edit);
        ++calls;
    });
    extension.StartTimer(300);
    host::AdvanceClock(200);
    const std::int64_t restartedAt = host::ClockNow100ns();
    extension.StartTimer(300);
    EXPECT_EQ(host::TimerDeadline(edit, 1), restartedAt + 300 * 10'000);
    host::AdvanceClock(299);
    EXPECT_EQ(calls, 0);
    host::AdvanceClock(2);
    EXPECT_EQ(calls, 1);
    host::AdvanceClock(1000);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(host::TimerDeadline(edit, 1), -1);
}

TEST_F(TypingDelayTest, ZeroOrNegativeDelayRunsAtTheFirstTimerMessage) {
    for (int delayMs : {0, -5}) {
        SCOPED_TRACE(delayMs);
        HWND edit = MakeControl(L"Edit", 0, 0, 100, 20);
        int calls = 0;
        DelayCallbackControlExtension extension(edit, [&](HWND) { ++calls; });
        extension.StartTimer(delayMs);
        host::AdvanceClock(1);
        EXPECT_EQ(calls, 1);
        DestroyWindow(edit);
    }
}

TEST_F(TypingDelayTest, DestructionGivesTheControlItsProcedureAndUserDataBack) {
    HWND edit = MakeControl(L"Edit", 0, 0, 100, 20);
    SetWindowLongPtrW(edit, GWLP_USERDATA, 1234);
    const LONG_PTR proc = GetWindowLongPtrW(edit, GWLP_WNDPROC);
    {
        DelayCallbackControlExtension extension(edit, [](HWND) {});
        EXPECT_NE(GetWindowLongPtrW(edit, GWLP_WNDPROC), proc);
        // Messages it does not handle still reach the control.
        SetWindowTextW(edit, L"typed");
        wchar_t text[16] = {};
        GetWindowTextW(edit, text, 16);
        EXPECT_STREQ(text, L"typed");
    }
    EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_WNDPROC), proc);
    EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_USERDATA), 1234);
}

using SeperatorTest = ControlExtensionTest;

TEST_F(SeperatorTest, PaintsSevenBarsAndTwoBandsInTheSeparatorColour) {
    host::SetCustomColor(116, RGB(10, 20, 31));
    host::SetCustomColor(117, RGB(11, 20, 30));
    HWND bar = MakeControl(L"Static", 0, 0, 40, 10);
    SeperatorExtension extension(bar, [](HWND, int, int) {});
    SendMessageW(bar, WM_PAINT, 0, 0);

    // Centre (20, 5): bars at x = 14, 16, ..., 26 over y 3..6; bands over y 4..5, from the
    // left edge to x 10 and from x 30 to the right edge.
    HBITMAP surface = host::WindowBitmap(bar);
    const COLORREF colour = RGB(11, 20, 31);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool inBar = x >= 14 && x <= 26 && x % 2 == 0 && y >= 3 && y < 7;
            const bool inBand = y >= 4 && y < 6 && (x < 11 || x >= 30);
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            EXPECT_EQ(host::BitmapPixel(surface, x, y), inBar || inBand ? colour : RGB(0, 0, 0));
        }
    }
}

TEST_F(SeperatorTest, DragReportsTheOffsetFromThePressPoint) {
    HWND bar = MakeControl(L"Static", 0, 0, 40, 10);
    std::vector<POINT> offsets;
    SeperatorExtension extension(bar, [&](HWND, int dx, int dy) { offsets.push_back({dx, dy}); });
    EXPECT_EQ(SendMessageW(bar, WM_NCHITTEST, 0, 0), HTCLIENT);

    SendMessageW(bar, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));  // hover: cursor only
    EXPECT_TRUE(offsets.empty());
    EXPECT_EQ(host::CursorId(GetCursor()), 32645);
    SendMessageW(bar, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(GetCapture(), bar);
    SendMessageW(bar, WM_MOUSEMOVE, 0, MAKELPARAM(7, static_cast<WORD>(-2)));
    SendMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(7, 12));
    EXPECT_EQ(GetCapture(), nullptr);
    SendMessageW(bar, WM_MOUSEMOVE, 0, MAKELPARAM(9, 9));
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_EQ(offsets[0].x, 2);
    EXPECT_EQ(offsets[0].y, -7);
}

class ListboxTooltipTest : public ControlExtensionTest {
protected:
    HWND MakeList(int itemCount) {
        HWND list = MakeControl(L"ListBox", 10, 10, 100, 60);
        for (int i = 0; i < itemCount; ++i) {
            const std::wstring item = L"i" + std::to_wstring(i);
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        }
        return list;
    }
    static std::wstring TipText(const ListboxExtension& extension, HWND list) {
        TOOLINFOW info;
        info.uFlags = TTF_IDISHWND;
        info.hwnd = GetParent(list);
        info.uId = reinterpret_cast<UINT_PTR>(list);
        wchar_t buffer[512] = {};
        info.lpszText = buffer;
        SendMessageW(extension.Tooltip(), TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&info));
        return buffer;
    }
};

TEST_F(ListboxTooltipTest, RightButtonShowsEveryItemOnItsOwnLine) {
    HWND list = MakeList(3);
    ListboxExtension extension(dialog, list, [](HWND) {});
    SendMessageW(list, WM_RBUTTONDOWN, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(TipText(extension, list), L"i0\ni1\ni2\n");
    EXPECT_TRUE(IsWindowVisible(extension.Tooltip()));
    EXPECT_EQ(GetCapture(), list);
    EXPECT_EQ(GetFocus(), list);
    // The tip sits 16 pixels right of the mouse point in screen coordinates.
    RECT tip;
    GetWindowRect(extension.Tooltip(), &tip);
    EXPECT_EQ(tip.left, 100 + 10 + 5 + 16);
    EXPECT_EQ(tip.top, 50 + 10 + 5);

    EXPECT_EQ(SendMessageW(list, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5)), 0);  // swallowed
    SendMessageW(list, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(IsWindowVisible(extension.Tooltip()));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ListboxTooltipTest, ListTallerThanTheMonitorShowsOnePage) {
    // A 100-pixel monitor: a one-line tip is 22 pixels and each further line 16, so a page
    // holds (100 - 22 - 1) / 16 + 1 = 5 lines.
    ASSERT_TRUE(host::SetMonitorSize(1920, 100));
    HWND list = MakeList(10);
    ListboxExtension extension(dialog, list, [](HWND) {});
    struct Case {
        int topIndex;
        const wchar_t* expected;
    };
    for (const Case& c : {Case{0, L"i0\ni1\ni2\ni3\n..."}, Case{3, L"...\ni3\ni4\ni5\n..."},
                          Case{7, L"...\ni6\ni7\ni8\ni9\n"}}) {
        SCOPED_TRACE(c.topIndex);
        SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(c.topIndex), 0);
        ASSERT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), c.topIndex);
        SendMessageW(list, WM_RBUTTONDOWN, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(TipText(extension, list), c.expected);
        RECT tip;
        GetWindowRect(extension.Tooltip(), &tip);
        EXPECT_LE(tip.bottom, 99);  // kept one pixel inside the monitor
        SendMessageW(list, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    }
}

TEST_F(ListboxTooltipTest, WheelWhileHeldScrollsThePage) {
    ASSERT_TRUE(host::SetMonitorSize(1920, 100));
    HWND list = MakeList(10);
    ListboxExtension extension(dialog, list, [](HWND) {});
    SendMessageW(list, WM_RBUTTONDOWN, 0, MAKELPARAM(5, 5));
    ASSERT_EQ(TipText(extension, list), L"i0\ni1\ni2\ni3\n...");
    // One notch down scrolls the list by three items; the page follows.
    SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 3);
    EXPECT_EQ(TipText(extension, list), L"...\ni3\ni4\ni5\n...");
    SendMessageW(list, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    // Without the button held the list still scrolls, but the hidden tip is left alone.
    SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 6);
    EXPECT_EQ(TipText(extension, list), L"...\ni3\ni4\ni5\n...");
}

TEST_F(ListboxTooltipTest, TimerRunsTheCallbackAfterTheLastRestart) {
    HWND list = MakeList(3);
    int calls = 0;
    ListboxExtension extension(dialog, list, [&](HWND) { ++calls; });
    extension.StartTimer(100);
    host::AdvanceClock(50);
    extension.StartTimer(100);
    host::AdvanceClock(100);
    EXPECT_EQ(calls, 0);
    host::AdvanceClock(1);
    EXPECT_EQ(calls, 1);
}

using PictureControlTest = ControlExtensionTest;

TEST_F(PictureControlTest, RepaintsReuseThePictureUntilANewOneIsAsked) {
    HWND control = MakeControl(L"Static", 0, 0, 20, 10);
    std::vector<SIZE> drawn;
    PictureControlExtension extension(control, [&](HDC dc, int width, int height) {
        drawn.push_back({width, height});
        const RECT all{0, 0, width, height};
        HBRUSH brush = CreateSolidBrush(RGB(200, 10, 10));
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    });
    SendMessageW(control, WM_PAINT, 0, 0);
    SendMessageW(control, WM_PAINT, 0, 0);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].cx, 21);
    EXPECT_EQ(drawn[0].cy, 11);
    EXPECT_EQ(host::BitmapPixel(host::WindowBitmap(control), 19, 9), RGB(200, 10, 10));

    extension.StartTimer(100);
    host::AdvanceClock(50);
    SendMessageW(control, WM_PAINT, 0, 0);  // not due yet: the cached picture again
    EXPECT_EQ(drawn.size(), 1u);
    host::AdvanceClock(51);
    EXPECT_EQ(host::TimerDeadline(control, 1), -1);
    host::PumpMessages();  // the control asked for a paint when its deadline passed
    EXPECT_EQ(drawn.size(), 2u);
    SendMessageW(control, WM_PAINT, 0, 0);
    EXPECT_EQ(drawn.size(), 2u);

    // A new size makes a new picture at once.
    MoveWindow(control, 0, 0, 30, 10, FALSE);
    SendMessageW(control, WM_PAINT, 0, 0);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[2].cx, 31);
}

// Records the last mouse point its parent window received.
LPARAM forwardedPoint = 0;
LRESULT CALLBACK RecordingParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSEMOVE) forwardedPoint = lParam;
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(ControlExtensionTest, ForwardMouseToParentMovesThePointIntoTheParent) {
    HWND child = MakeControl(L"Static", 30, 20, 50, 20);
    SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingParentProc));
    ForwardMouseToParent(child, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(-40), 5));
    EXPECT_EQ(GET_X_LPARAM(forwardedPoint), -10);
    EXPECT_EQ(GET_Y_LPARAM(forwardedPoint), 25);
    ForwardMouseToParent(dialog, WM_MOUSEMOVE, 0, 0);  // no parent: nothing happens
}

}  // namespace
