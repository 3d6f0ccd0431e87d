#include "lintra-host/png_writer.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/render/bitmap.h"

namespace lintrahost {

namespace {

std::uint8_t Encode(float linear, bool colour) {
    float v = std::isnan(linear) ? 0.0f : std::clamp(linear, 0.0f, 1.0f);
    if (colour) v = v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

}  // namespace

bool WritePng(std::FILE* file, const Bitmap& bitmap, std::string& error) {
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    if (w <= 0 || h <= 0) {
        error = "the image is empty";
        return false;
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    std::vector<BMM_Color_fl> row(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        bitmap.GetPixels(0, y, w, row.data());
        std::uint8_t* out =
            pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4;
        for (int x = 0; x < w; ++x) {
            const BMM_Color_fl& p = row[static_cast<std::size_t>(x)];
            out[x * 4 + 0] = Encode(p.r, true);
            out[x * 4 + 1] = Encode(p.g, true);
            out[x * 4 + 2] = Encode(p.b, true);
            out[x * 4 + 3] = Encode(p.a, false);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_stdio(&image, file, 0, pixels.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace lintrahost
