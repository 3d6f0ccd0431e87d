#pragma once
// The host's frame buffer: RGBA pixels in rows, stored as floats (the default), 16-bit or
// 8-bit channels, the host's common storage types. GetPixels and PutPixels convert between
// the caller's pixels and the storage, whatever its type. A bitmap may have no storage (the
// host hands such bitmaps out for outputs that were not set up); then it is 0 x 0 and every
// read or write moves nothing.
//
// Different rows may be read and written from different threads at the same time: each
// row is its own block of memory and nothing else changes after construction. New pixels
// cost nothing until they are written: the zeroed memory comes from the system page by
// page, so the threads that write the rows also pay for their first touch.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "host/base/win_types.h"

// One pixel, channels nominally 0..1 (values outside are kept).
struct BMM_Color_fl {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
    bool operator==(const BMM_Color_fl&) const = default;
};

// One pixel of four 16-bit channels, 0..65535 for 0..1.
struct BMM_Color_64 {
    WORD r = 0;
    WORD g = 0;
    WORD b = 0;
    WORD a = 0;
    bool operator==(const BMM_Color_64&) const = default;
};

// One pixel of four 8-bit channels, 0..255 for 0..1.
struct BMM_Color_32 {
    BYTE r = 0;
    BYTE g = 0;
    BYTE b = 0;
    BYTE a = 0;
    bool operator==(const BMM_Color_32&) const = default;
};

class BitmapStorage;

// Pixel types of a bitmap's storage (BitmapStorage::GetStoragePtr).
constexpr int BMM_TRUE_32 = 6;         // BMM_Color_32
constexpr int BMM_TRUE_64 = 7;         // BMM_Color_64
constexpr int BMM_FLOAT_RGBA_32 = 17;  // BMM_Color_fl

class Bitmap {
public:
    // A bitmap without storage.
    Bitmap() = default;
    // A bitmap of width x height transparent black pixels stored as `type` (one of the three
    // above; any other is float storage); a size below 1 on either axis gives a bitmap without
    // storage.
    Bitmap(int width, int height, int type = BMM_FLOAT_RGBA_32);
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    // Null when the bitmap has no storage.
    BitmapStorage* Storage() const { return storage.get(); }
    int Width() const;
    int Height() const;

    // Reads n pixels of row y from x on into ptr. Pixels outside the bitmap are not read
    // (ptr keeps them); answers 1 when any pixel was read, else 0.
    int GetPixels(int x, int y, int n, BMM_Color_fl* ptr) const;
    // Writes n pixels of row y from x on; pixels outside the bitmap are dropped. Answers 1
    // when any pixel was written, else 0. Integer storage keeps each channel clamped to 0..1
    // and rounded to its steps (NaN as 0); float storage keeps the value as given.
    int PutPixels(int x, int y, int n, const BMM_Color_fl* ptr);
    // The same in 16-bit channels: a write stores channel / 65535, a read gives the
    // channel clamped to 0..1 times 65535, rounded. Neither is const nor takes const
    // pixels, as the SDK declares them; both leave the pixels they are given unchanged.
    int GetPixels(int x, int y, int n, BMM_Color_64* ptr);
    int PutPixels(int x, int y, int n, BMM_Color_64* ptr);

    // Sets every pixel.
    void Fill(const BMM_Color_fl& color);
    // The pixel at (x, y); transparent black outside the bitmap.
    BMM_Color_fl Pixel(int x, int y) const;

private:
    std::unique_ptr<BitmapStorage> storage;
};

// The pixels of a bitmap; rows are contiguous, row 0 at the top.
class BitmapStorage {
public:
    BitmapStorage(int width, int height, int type = BMM_FLOAT_RGBA_32);
    virtual ~BitmapStorage() = default;
    BitmapStorage(const BitmapStorage&) = delete;
    BitmapStorage& operator=(const BitmapStorage&) = delete;
    int Width() { return width; }
    int Height() { return height; }
    int Type() const { return type; }
    // The pixels, row after row from the top, and their type.
    virtual void* GetStoragePtr(int* type);
    // Row y as floats, for float storage only; null outside 0..Height()-1 or for integer
    // storage.
    BMM_Color_fl* Row(int y);
    const BMM_Color_fl* Row(int y) const;
    // Reads or writes `count` pixels of row y from x on, converted; the range lies inside.
    void Read(int x, int y, int count, BMM_Color_fl* out) const;
    void Write(int x, int y, int count, const BMM_Color_fl* in);

private:
    struct FreePixels {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    unsigned char* PixelAt(int x, int y) const;

    int width;
    int height;
    int type;
    std::size_t pixelBytes;
    std::unique_ptr<unsigned char, FreePixels> pixels;  // from calloc: zero until written
};
