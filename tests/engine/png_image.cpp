#include "tests/engine/png_image.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace Lnt4Lib::PngImage {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::uint8_t ToByte(float v) {
    const float c = v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
    return static_cast<std::uint8_t>(std::lround(c * 255.0f));
}

}  // namespace

bool Save(const Raster<ColorFloat>& raster, const std::string& path) {
    if (raster.width <= 0 || raster.height <= 0) return false;
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(raster.width) * 4);
    // libpng reports failures by longjmp; nothing with a destructor is created below.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(raster.width),
                 static_cast<png_uint_32>(raster.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < raster.height; ++y) {
        for (int x = 0; x < raster.width; ++x) {
            const ColorFloat& c = raster.At(x, y);
            std::uint8_t* p = &row[static_cast<std::size_t>(x) * 4];
            p[0] = ToByte(c.r);
            p[1] = ToByte(c.g);
            p[2] = ToByte(c.b);
            p[3] = ToByte(c.a);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool Load(const std::string& path, Raster<ColorFloat>& raster) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    raster.Resize(static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.height));
    for (int y = 0; y < raster.height; ++y) {
        for (int x = 0; x < raster.width; ++x) {
            const std::uint8_t* p =
                &pixels[(static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) *
                        4];
            raster.At(x, y) = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
        }
    }
    return true;
}

float MaxDifference(const Raster<ColorFloat>& a, const Raster<ColorFloat>& b) {
    if (a.width != b.width || a.height != b.height) return 1.0f;
    float largest = 0.0f;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const ColorFloat& p = a.At(x, y);
            const ColorFloat& q = b.At(x, y);
            largest = std::max({largest, std::fabs(p.r - q.r), std::fabs(p.g - q.g),
                                std::fabs(p.b - q.b), std::fabs(p.a - q.a)});
        }
    }
    return largest;
}

std::int64_t CountDifferent(const Raster<ColorFloat>& a, const Raster<ColorFloat>& b,
                            float threshold) {
    if (a.width != b.width || a.height != b.height) return std::max(a.PixelCount(), b.PixelCount());
    std::int64_t count = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const ColorFloat& p = a.At(x, y);
            const ColorFloat& q = b.At(x, y);
            const float d = std::max({std::fabs(p.r - q.r), std::fabs(p.g - q.g),
                                      std::fabs(p.b - q.b), std::fabs(p.a - q.a)});
            if (d > threshold) ++count;
        }
    }
    return count;
}

}  // namespace Lnt4Lib::PngImage
