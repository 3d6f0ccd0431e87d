#pragma once
// A host bitmap of any storage type seen as the engine's float raster, for one drawing call.
// Row calls touch only their own row of the bitmap, so calls for different rows may overlap.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/line_effect_raster.h"

class Bitmap;
struct BMM_Color_fl;

class LineEffectRasterForBitmap : public Lnt4Lib::LineEffectRasterInterface {
public:
    // The bitmap is borrowed for the drawing call.
    explicit LineEffectRasterForBitmap(Bitmap* bitmap) : bitmap(bitmap) {}

    // 0 x 0 for a bitmap without storage.
    std::int32_t GetWidth() const override;
    std::int32_t GetHeight() const override;
    // Row operations move min(row length, width) pixels; without storage reads leave the
    // caller's pixels as they are and writes move nothing.
    void ReadPixels(int y, std::span<Lnt4Lib::ColorFloat> row,
                    std::span<const std::int32_t> xs) override;
    void ReadRow(int y, std::span<Lnt4Lib::ColorFloat> row) override;
    // Pixels that are not listed keep their values.
    void WritePixels(int y, std::span<const Lnt4Lib::ColorFloat> row,
                     std::span<const std::int32_t> xs) override;
    void WriteRow(int y, std::span<const Lnt4Lib::ColorFloat> row) override;

private:
    // min(pixels, width).
    std::size_t RowLength(std::size_t pixels) const;
    // The row in place when the storage holds float pixels; null for a row outside the
    // bitmap, a bitmap without storage or storage of another type.
    BMM_Color_fl* PixelRow(int y) const;
    // Row y's first n pixels as floats in `temporary`; false when there is nothing to read.
    bool ReadTemporary(int y, std::size_t n, std::vector<BMM_Color_fl>& temporary) const;

    Bitmap* bitmap;
};

std::shared_ptr<Lnt4Lib::LineEffectRasterInterface> ConvertToLineEffectRaster(Bitmap* bitmap);
