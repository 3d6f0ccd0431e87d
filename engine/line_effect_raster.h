#pragma once
// The float image the draw pass composites into: the host's output bitmap or a render
// element behind an adapter, or an engine raster. Pixels are premultiplied RGBA; row 0 is
// the top row.

#include <cstdint>
#include <span>

#include "engine/geometry.h"
#include "engine/raster.h"

namespace Lnt4Lib {

class LineEffectRasterInterface {
public:
    virtual ~LineEffectRasterInterface() = default;
    virtual std::int32_t GetWidth() const = 0;
    virtual std::int32_t GetHeight() const = 0;
    // For each listed x, row[x] receives pixel (x, y); row is longer than the largest x.
    virtual void ReadPixels(int y, std::span<ColorFloat> row, std::span<const std::int32_t> xs) = 0;
    // Copies the first min(row length, width) pixels of row y.
    virtual void ReadRow(int y, std::span<ColorFloat> row) = 0;
    // For each listed x, pixel (x, y) receives row[x].
    virtual void WritePixels(int y, std::span<const ColorFloat> row,
                             std::span<const std::int32_t> xs) = 0;
    // Writes the first min(row length, width) pixels of row y.
    virtual void WriteRow(int y, std::span<const ColorFloat> row) = 0;
};

// The adapter over an engine raster, which it borrows. Rows and columns are not checked:
// the draw pass only passes ones inside the raster.
class LineEffectRasterForColorFloatRaster final : public LineEffectRasterInterface {
public:
    explicit LineEffectRasterForColorFloatRaster(Raster<ColorFloat>* raster) : raster(raster) {}

    std::int32_t GetWidth() const override { return raster->width; }
    std::int32_t GetHeight() const override { return raster->height; }
    void ReadPixels(int y, std::span<ColorFloat> row, std::span<const std::int32_t> xs) override;
    void ReadRow(int y, std::span<ColorFloat> row) override;
    void WritePixels(int y, std::span<const ColorFloat> row,
                     std::span<const std::int32_t> xs) override;
    void WriteRow(int y, std::span<const ColorFloat> row) override;

private:
    Raster<ColorFloat>* raster;
};

}  // namespace Lnt4Lib
