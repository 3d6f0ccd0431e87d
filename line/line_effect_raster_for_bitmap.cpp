#include "line/line_effect_raster_for_bitmap.h"

#include <algorithm>
#include <vector>

#include "host/render/bitmap.h"

namespace {

using Lnt4Lib::ColorFloat;

BMM_Color_fl ToHost(const ColorFloat& c) {
    return {c.r, c.g, c.b, c.a};
}

ColorFloat ToEngine(const BMM_Color_fl& c) {
    return {c.r, c.g, c.b, c.a};
}

}  // namespace

std::int32_t LineEffectRasterForBitmap::GetWidth() const {
    return bitmap && bitmap->Storage() ? bitmap->Storage()->Width() : 0;
}

std::int32_t LineEffectRasterForBitmap::GetHeight() const {
    return bitmap && bitmap->Storage() ? bitmap->Storage()->Height() : 0;
}

void LineEffectRasterForBitmap::ReadRow(int y, std::span<ColorFloat> row) {
    const std::size_t n = std::min(row.size(), static_cast<std::size_t>(GetWidth()));
    if (n == 0) return;
    std::vector<BMM_Color_fl> temp(n);  // zeroed, as the host's row allocation is
    bitmap->GetPixels(0, y, static_cast<int>(n), temp.data());
    for (std::size_t x = 0; x < n; ++x)
        row[x] = ToEngine(temp[x]);
}

void LineEffectRasterForBitmap::ReadPixels(int y, std::span<ColorFloat> row,
                                           std::span<const std::int32_t> xs) {
    const std::size_t n = std::min(row.size(), static_cast<std::size_t>(GetWidth()));
    if (n == 0) return;
    std::vector<BMM_Color_fl> temp(n);
    bitmap->GetPixels(0, y, static_cast<int>(n), temp.data());
    for (const std::int32_t x : xs)
        row[static_cast<std::size_t>(x)] = ToEngine(temp[static_cast<std::size_t>(x)]);
}

void LineEffectRasterForBitmap::WriteRow(int y, std::span<const ColorFloat> row) {
    const std::size_t n = std::min(row.size(), static_cast<std::size_t>(GetWidth()));
    if (n == 0) return;
    std::vector<BMM_Color_fl> temp(n);
    for (std::size_t x = 0; x < n; ++x)
        temp[x] = ToHost(row[x]);
    bitmap->PutPixels(0, y, static_cast<int>(n), temp.data());
}

void LineEffectRasterForBitmap::WritePixels(int y, std::span<const ColorFloat> row,
                                            std::span<const std::int32_t> xs) {
    const std::size_t n = std::min(row.size(), static_cast<std::size_t>(GetWidth()));
    if (n == 0) return;
    std::vector<BMM_Color_fl> temp(n);
    bitmap->GetPixels(0, y, static_cast<int>(n), temp.data());
    for (const std::int32_t x : xs)
        temp[static_cast<std::size_t>(x)] = ToHost(row[static_cast<std::size_t>(x)]);
    bitmap->PutPixels(0, y, static_cast<int>(n), temp.data());
}

std::shared_ptr<Lnt4Lib::LineEffectRasterInterface> ConvertToLineEffectRaster(Bitmap* bitmap) {
    return std::make_shared<LineEffectRasterForBitmap>(bitmap);
}
