#pragma once
// A memory context with a bitmap of its own, for the drawing tests.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "host/gdi/device_context.h"
#include "host/gdi/gdi_object.h"

namespace gdi_test {

constexpr COLORREF Red = RGB(255, 0, 0);

class Canvas {
public:
    Canvas(int width, int height, COLORREF fill = RGB(0, 0, 0)) : width(width), height(height) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, width, height);
        previous = SelectObject(dc, bitmap);
        for (COLORREF& p : host::BitmapPixels(bitmap))
            p = fill;
    }
    ~Canvas() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    COLORREF At(int x, int y) const { return host::BitmapPixel(bitmap, x, y); }
    // Pixels that differ from `background`, as (x, y) pairs.
    std::set<std::pair<int, int>> Marked(COLORREF background = RGB(0, 0, 0)) const {
        std::set<std::pair<int, int>> marked;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y) != background) marked.insert({x, y});
        return marked;
    }
    std::vector<COLORREF> Pixels() const {
        auto span = host::BitmapPixels(bitmap);
        return {span.begin(), span.end()};
    }

    int width;
    int height;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;

private:
    HGDIOBJ previous = nullptr;
};

// Selects `object` into `dc` while it lives, then selects the previous object again and
// deletes `object` (DeleteObject leaves a stock object as it is).
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object) : dc(dc), object(object), previous(SelectObject(dc, object)) {}
    ~Selected() {
        SelectObject(dc, previous);
        DeleteObject(object);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc;
    HGDIOBJ object;
    HGDIOBJ previous;
};

// Fails the test when drawing objects leak, and starts each test from a clean module.
class GdiTest : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_EQ(host::LiveGdiObjectCount(), 0) << "drawing objects left over";
        host::ResetGdi();
    }
};

}  // namespace gdi_test
