/*
 * Tests window update regions. Invalidated areas are merged into one bounding rectangle and
 * clipped to the client area. The message pump delivers them as a single WM_PAINT, UpdateWindow
 * and RedrawWindow can paint at once, and validating or destroying a window clears its region.
 * PainterProc records each BeginPaint rectangle and erase flag and counts erases in function-local
 * statics, which SetUp resets. UseBeginPaint can route WM_PAINT to the default procedure instead.
 */
#include "host/win/update_region.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/gdi/window_paint.h"
#include "host/win/message_pump.h"

namespace {

struct Painted {
    RECT rect;
    BOOL erase;
    bool operator==(const Painted&) const = default;
};

// Each accessor returns a single static shared by PainterProc and the tests. SetUp resets all
// three.
std::vector<Painted>& Paints() {
    static std::vector<Painted> paints;
    return paints;
}
int& Erases() {
    static int n = 0;
    return n;
}
bool& UseBeginPaint() {
    static bool on = true;
    return on;
}

LRESULT CALLBACK PainterProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_ERASEBKGND) {
        ++Erases();
        // A nonzero answer reports that the background was erased, so BeginPaint's fErase comes
        // back FALSE.
        return 1;
    }
    // When UseBeginPaint is false, WM_PAINT goes to DefWindowProcW, which must still clear the
    // update region.
    if (m == WM_PAINT && UseBeginPaint()) {
        PAINTSTRUCT ps;
        BeginPaint(w, &ps);
        Paints().push_back({ps.rcPaint, ps.fErase});
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
}

class UpdateRegion : public ::testing::Test {
protected:
    void SetUp() override {
        Paints().clear();
        Erases() = 0;
        UseBeginPaint() = true;
        WNDCLASSEXW wc;
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = PainterProc;
        wc.lpszClassName = L"PainterWindow";
        RegisterClassExW(&wc);
        window = CreateWindowExW(0, L"PainterWindow", L"", WS_POPUP, 0, 0, 100, 50, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { host::ResetWindows(); }
    HWND window = nullptr;
};

TEST_F(UpdateRegion, InvalidatedPartsArePaintedOnceByThePumpAsOneRectangle) {
    RECT a{10, 10, 20, 20};
    RECT b{30, 5, 40, 15};
    ASSERT_TRUE(InvalidateRect(window, &a, FALSE));
    ASSERT_TRUE(InvalidateRect(window, &b, FALSE));
    RECT r;
    EXPECT_TRUE(GetUpdateRect(window, &r, FALSE));
    // The update rect is the bounding box of both rectangles: left 10 from a, top 5 from b, right
    // 40 from b, bottom 20 from a.
    EXPECT_EQ(r, (RECT{10, 5, 40, 20}));
    EXPECT_TRUE(Paints().empty());  // nothing paints before the pump runs

    host::PumpMessages();
    EXPECT_EQ(Paints(), (std::vector<Painted>{{{10, 5, 40, 20}, FALSE}}));
    // BeginPaint emptied the region, so a second pump sends no WM_PAINT.
    EXPECT_FALSE(GetUpdateRect(window, &r, FALSE));
    host::PumpMessages();
    EXPECT_EQ(Paints().size(), 1u);
    // PaintCount counts the WM_PAINT messages the window received, which is one here.
    EXPECT_EQ(host::PaintCount(window), 1);
}

TEST_F(UpdateRegion, WholeClientAndEraseAndClipping) {
    RECT outside{90, 40, 200, 200};
    InvalidateRect(window, &outside, FALSE);
    RECT r;
    GetUpdateRect(window, &r, FALSE);
    // The invalid rectangle is clipped to the 100 x 50 client area.
    EXPECT_EQ(r, (RECT{90, 40, 100, 50}));
    InvalidateRect(window, nullptr, TRUE);
    EXPECT_TRUE(UpdateWindow(window));
    // The erase was answered, so the paint need not erase.
    EXPECT_EQ(Erases(), 1);
    EXPECT_EQ(Paints(), (std::vector<Painted>{{{0, 0, 100, 50}, FALSE}}));
    // Nothing to paint: UpdateWindow sends nothing.
    UpdateWindow(window);
    EXPECT_EQ(Paints().size(), 1u);
}

TEST_F(UpdateRegion, ValidateAndAPainterThatNeverBeginsPaintEnds) {
    InvalidateRect(window, nullptr, FALSE);
    RECT part{0, 0, 10, 10};
    ValidateRect(window, &part);  // does not cover it
    // A partial validate leaves the rest of the client area invalid.
    EXPECT_TRUE(GetUpdateRect(window, nullptr, FALSE));
    ValidateRect(window, nullptr);
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));

    UseBeginPaint() = false;
    InvalidateRect(window, nullptr, FALSE);
    host::PumpMessages();
    EXPECT_EQ(host::PaintCount(window), 1);
    // BeginPaint never ran, yet the default handling emptied the region, so WM_PAINT is not sent
    // again.
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
}

TEST_F(UpdateRegion, RedrawWindowReachesChildrenAndDestroyedWindowsDropTheirRegion) {
    HWND child = CreateWindowExW(0, L"PainterWindow", L"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20,
                                 window, nullptr, nullptr, nullptr);
    // RDW_UPDATENOW paints at once without a pump, and RDW_ALLCHILDREN extends the invalidation to
    // the child.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(host::PaintCount(window), 1);
    EXPECT_EQ(host::PaintCount(child), 1);

    InvalidateRect(child, nullptr, FALSE);
    DestroyWindow(child);
    // Destroying the child dropped its pending region, and a destroyed window cannot be
    // invalidated.
    EXPECT_FALSE(GetUpdateRect(child, nullptr, FALSE));
    EXPECT_FALSE(InvalidateRect(child, nullptr, FALSE));
    host::PumpMessages();
    EXPECT_EQ(host::PaintCount(child), 1);
}

}  // namespace
