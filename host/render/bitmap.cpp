#include "host/render/bitmap.h"

#include <algorithm>
#include <cmath>
#include <new>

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

WORD ToWord(float v) {
    float c = std::clamp(v, 0.0f, 1.0f);
    if (std::isnan(v)) c = 0.0f;
    return static_cast<WORD>(std::lround(c * 65535.0f));
}

float FromWord(WORD v) {
    return static_cast<float>(v) / 65535.0f;
}

}  // namespace

// calloc, not a value-initialised vector: a large block comes from the system already
// zero, so no thread clears it before the renderer writes it.
BitmapStorage::BitmapStorage(int w, int h) : width(std::max(w, 0)), height(std::max(h, 0)) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    pixels.reset(static_cast<BMM_Color_fl*>(
        std::calloc(std::max<std::size_t>(count, 1), sizeof(BMM_Color_fl))));
    if (!pixels) throw std::bad_alloc();
    host::AdviseLargePages(pixels.get(), count * sizeof(BMM_Color_fl));
}

void* BitmapStorage::GetStoragePtr(int* type) {
    if (type) *type = BMM_FLOAT_RGBA_32;
    return pixels.get();
}

BMM_Color_fl* BitmapStorage::Row(int y) {
    if (y < 0 || y >= height) return nullptr;
    return pixels.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
}

const BMM_Color_fl* BitmapStorage::Row(int y) const {
    if (y < 0 || y >= height) return nullptr;
    return pixels.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
}

Bitmap::Bitmap(int width, int height) {
    if (width > 0 && height > 0) storage = std::make_unique<BitmapStorage>(width, height);
}

Bitmap::~Bitmap() = default;

int Bitmap::Width() const {
    return storage ? storage->Width() : 0;
}

int Bitmap::Height() const {
    return storage ? storage->Height() : 0;
}

int Bitmap::GetPixels(int x, int y, int n, BMM_Color_fl* ptr) const {
    if (!storage || !ptr) return 0;
    const BMM_Color_fl* row = storage->Row(y);
    Span s = Clip(x, n, storage->Width());
    if (!row || s.count == 0) return 0;
    std::copy_n(row + x + s.first, s.count, ptr + s.first);
    return 1;
}

int Bitmap::PutPixels(int x, int y, int n, const BMM_Color_fl* ptr) {
    if (!storage || !ptr) return 0;
    BMM_Color_fl* row = storage->Row(y);
    Span s = Clip(x, n, storage->Width());
    if (!row || s.count == 0) return 0;
    std::copy_n(ptr + s.first, s.count, row + x + s.first);
    return 1;
}

int Bitmap::GetPixels(int x, int y, int n, BMM_Color_64* ptr) const {
    if (!storage || !ptr) return 0;
    const BMM_Color_fl* row = storage->Row(y);
    Span s = Clip(x, n, storage->Width());
    if (!row || s.count == 0) return 0;
    for (int i = s.first; i < s.first + s.count; ++i) {
        const BMM_Color_fl& p = row[x + i];
        ptr[i] = {ToWord(p.r), ToWord(p.g), ToWord(p.b), ToWord(p.a)};
    }
    return 1;
}

int Bitmap::PutPixels(int x, int y, int n, const BMM_Color_64* ptr) {
    if (!storage || !ptr) return 0;
    BMM_Color_fl* row = storage->Row(y);
    Span s = Clip(x, n, storage->Width());
    if (!row || s.count == 0) return 0;
    for (int i = s.first; i < s.first + s.count; ++i) {
        const BMM_Color_64& p = ptr[i];
        row[x + i] = {FromWord(p.r), FromWord(p.g), FromWord(p.b), FromWord(p.a)};
    }
    return 1;
}

void Bitmap::Fill(const BMM_Color_fl& color) {
    if (!storage) return;
    for (int y = 0; y < storage->Height(); ++y)
        std::fill_n(storage->Row(y), storage->Width(), color);
}

BMM_Color_fl Bitmap::Pixel(int x, int y) const {
    BMM_Color_fl p;
    GetPixels(x, y, 1, &p);
    return p;
}
