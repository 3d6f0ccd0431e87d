// Checks a PNG the host program wrote: png_check FILE WIDTH HEIGHT answers 0 when the file
// reads as an image of that size whose pixels are not all the same.

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: png_check FILE WIDTH HEIGHT\n");
        return 2;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[1])) {
        std::fprintf(stderr, "png_check: %s: %s\n", argv[1], image.message);
        return 1;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "png_check: %s: %s\n", argv[1], image.message);
        return 1;
    }
    const unsigned w = static_cast<unsigned>(std::atoi(argv[2]));
    const unsigned h = static_cast<unsigned>(std::atoi(argv[3]));
    if (image.width != w || image.height != h) {
        std::fprintf(stderr, "png_check: %u x %u, expected %u x %u\n", image.width, image.height, w,
                     h);
        return 1;
    }
    std::size_t differing = 0;
    for (std::size_t i = 4; i < pixels.size(); i += 4)
        if (std::memcmp(&pixels[i], &pixels[0], 4) != 0) ++differing;
    if (differing == 0) {
        std::fprintf(stderr, "png_check: every pixel is the same\n");
        return 1;
    }
    std::printf("%u x %u, %zu pixels differ from the first\n", image.width, image.height,
                differing);
    return 0;
}
