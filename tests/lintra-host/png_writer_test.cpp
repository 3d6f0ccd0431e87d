/*
 * Tests WritePng by writing Bitmaps to temporary files and reading them back through libpng's
 * simplified API. The first test fills every channel with a float from Channel and expects each
 * byte read back to equal ChannelByteByFormula of that float. The second expects byte-identical
 * files for 1, 2, 3 and 8 threads. The third expects a Bitmap built with no size to be refused
 * with a fixed message.
 */
#include "lintra-host/png_writer.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/render/bitmap.h"
#include "lintra-host/channel_bytes.h"

namespace {

// Deleter so the temporary file is closed on every exit, including an ASSERT's early return.
struct ClosedFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// A channel value for pixel (x, y): sweeps 0..1 and mixes in values outside it.
float Channel(int x, int y, int c) {
    // Residues 0, 1 and 2 give NaN, below 0 and above 1. The other four residues give a value in
    // 0..1, e.g. x=1, y=1, c=1: 3 % 7 = 3, then (131+17+29) % 1000 = 177, and 177/999 ≈ 0.177.
    switch ((x + y + c) % 7) {
        case 0:
            return std::numeric_limits<float>::quiet_NaN();
        case 1:
            return -0.25f;
        case 2:
            return 1.5f;
        default:
            return static_cast<float>((x * 131 + y * 17 + c * 29) % 1000) / 999.0f;
    }
}

// Enough rows for the conversion to be split between threads, with a last short share.
TEST(WritePng, EveryPixelReadsBackAsItsChannelBytes) {
    constexpr int W = 9;
    constexpr int H = 75;
    Bitmap bitmap(W, H);
    for (int y = 0; y < H; ++y) {
        std::vector<BMM_Color_fl> row(W);
        for (int x = 0; x < W; ++x)
            row[x] = {Channel(x, y, 0), Channel(x, y, 1), Channel(x, y, 2), Channel(x, y, 3)};
        bitmap.PutPixels(0, y, W, row.data());
    }
    std::unique_ptr<std::FILE, ClosedFile> file(std::tmpfile());
    ASSERT_TRUE(file);
    std::string error;
    ASSERT_TRUE(lintrahost::WritePng(file.get(), bitmap, error)) << error;
    // The reader starts at the file's current position, which after writing is its end.
    std::rewind(file.get());

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_stdio(&image, file.get())) << image.message;
    ASSERT_EQ(image.width, static_cast<png_uint_32>(W));
    ASSERT_EQ(image.height, static_cast<png_uint_32>(H));
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) << image.message;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            for (int c = 0; c < 4; ++c) {
                SCOPED_TRACE("pixel " + std::to_string(x) + ", " + std::to_string(y) + " channel " +
                             std::to_string(c));
                // Row-major with 4 bytes a pixel. The second argument is true for R, G and B and
                // false for alpha.
                EXPECT_EQ(rgba[(static_cast<std::size_t>(y) * W + x) * 4 + c],
                          lintrahost::ChannelByteByFormula(Channel(x, y, c), c < 3));
            }
        }
    }
}

// The bands are compressed on as many threads as there are processors; the file must not
// depend on how many.
TEST(WritePng, TheFileIsTheSameForAnyThreadCount) {
    Bitmap bitmap(40, 150);
    for (int y = 0; y < 150; ++y) {
        std::vector<BMM_Color_fl> row(40);
        for (int x = 0; x < 40; ++x)
            row[x] = {Channel(x, y, 0), Channel(x, y, 1), Channel(x, y, 2), 1.0f};
        bitmap.PutPixels(0, y, 40, row.data());
    }
    auto fileBytes = [&](int threads) {
        std::unique_ptr<std::FILE, ClosedFile> file(std::tmpfile());
        std::string error;
        EXPECT_TRUE(lintrahost::WritePng(file.get(), bitmap, error, threads)) << error;
        std::vector<char> bytes;
        std::rewind(file.get());
        // Collects every byte up to EOF so whole files can be compared.
        for (int c = std::fgetc(file.get()); c != EOF; c = std::fgetc(file.get()))
            bytes.push_back(static_cast<char>(c));
        return bytes;
    };
    const std::vector<char> one = fileBytes(1);
    ASSERT_FALSE(one.empty());
    for (int threads : {2, 3, 8}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(fileBytes(threads), one);
    }
}

TEST(WritePng, ABitmapWithoutStorageIsRefused) {
    std::unique_ptr<std::FILE, ClosedFile> file(std::tmpfile());
    ASSERT_TRUE(file);
    std::string error;
    EXPECT_FALSE(lintrahost::WritePng(file.get(), Bitmap(), error));
    // The message is checked word for word.
    EXPECT_EQ(error, "the image is empty");
}

}  // namespace
