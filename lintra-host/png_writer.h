#pragma once
// Writes a rendered bitmap as an 8-bit RGBA PNG file, converting and compressing bands of
// rows on every processor; the file's bytes do not depend on how many there are.

#include <cstdio>
#include <string>

class Bitmap;

namespace lintrahost {

// Channels are clamped to 0..1 and the colour channels sRGB-encoded (alpha stays linear).
// On failure answers false with a message; a bitmap without storage is a failure. The
// stream stays open, and what it holds after a failure is of no use. The rows are encoded on
// threadCount threads (0: the processor count); the bytes are the same for any count.
bool WritePng(std::FILE* file, const Bitmap& bitmap, std::string& error, int threadCount = 0);

}  // namespace lintrahost
