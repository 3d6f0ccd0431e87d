#include "host/render/bitmap.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "host/base/large_pages.h"

namespace {

// The part [first, first + count) of the n pixels at x that lies inside a row of width w.
struct Span {
    int first = 0;  // index into the caller's pixels
    int count = 0;
};

Span Clip(int x, int n, int width) {
    long long begin = std::max<long long>(x, 0);
    long long end = std::min<long long>(static_cast<long long>(x) + std::max(n, 0), width);
    if (end <= begin) return {};
    return {static_cast<int>(begin - x), static_cast<int>(end - begin)};
}

// A channel clamped to 0..1, NaN as 0.
float Clamped(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

WORD ToWord(float v) {
    return static_cast<WORD>(std::lround(Clamped(v) * 65535.0f));
}

float FromWord(WORD v) {
    return static_cast<float>(v) / 65535.0f;
}

BYTE ToByte(float v) {
    return static_cast<BYTE>(std::lround(Clamped(v) * 255.0f));
}

float FromByte(BYTE v) {
    return static_cast<float>(v) / 255.0f;
}

int KnownType(int type) {
    return type == BMM_TRUE_32 || type == BMM_TRUE_64 ? type : BMM_FLOAT_RGBA_32;
}

std::size_t PixelBytes(int type) {
    return type == BMM_TRUE_32   ? sizeof(BMM_Color_32)
           : type == BMM_TRUE_64 ? sizeof(BMM_Color_64)
                                 : sizeof(BMM_Color_fl);
}

}  // namespace

// calloc, not a value-initialised vector: a large block comes from the system already
// zero, so no thread clears it before the renderer writes it.
BitmapStorage::BitmapStorage(int w, int h, int t)
    : width(std::max(w, 0)),
      height(std::max(h, 0)),
      type(KnownType(t)),
      pixelBytes(PixelBytes(type)) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    pixels.reset(
        static_cast<unsigned char*>(std::calloc(std::max<std::size_t>(count, 1), pixelBytes)));
    if (!pixels) throw std::bad_alloc();
    host::AdviseLargePages(pixels.get(), count * pixelBytes);
}

void* BitmapStorage::GetStoragePtr(int* t) {
    if (t) *t = type;
    return pixels.get();
}

unsigned char* BitmapStorage::PixelAt(int x, int y) const {
    return pixels.get() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                              pixelBytes;
}

BMM_Color_fl* BitmapStorage::Row(int y) {
    if (y < 0 || y >= height || type != BMM_FLOAT_RGBA_32) return nullptr;
    return reinterpret_cast<BMM_Color_fl*>(PixelAt(0, y));
}

const BMM_Color_fl* BitmapStorage::Row(int y) const {
    if (y < 0 || y >= height || type != BMM_FLOAT_RGBA_32) return nullptr;
    return reinterpret_cast<const BMM_Color_fl*>(PixelAt(0, y));
}

void BitmapStorage::Read(int x, int y, int count, BMM_Color_fl* out) const {
    const unsigned char* at = PixelAt(x, y);
    if (type == BMM_FLOAT_RGBA_32) {
        std::copy_n(reinterpret_cast<const BMM_Color_fl*>(at), count, out);
    } else if (type == BMM_TRUE_64) {
        const auto* p = reinterpret_cast<const BMM_Color_64*>(at);
        for (int i = 0; i < count; ++i)
            out[i] = {FromWord(p[i].r), FromWord(p[i].g), FromWord(p[i].b), FromWord(p[i].a)};
    } else {
        const auto* p = reinterpret_cast<const BMM_Color_32*>(at);
        for (int i = 0; i < count; ++i)
            out[i] = {FromByte(p[i].r), FromByte(p[i].g), FromByte(p[i].b), FromByte(p[i].a)};
    }
}

void BitmapStorage::Write(int x, int y, int count, const BMM_Color_fl* in) {
    unsigned char* at = PixelAt(x, y);
    if (type == BMM_FLOAT_RGBA_32) {
        std::copy_n(in, count, reinterpret_cast<BMM_Color_fl*>(at));
    } else if (type == BMM_TRUE_64) {
        auto* p = reinterpret_cast<BMM_Color_64*>(at);
        for (int i = 0; i < count; ++i)
            p[i] = {ToWord(in[i].r), ToWord(in[i].g), ToWord(in[i].b), ToWord(in[i].a)};
    } else {
        auto* p = reinterpret_cast<BMM_Color_32*>(at);
        for (int i = 0; i < count; ++i)
            p[i] = {ToByte(in[i].r), ToByte(in[i].g), ToByte(in[i].b), ToByte(in[i].a)};
    }
}

Bitmap::Bitmap(int width, int height, int type) {
    if (width > 0 && height > 0) storage = std::make_unique<BitmapStorage>(width, height, type);
}

Bitmap::~Bitmap() = default;

int Bitmap::Width() const {
    return storage ? storage->Width() : 0;
}

int Bitmap::Height() const {
    return storage ? storage->Height() : 0;
}

int Bitmap::GetPixels(int x, int y, int n, BMM_Color_fl* ptr) const {
    if (!storage || !ptr || y < 0 || y >= storage->Height()) return 0;
    Span s = Clip(x, n, storage->Width());
    if (s.count == 0) return 0;
    storage->Read(x + s.first, y, s.count, ptr + s.first);
    return 1;
}

int Bitmap::PutPixels(int x, int y, int n, const BMM_Color_fl* ptr) {
    if (!storage || !ptr || y < 0 || y >= storage->Height()) return 0;
    Span s = Clip(x, n, storage->Width());
    if (s.count == 0) return 0;
    storage->Write(x + s.first, y, s.count, ptr + s.first);
    return 1;
}

// The 16-bit forms go through floats, which hold every 16-bit step exactly.
int Bitmap::GetPixels(int x, int y, int n, BMM_Color_64* ptr) {
    if (!storage || !ptr || y < 0 || y >= storage->Height()) return 0;
    Span s = Clip(x, n, storage->Width());
    if (s.count == 0) return 0;
    std::vector<BMM_Color_fl> row(static_cast<std::size_t>(s.count));
    storage->Read(x + s.first, y, s.count, row.data());
    for (int i = 0; i < s.count; ++i) {
        const BMM_Color_fl& p = row[static_cast<std::size_t>(i)];
        ptr[s.first + i] = {ToWord(p.r), ToWord(p.g), ToWord(p.b), ToWord(p.a)};
    }
    return 1;
}

int Bitmap::PutPixels(int x, int y, int n, BMM_Color_64* ptr) {
    if (!storage || !ptr || y < 0 || y >= storage->Height()) return 0;
    Span s = Clip(x, n, storage->Width());
    if (s.count == 0) return 0;
    std::vector<BMM_Color_fl> row(static_cast<std::size_t>(s.count));
    for (int i = 0; i < s.count; ++i) {
        const BMM_Color_64& p = ptr[s.first + i];
        row[static_cast<std::size_t>(i)] = {FromWord(p.r), FromWord(p.g), FromWord(p.b),
                                            FromWord(p.a)};
    }
    storage->Write(x + s.first, y, s.count, row.data());
    return 1;
}

void Bitmap::Fill(const BMM_Color_fl& color) {
    if (!storage) return;
    const std::vector<BMM_Color_fl> row(static_cast<std::size_t>(storage->Width()), color);
    for (int y = 0; y < storage->Height(); ++y)
        storage->Write(0, y, storage->Width(), row.data());
}

BMM_Color_fl Bitmap::Pixel(int x, int y) const {
    BMM_Color_fl p;
    GetPixels(x, y, 1, &p);
    return p;
}
