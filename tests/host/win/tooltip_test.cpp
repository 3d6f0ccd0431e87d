/*
 * Tests tooltip sizing and tracking. host::TooltipSize derives a tip's size from its text lines
 * and a maximum width. The fixture creates a tracking tip on a test parent with a list box as its
 * tool. Tests add the tool, change its text through SetText, and measure the tip window with
 * Height or GetWindowRect.
 */
#include "host/win/tooltip.h"

#include <gtest/gtest.h>

#include "host/win/list_box.h"
#include "tests/host/win/test_parent.h"

namespace {

TEST(TooltipSize, FollowsTheFixedFontAndTheWidthLimit) {
    struct Case {
        const wchar_t* text;
        int maxWidth;
        SIZE expected;
    };
    // The numbers follow 8 pixels per character, 16 per line and 6 of padding. "abc" gives 3 x 8 +
    // 6 = 30 by 16 + 6 = 22. "1\n2" gives 14 by 38. A trailing newline adds no line, so 54 = 3 x
    // 16 + 6. A width of 40 fits five characters, so "abcdefghij" becomes two lines, 46 by 38. -1
    // sets no limit.
    for (const Case& c : {Case{L"", 9999, SIZE{0, 0}}, Case{L"abc", 9999, SIZE{30, 22}},
                          Case{L"1\n2", 9999, SIZE{14, 38}}, Case{L"a\nbb\nc\n", -1, SIZE{22, 54}},
                          Case{L"abcdefghij", 40, SIZE{46, 38}}}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(host::TooltipSize(c.text, c.maxWidth), c.expected);
    }
}

class TooltipTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent = MakeTestParent();
        list = MakeControl(parent, L"ListBox", LBS_NOTIFY, 20);
        tip = CreateWindowExW(0, L"tooltips_class32", nullptr,
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_NOANIMATE | TTS_NOFADE,
                              0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
        ASSERT_NE(tip, nullptr);
        // TTF_IDISHWND makes uId the list box handle. TTF_TRACK with TTF_ABSOLUTE lets the test
        // place the tip itself through TTM_TRACKPOSITION.
        tool.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE | TTF_SUBCLASS;
        tool.hwnd = parent;
        tool.uId = reinterpret_cast<UINT_PTR>(list);
        // The tool starts with an empty, writable text. SetText replaces it by sending
        // TTM_UPDATETIPTEXTW with a copy of tool.
        tool.lpszText = empty;
    }
    void TearDown() override { host::ResetWindows(); }

    void SetText(const wchar_t* text) {
        TOOLINFOW info = tool;
        info.lpszText = const_cast<LPWSTR>(text);
        SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    }

    LONG Height() {
        RECT r;
        GetWindowRect(tip, &r);
        return r.bottom - r.top;
    }

    wchar_t empty[1] = {L'\0'};
    HWND parent = nullptr;
    HWND list = nullptr;
    HWND tip = nullptr;
    TOOLINFOW tool;
};

TEST_F(TooltipTest, TrackedTipIsMeasurableOffScreen) {
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
    // Adding the same tool a second time is refused.
    EXPECT_FALSE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 9999);
    EXPECT_EQ(GetParent(tip), parent);

    SetText(L"one\ntwo\nthree\n");
    // The point lies far outside the 1920 x 1080 monitor, yet the tip takes it unchanged, so the
    // tip can be measured there.
    SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(31073, 31073));
    SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    EXPECT_TRUE(IsWindowVisible(tip));
    RECT r;
    ASSERT_TRUE(GetWindowRect(tip, &r));
    // The widest line, "three", gives 5 x 8 + 6 = 46, and three lines give 3 x 16 + 6 = 54, the
    // same results as TooltipSize.
    EXPECT_EQ(r, (RECT{31073, 31073, 31073 + 46, 31073 + 54}));

    // The one-line and two-line heights give the line height.
    SetText(L"1");
    const LONG oneLine = Height();
    SetText(L"1\n2");
    EXPECT_EQ(Height() - oneLine, 16);

    wchar_t buffer[8] = {};
    TOOLINFOW query = tool;
    query.lpszText = buffer;
    // Returns 3, the length of "1\n2" without its terminator.
    EXPECT_EQ(SendMessageW(tip, TTM_GETTEXTW, 8, reinterpret_cast<LPARAM>(&query)), 3);
    EXPECT_EQ(std::wstring(buffer), L"1\n2");

    SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    EXPECT_FALSE(IsWindowVisible(tip));
    SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

TEST_F(TooltipTest, UnknownToolCannotBeTracked) {
    // tool was never added, so activating it shows nothing.
    SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    EXPECT_FALSE(IsWindowVisible(tip));
}

}  // namespace
