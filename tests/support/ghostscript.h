#pragma once
// Ghostscript (`gs`) as the tests' independent PostScript reader: whether a file the plug-in
// wrote opens without an error, and what it looks like rasterised. Ghostscript is found
// when the build is configured (tools/install-deps installs it); without it the checks
// cannot run, which Available() tells.
//
// Ghostscript runs without a shell, from an argument vector, with -dSAFER, no standard
// input and an empty environment (GS_OPTIONS could otherwise add options), so a file's
// path or contents cannot start anything else.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ghostscript {

// Whether the build found Ghostscript; the text to skip with when it did not.
bool Available();
const char* MissingText();

// Success when Ghostscript interprets the whole file without an error: exit status 0 and
// nothing printed (an error or a warning names itself there, and is then the failure's
// text). Also success when Ghostscript is not available: the tests that must run it skip
// through Available().
::testing::AssertionResult OpensWithoutError(const std::filesystem::path& file);

// An 8-bit grey picture, rows top to bottom; 255 is white paper.
struct GrayImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    std::uint8_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// Rasterises an EPS file's bounding box onto width x height pixels (the box's points
// stretched to the pixels; no anti-aliasing, so every pixel a line touches is inked).
// False with the reason in `error` when Ghostscript is not available, fails, the file has
// no usable %%BoundingBox or the picture is not of that size.
bool Rasterise(const std::filesystem::path& eps, int width, int height, GrayImage& image,
               std::string& error);

}  // namespace ghostscript
