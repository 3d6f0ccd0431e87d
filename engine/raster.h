#pragma once
// The engine's image: `height` rows of `width` pixels each, row 0 at the top.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/geometry.h"

namespace Lnt4Lib {

template <typename Pixel>
struct Raster {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::vector<Pixel>> rows;  // `height` rows of `width` pixels

    // Same sizes: nothing changes. Otherwise the old rows are freed before the new ones
    // are allocated, and the new pixels are unspecified until the caller clears them.
    // Always answers true; out of memory throws std::bad_alloc and leaves a 0 x 0 raster.
    bool Resize(std::int32_t newWidth, std::int32_t newHeight);

    std::int64_t PixelCount() const {
        return static_cast<std::int64_t>(width) * static_cast<std::int64_t>(height);
    }
    Pixel& At(int x, int y) {
        return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    }
    const Pixel& At(int x, int y) const {
        return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    }
    std::span<Pixel> Row(int y) { return rows[static_cast<std::size_t>(y)]; }
    std::span<const Pixel> Row(int y) const { return rows[static_cast<std::size_t>(y)]; }
    void Fill(const Pixel& value) {
        for (auto& row : rows)
            std::fill(row.begin(), row.end(), value);
    }
};

template <typename Pixel>
bool Raster<Pixel>::Resize(std::int32_t newWidth, std::int32_t newHeight) {
    if (newWidth == width && newHeight == height) return true;
    rows = {};
    width = 0;
    height = 0;
    try {
        rows.resize(static_cast<std::size_t>(newHeight));
        for (auto& row : rows)
            row.resize(static_cast<std::size_t>(newWidth));
    } catch (...) {
        rows = {};
        throw;
    }
    width = newWidth;
    height = newHeight;
    return true;
}

// The one pixel type the engine uses; instantiated once in raster.cpp.
extern template struct Raster<ColorFloat>;

}  // namespace Lnt4Lib
