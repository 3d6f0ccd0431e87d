#include "tests/line/preview_golden.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "host/gdi/gdi_object.h"
#include "tests/engine/png_image.h"
#include "tests/support/scratch_folder.h"

#ifndef LNT4_GOLDEN_DIR
#error "LNT4_GOLDEN_DIR names the folder of the stored pictures"
#endif

namespace preview_golden {
namespace {

// Another compiler may round a few edge pixels of the engine's tips differently.
constexpr float ChannelTolerance = 3.0f / 255.0f;
constexpr std::int64_t PixelTolerance = 10;

Lnt4Lib::Raster<Lnt4Lib::ColorFloat> RasterOf(HBITMAP surface) {
    const SIZE size = host::BitmapSize(surface);
    Lnt4Lib::Raster<Lnt4Lib::ColorFloat> raster;
    raster.Resize(size.cx, size.cy);
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
            const COLORREF c = host::BitmapPixel(surface, x, y);
            raster.At(x, y) = {GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f,
                               1.0f};
        }
    return raster;
}

}  // namespace

void ExpectMatchesGolden(HBITMAP surface, const std::string& name) {
    ASSERT_NE(surface, nullptr);
    const Lnt4Lib::Raster<Lnt4Lib::ColorFloat> drawn = RasterOf(surface);
    const std::string golden = std::string(LNT4_GOLDEN_DIR) + "/" + name + ".png";
    const char* regenerate = std::getenv("LNT4_REGENERATE_GOLDEN");
    if (regenerate != nullptr && std::string(regenerate) == "1") {
        ASSERT_TRUE(Lnt4Lib::PngImage::Save(drawn, golden)) << golden;
        return;
    }
    Lnt4Lib::Raster<Lnt4Lib::ColorFloat> expected;
    ASSERT_TRUE(Lnt4Lib::PngImage::Load(golden, expected)) << "missing " << golden;
    const std::int64_t different =
        Lnt4Lib::PngImage::CountDifferent(drawn, expected, ChannelTolerance);
    if (different > PixelTolerance) {
        ScratchFolder scratch("lnt4-preview");
        scratch.Keep();
        const std::string actual = (scratch.path / (name + ".png")).string();
        Lnt4Lib::PngImage::Save(drawn, actual);
        ADD_FAILURE() << name << ": " << different << " pixels differ, largest difference "
                      << Lnt4Lib::PngImage::MaxDifference(drawn, expected) << "; see " << actual;
    }
}

}  // namespace preview_golden
