#include "lintra-host/png_writer.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <memory>

#include "host/base/parallel_for.h"
#include "host/base/system.h"
#include "host/render/bitmap.h"
#include "lintra-host/channel_bytes.h"

namespace lintrahost {

namespace {

// Rows per conversion task: enough to keep a thread busy, few enough to share the work.
constexpr int RowsPerTask = 32;

void EncodeRow(const BMM_Color_fl* row, int w, std::uint8_t* out) {
    const ChannelByteTable& colour = ColourByteTable();
    const ChannelByteTable& alpha = AlphaByteTable();
    for (int x = 0; x < w; ++x) {
        const BMM_Color_fl& p = row[x];
        out[x * 4 + 0] = colour(p.r);
        out[x * 4 + 1] = colour(p.g);
        out[x * 4 + 2] = colour(p.b);
        out[x * 4 + 3] = alpha(p.a);
    }
}

// No row filter and zlib level 4: on rendered frames (flat areas and lines) about a sixth
// of the adaptive filters and default level's time, for a file of about the same size.
constexpr int ZlibLevel = 4;

void OnPngError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    std::longjmp(png_jmpbuf(png), 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

struct PngWriteStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriteStructs() { png_destroy_write_struct(&png, &info); }
};

// Only plain data changes after setjmp here: longjmp skips no destructor.
bool Compress(std::FILE* file, const std::uint8_t* pixels, int w, int h, std::string& error) {
    PngWriteStructs s;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info) {
        error = "out of memory for the PNG writer";
        return false;
    }
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_init_io(s.png, file);
    png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_set_sRGB(s.png, s.info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_set_filter(s.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(s.png, ZlibLevel);
    png_write_info(s.png, s.info);
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        png_write_row(s.png, pixels + static_cast<std::size_t>(y) * stride);
    png_write_end(s.png, nullptr);
    return true;
}

}  // namespace

bool WritePng(std::FILE* file, const Bitmap& bitmap, std::string& error) {
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    if (w <= 0 || h <= 0) {
        error = "the image is empty";
        return false;
    }
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    // Every byte is written below, on the threads that convert its rows.
    auto pixels =
        std::make_unique_for_overwrite<std::uint8_t[]>(stride * static_cast<std::size_t>(h));
    const BitmapStorage& storage = *bitmap.Storage();
    ColourByteTable();  // built here, before the threads that read them start
    AlphaByteTable();
    const int tasks = (h + RowsPerTask - 1) / RowsPerTask;
    host::ParallelFor(host::ProcessorCount(), tasks, [&](int task) {
        const int end = std::min(h, (task + 1) * RowsPerTask);
        for (int y = task * RowsPerTask; y < end; ++y)
            EncodeRow(storage.Row(y), w, pixels.get() + static_cast<std::size_t>(y) * stride);
    });
    return Compress(file, pixels.get(), w, h, error);
}

}  // namespace lintrahost
