#include "line/line_effect_raster_for_bitmap.h"

#include <algorithm>

#include <bitmap.h>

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

// The rows are used in place: the draw pass calls these per row on every worker, and a
// temporary row per call cost an allocation and two full-row copies for a few pixels.

void LineEffectRasterForBitmap::ReadRow(int y, std::span<ColorFloat> row) {
    const BMM_Color_fl* source = PixelRow(y);
    if (!source) return;
    const std::size_t n = std::min(row.size(), static_cast<std::size_t>(GetWidth()));
    for (std::size_t x = 0; x < n; ++x)
        row[x] = ToEngine(source[x]);
}

void LineEffectRasterForBitmap::ReadPixels(int y, std::span<ColorFloat> row,
                                           std::span<const std::int32_t> xs) {
    const BMM_Color_fl* source = PixelRow(y);
    if (!source) return;
    const std::size_t n = std::min(row.size(), static_cast<std::size_t>(GetWidth()));
    for (const std::int32_t x : xs)
        if (static_cast<std::size_t>(x) < n)
            row[static_cast<std::size_t>(x)] = ToEngine(source[static_cast<std::size_t>(x)]);
}

void LineEffectRasterForBitmap::WriteRow(int y, std::span<const ColorFloat> row) {
    BMM_Color_fl* target = PixelRow(y);
    if (!target) return;
    const std::size_t n = std::min(row.size(), static_cast<std::size_t>(GetWidth()));
    for (std::size_t x = 0; x < n; ++x)
        target[x] = ToHost(row[x]);
}

void LineEffectRasterForBitmap::WritePixels(int y, std::span<const ColorFloat> row,
                                            std::span<const std::int32_t> xs) {
    BMM_Color_fl* target = PixelRow(y);
    if (!target) return;
    const std::size_t n = std::min(row.size(), static_cast<std::size_t>(GetWidth()));
    for (const std::int32_t x : xs)
        if (static_cast<std::size_t>(x) < n)
            target[static_cast<std::size_t>(x)] = ToHost(row[static_cast<std::size_t>(x)]);
}

BMM_Color_fl* LineEffectRasterForBitmap::PixelRow(int y) const {
    BitmapStorage* storage = bitmap ? bitmap->Storage() : nullptr;
    if (!storage || y < 0 || y >= storage->Height()) return nullptr;
    int type = 0;
    auto* pixels = static_cast<BMM_Color_fl*>(storage->GetStoragePtr(&type));
    // Only float RGBA storage can be used in place.
    if (!pixels || type != BMM_FLOAT_RGBA_32) return nullptr;
    return pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(storage->Width());
}

std::shared_ptr<Lnt4Lib::LineEffectRasterInterface> ConvertToLineEffectRaster(Bitmap* bitmap) {
    return std::make_shared<LineEffectRasterForBitmap>(bitmap);
}
