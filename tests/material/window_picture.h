#pragma once
// Compares a window's surface, pixel for pixel, with a stored picture in LNT4_GOLDEN_DIR;
// LNT4_REGENERATE_GOLDEN=1 stores the surface instead. A difference saves the drawn picture
// in the test's temporary folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/gdi/gdi_api.h"
#include "host/win/update_region.h"
#include "tests/engine/png_image.h"
#include "tests/support/scratch_folder.h"

#ifndef LNT4_GOLDEN_DIR
#error "LNT4_GOLDEN_DIR names the folder of the stored pictures"
#endif

namespace material_test {

inline void ExpectWindowPicture(HWND window, const std::string& name) {
    UpdateWindow(window);
    HBITMAP surface = host::WindowBitmap(window);
    ASSERT_NE(surface, nullptr);
    const SIZE size = host::BitmapSize(surface);
    Lnt4Lib::Raster<Lnt4Lib::ColorFloat> drawn;
    drawn.Resize(size.cx, size.cy);
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
            const COLORREF c = host::BitmapPixel(surface, x, y);
            drawn.At(x, y) = {GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f,
                              1.0f};
        }
    const std::string golden = std::string(LNT4_GOLDEN_DIR) + "/" + name + ".png";
    const char* regenerate = std::getenv("LNT4_REGENERATE_GOLDEN");
    if (regenerate && std::string(regenerate) == "1") {
        ASSERT_TRUE(Lnt4Lib::PngImage::Save(drawn, golden)) << golden;
        return;
    }
    Lnt4Lib::Raster<Lnt4Lib::ColorFloat> expected;
    ASSERT_TRUE(Lnt4Lib::PngImage::Load(golden, expected)) << "missing " << golden;
    const std::int64_t different = Lnt4Lib::PngImage::CountDifferent(drawn, expected, 0.0f);
    if (different != 0) {
        ScratchFolder scratch("lnt4-window-picture");
        scratch.Keep();
        const std::string actual = (scratch.path / (name + ".png")).string();
        Lnt4Lib::PngImage::Save(drawn, actual);
        ADD_FAILURE() << name << ": " << different << " pixels differ; see " << actual;
    }
}

}  // namespace material_test
