/*
 * Checks that a Static control with SS_BITMAP and text of the form # followed by a number loads
 * that bitmap from the test module image. When it does, the control's client area takes the
 * bitmap's size while its position stays the same, and the bitmap's GDI object is released when
 * the control is destroyed. Each failing case changes one thing from the working "#30".
 */
#include "host/win/static_control.h"

#include <gtest/gtest.h>

#include "host/gdi/gdi_object.h"
#include "tests/host/win/test_module.h"
#include "tests/host/win/test_parent.h"

namespace static_control_test {

TEST(StaticControl, BitmapNamedByIdShowsItAtItsOwnSizeAndIsFreedWithTheControl) {
    struct Case {
        const wchar_t* text;
        DWORD type;
        bool shows;  // else the control keeps its 100 x 80 and has no picture
    };
    // Only "#30" with SS_BITMAP shows a picture. "#31" loads nothing, "30" lacks the #, "#30x" and
    // "#" do not have a plain number after it, and SS_LEFT is not a picture style.
    for (const Case& c : {Case{L"#30", SS_BITMAP, true}, Case{L"#31", SS_BITMAP, false},
                          Case{L"30", SS_BITMAP, false}, Case{L"#30x", SS_BITMAP, false},
                          Case{L"#", SS_BITMAP, false}, Case{L"#30", SS_LEFT, false}}) {
        SCOPED_TRACE(c.text);
        HWND parent = MakeTestParent();
        // The count is taken after the parent exists, so the comparison after DestroyWindow covers
        // only objects the control itself created.
        const int gdiObjects = host::LiveGdiObjectCount();
        HWND logo = CreateWindowExW(0, L"Static", c.text, WS_CHILD | WS_VISIBLE | c.type, 7, 9, 100,
                                    80, parent, nullptr, WinTestModuleImage(), nullptr);
        ASSERT_NE(logo, nullptr);
        const auto bitmap = reinterpret_cast<HBITMAP>(SendMessageW(logo, STM_GETIMAGE, 0, 0));
        RECT rect;
        GetClientRect(logo, &rect);
        EXPECT_EQ(bitmap != nullptr, c.shows);
        // The loaded bitmap is 5 x 3, so the client rect of a control that shows it shrinks to
        // that size.
        EXPECT_EQ(rect.right, c.shows ? 5 : 100);
        EXPECT_EQ(rect.bottom, c.shows ? 3 : 80);
        EXPECT_EQ(logo->Rect().left, 7);  // the place stays
        if (c.shows) {
            EXPECT_EQ(host::BitmapPixel(bitmap, 2, 2), 0x000000u);
        }
        DestroyWindow(logo);
        EXPECT_EQ(host::LiveGdiObjectCount(), gdiObjects);
        host::ResetWindows();
    }
}

}  // namespace static_control_test
