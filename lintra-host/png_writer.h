#pragma once
// Writes a rendered bitmap as an 8-bit RGBA PNG file, converting and compressing bands of
// rows on every processor; the file's bytes do not depend on how many there are.

#include <cstdio>
#include <string>

class Bitmap;

namespace lintrahost {

// Channels are clamped to 0..1 and the colour channels sRGB-encoded (alpha stays linear).
// On failure answers false with a message; a bitmap without storage is a failure. The
// stream stays open, and what it holds after a failure is of no use.
bool WritePng(std::FILE* file, const Bitmap& bitmap, std::string& error);

}  // namespace lintrahost
