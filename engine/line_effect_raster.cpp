#include "engine/line_effect_raster.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace Lnt4Lib {

void LineEffectRasterForColorFloatRaster::ReadPixels(int y, std::span<ColorFloat> row,
                                                     std::span<const std::int32_t> xs) {
    std::span<const ColorFloat> source = raster->Row(y);
    for (std::int32_t x : xs) {
        assert(x >= 0 && static_cast<std::size_t>(x) < row.size());
        row[static_cast<std::size_t>(x)] = source[static_cast<std::size_t>(x)];
    }
}

void LineEffectRasterForColorFloatRaster::ReadRow(int y, std::span<ColorFloat> row) {
    std::span<const ColorFloat> source = raster->Row(y);
    const std::size_t n = std::min(row.size(), source.size());
    std::copy_n(source.begin(), n, row.begin());
}

void LineEffectRasterForColorFloatRaster::WritePixels(int y, std::span<const ColorFloat> row,
                                                      std::span<const std::int32_t> xs) {
    std::span<ColorFloat> target = raster->Row(y);
    for (std::int32_t x : xs) {
        assert(x >= 0 && static_cast<std::size_t>(x) < row.size());
        target[static_cast<std::size_t>(x)] = row[static_cast<std::size_t>(x)];
    }
}

void LineEffectRasterForColorFloatRaster::WriteRow(int y, std::span<const ColorFloat> row) {
    std::span<ColorFloat> target = raster->Row(y);
    const std::size_t n = std::min(row.size(), target.size());
    std::copy_n(row.begin(), n, target.begin());
}

}  // namespace Lnt4Lib
