#pragma once
// Test-only PNG files of float rasters, so a failing drawing test leaves a picture to look
// at and golden images can be kept small and compared with a tolerance.

#include <cstdint>
#include <string>

#include "engine/geometry.h"
#include "engine/raster.h"

namespace Lnt4Lib::PngImage {

// 8-bit RGBA, each channel clamped to [0, 1] and rounded. False when the file cannot be
// written.
bool Save(const Raster<ColorFloat>& raster, const std::string& path);

// Reads an 8-bit RGBA (or RGB, grey) PNG into a raster with channels in [0, 1]. False
// when the file is missing or not a PNG.
bool Load(const std::string& path, Raster<ColorFloat>& raster);

// The largest difference of any channel of any pixel; 1 when the sizes differ.
float MaxDifference(const Raster<ColorFloat>& a, const Raster<ColorFloat>& b);

// Pixels whose largest channel difference is above the threshold.
std::int64_t CountDifferent(const Raster<ColorFloat>& a, const Raster<ColorFloat>& b,
                            float threshold);

}  // namespace Lnt4Lib::PngImage
