/*
 * Presents a host Bitmap to the engine as its float raster. Each read or write first asks PixelRow
 * for the row in place, which works only for float RGBA storage. Otherwise it goes through a
 * temporary float row that the bitmap's GetPixels and PutPixels convert. Every row operation
 * clamps its length to the bitmap width through RowLength, and the per-pixel variants skip any
 * listed x at or beyond that length. ConvertToLineEffectRaster wraps a raw bitmap pointer in a
 * shared adapter.
 */
#include "line/line_effect_raster_for_bitmap.h"

#include <algorithm>
#include <vector>

#include <bitmap.h>

namespace {

using Lnt4Lib::ColorFloat;

// Channels are copied one for one in r, g, b, a order, with no scaling or clamping in either
// direction.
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

// Float storage is used in place: the draw pass calls these per row on every worker, and a
// temporary row per call cost an allocation and two full-row copies for a few pixels. Other
// storage (8 or 16 bits a channel, the host's usual output) goes through a temporary row of
// floats that the bitmap converts on the way in and out.

void LineEffectRasterForBitmap::ReadRow(int y, std::span<ColorFloat> row) {
    // Clamping keeps a mismatched caller row inside both buffers: a 1920-pixel row on a 1280-wide
    // bitmap moves 1280 pixels, and the caller's last 640 are left alone.
    const std::size_t n = RowLength(row.size());
    if (const BMM_Color_fl* source = PixelRow(y)) {
        for (std::size_t x = 0; x < n; ++x)
            row[x] = ToEngine(source[x]);
        return;
    }
    std::vector<BMM_Color_fl> temporary;
    // On failure (zero length, a row outside the bitmap or a failed GetPixels) the caller's row
    // keeps its previous values.
    if (!ReadTemporary(y, n, temporary)) return;
    for (std::size_t x = 0; x < n; ++x)
        row[x] = ToEngine(temporary[x]);
}

void LineEffectRasterForBitmap::ReadPixels(int y, std::span<ColorFloat> row,
                                           std::span<const std::int32_t> xs) {
    const std::size_t n = RowLength(row.size());
    const BMM_Color_fl* source = PixelRow(y);
    std::vector<BMM_Color_fl> temporary;
    if (!source) {
        if (!ReadTemporary(y, n, temporary)) return;
        source = temporary.data();
    }
    // Casting x to size_t turns a negative x into a huge value, so one comparison with n rejects
    // both ends: x = -1 becomes SIZE_MAX and fails `< n`.
    for (const std::int32_t x : xs)
        if (static_cast<std::size_t>(x) < n)
            row[static_cast<std::size_t>(x)] = ToEngine(source[static_cast<std::size_t>(x)]);
}

void LineEffectRasterForBitmap::WriteRow(int y, std::span<const ColorFloat> row) {
    const std::size_t n = RowLength(row.size());
    if (BMM_Color_fl* target = PixelRow(y)) {
        for (std::size_t x = 0; x < n; ++x)
            target[x] = ToHost(row[x]);
        return;
    }
    // With no pixels to move, no temporary row is built and PutPixels is not called.
    if (n == 0) return;
    std::vector<BMM_Color_fl> temporary(n);
    for (std::size_t x = 0; x < n; ++x)
        temporary[x] = ToHost(row[x]);
    bitmap->PutPixels(0, y, static_cast<int>(n), temporary.data());
}

void LineEffectRasterForBitmap::WritePixels(int y, std::span<const ColorFloat> row,
                                            std::span<const std::int32_t> xs) {
    const std::size_t n = RowLength(row.size());
    if (BMM_Color_fl* target = PixelRow(y)) {
        for (const std::int32_t x : xs)
            if (static_cast<std::size_t>(x) < n)
                target[static_cast<std::size_t>(x)] = ToHost(row[static_cast<std::size_t>(x)]);
        return;
    }
    // The whole row goes back, so the pixels not listed are read first.
    std::vector<BMM_Color_fl> temporary;
    // If the row cannot be read back, nothing is written, because writing an unread temporary
    // would overwrite the unlisted pixels with zeros.
    if (!ReadTemporary(y, n, temporary)) return;
    for (const std::int32_t x : xs)
        if (static_cast<std::size_t>(x) < n)
            temporary[static_cast<std::size_t>(x)] = ToHost(row[static_cast<std::size_t>(x)]);
    bitmap->PutPixels(0, y, static_cast<int>(n), temporary.data());
}

std::size_t LineEffectRasterForBitmap::RowLength(std::size_t pixels) const {
    return std::min(pixels, static_cast<std::size_t>(GetWidth()));
}

BMM_Color_fl* LineEffectRasterForBitmap::PixelRow(int y) const {
    BitmapStorage* storage = bitmap ? bitmap->Storage() : nullptr;
    // The row pointer is computed as y rows of width pixels past the start, so rows are taken to
    // be packed with no padding.
    if (!storage || y < 0 || y >= storage->Height()) return nullptr;
    int type = 0;
    auto* pixels = static_cast<BMM_Color_fl*>(storage->GetStoragePtr(&type));
    // Only BMM_FLOAT_RGBA_32 storage holds BMM_Color_fl values, so any other type must take the
    // converting path through GetPixels and PutPixels.
    if (!pixels || type != BMM_FLOAT_RGBA_32) return nullptr;
    return pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(storage->Width());
}

bool LineEffectRasterForBitmap::ReadTemporary(int y, std::size_t n,
                                              std::vector<BMM_Color_fl>& temporary) const {
    if (n == 0 || !bitmap || y < 0 || y >= GetHeight()) return false;
    temporary.assign(n, BMM_Color_fl{});
    // A nonzero GetPixels result counts as success; the temporary stays zero-filled if the call
    // reads nothing.
    return bitmap->GetPixels(0, y, static_cast<int>(n), temporary.data()) != 0;
}

std::shared_ptr<Lnt4Lib::LineEffectRasterInterface> ConvertToLineEffectRaster(Bitmap* bitmap) {
    // The adapter keeps only the raw pointer, so the bitmap must outlive every use of the returned
    // raster.
    return std::make_shared<LineEffectRasterForBitmap>(bitmap);
}
