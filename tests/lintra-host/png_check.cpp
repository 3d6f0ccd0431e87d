// Checks PNGs the host program wrote:
//   png_check FILE WIDTH HEIGHT      an image of that size whose pixels are not all the same
//   png_check --same A B             A and B have the same size and pixels
//   png_check --darker BASE IMAGE N  at least N pixels of IMAGE are clearly darker than the
//                                    same pixels of BASE (lines drawn over BASE's picture)
// It answers 0 when the check holds, 1 when it does not, 2 for a usage error.

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Image {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<png_byte> rgba;
};

std::optional<Image> Read(const char* path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "png_check: %s: %s\n", path, image.message);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    Image out;
    out.width = image.width;
    out.height = image.height;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "png_check: %s: %s\n", path, image.message);
        return std::nullopt;
    }
    return out;
}

// Brightness of a pixel over black, 0..255 (transparent pixels are black).
int Brightness(const png_byte* p) {
    return (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000 * p[3] / 255;
}

bool SameSize(const Image& a, const Image& b) {
    if (a.width == b.width && a.height == b.height) return true;
    std::fprintf(stderr, "png_check: %u x %u against %u x %u\n", a.width, a.height, b.width,
                 b.height);
    return false;
}

int CheckSize(const char* path, unsigned w, unsigned h) {
    auto image = Read(path);
    if (!image) return 1;
    if (image->width != w || image->height != h) {
        std::fprintf(stderr, "png_check: %u x %u, expected %u x %u\n", image->width, image->height,
                     w, h);
        return 1;
    }
    std::size_t differing = 0;
    for (std::size_t i = 4; i < image->rgba.size(); i += 4)
        if (std::memcmp(&image->rgba[i], &image->rgba[0], 4) != 0) ++differing;
    if (differing == 0) {
        std::fprintf(stderr, "png_check: every pixel is the same\n");
        return 1;
    }
    std::printf("%u x %u, %zu pixels differ from the first\n", w, h, differing);
    return 0;
}

int CheckSame(const char* pathA, const char* pathB) {
    auto a = Read(pathA);
    auto b = Read(pathB);
    if (!a || !b || !SameSize(*a, *b)) return 1;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a->rgba.size(); i += 4)
        if (std::memcmp(&a->rgba[i], &b->rgba[i], 4) != 0) ++differing;
    if (differing != 0) {
        std::fprintf(stderr, "png_check: %zu pixels differ\n", differing);
        return 1;
    }
    std::printf("the images are the same\n");
    return 0;
}

int CheckDarker(const char* basePath, const char* imagePath, long minimum) {
    // Clearly darker: well above rounding, which is all two renders of one scene differ by.
    constexpr int Margin = 16;
    auto base = Read(basePath);
    auto image = Read(imagePath);
    if (!base || !image || !SameSize(*base, *image)) return 1;
    long darker = 0;
    for (std::size_t i = 0; i < base->rgba.size(); i += 4)
        if (Brightness(&image->rgba[i]) + Margin <= Brightness(&base->rgba[i])) ++darker;
    std::printf("%ld pixels are darker (at least %ld wanted)\n", darker, minimum);
    return darker >= minimum ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--same" && argc == 4) return CheckSame(argv[2], argv[3]);
    if (mode == "--darker" && argc == 5) return CheckDarker(argv[2], argv[3], std::atol(argv[4]));
    if (argc == 4 && !mode.starts_with("--"))
        return CheckSize(argv[1], static_cast<unsigned>(std::atoi(argv[2])),
                         static_cast<unsigned>(std::atoi(argv[3])));
    std::fprintf(stderr,
                 "usage: png_check FILE WIDTH HEIGHT | --same A B | --darker BASE IMAGE N\n");
    return 2;
}
