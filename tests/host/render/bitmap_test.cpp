#include "host/render/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

TEST(Bitmap, WithoutStorageIsEmptyAndMovesNothing) {
    for (Bitmap* b : {new Bitmap(), new Bitmap(0, 5), new Bitmap(4, -1)}) {
        std::unique_ptr<Bitmap> owned(b);
        EXPECT_EQ(b->Storage(), nullptr);
        EXPECT_EQ(b->Width(), 0);
        EXPECT_EQ(b->Height(), 0);
        BMM_Color_fl p{0.25f, 0.5f, 0.75f, 1.0f};
        EXPECT_EQ(b->GetPixels(0, 0, 1, &p), 0);
        EXPECT_EQ(p, (BMM_Color_fl{0.25f, 0.5f, 0.75f, 1.0f})) << "reads leave the caller's pixels";
        EXPECT_EQ(b->PutPixels(0, 0, 1, &p), 0);
    }
}

TEST(Bitmap, RowAccessIsClippedToTheBitmap) {
    Bitmap b(4, 2);
    ASSERT_NE(b.Storage(), nullptr);
    EXPECT_EQ(b.Pixel(3, 1), BMM_Color_fl{}) << "starts transparent black";
    std::vector<BMM_Color_fl> row(6);
    for (int i = 0; i < 6; ++i)
        row[i] = {float(i), 0, 0, 1};
    // Pixels -2..3 of row 1: the first two fall off the left edge.
    EXPECT_EQ(b.PutPixels(-2, 1, 6, row.data()), 1);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(b.Pixel(x, 1).r, float(x + 2));
    EXPECT_EQ(b.Pixel(0, 0), BMM_Color_fl{}) << "other rows untouched";

    std::vector<BMM_Color_fl> read(6, BMM_Color_fl{-1, -1, -1, -1});
    EXPECT_EQ(b.GetPixels(2, 1, 6, read.data()), 1);
    EXPECT_EQ(read[0].r, 4.0f);
    EXPECT_EQ(read[1].r, 5.0f);
    EXPECT_EQ(read[2].r, -1.0f) << "pixels past the right edge stay as they were";

    EXPECT_EQ(b.PutPixels(0, 2, 1, row.data()), 0) << "row below the bitmap";
    EXPECT_EQ(b.PutPixels(4, 0, 1, row.data()), 0) << "start past the right edge";
    EXPECT_EQ(b.GetPixels(0, -1, 1, read.data()), 0);
}

TEST(Bitmap, SixteenBitRowsConvertBothWays) {
    Bitmap b(3, 1);
    BMM_Color_64 in[3] = {{0, 65535, 32768, 65535}, {65535, 0, 0, 0}, {1, 2, 3, 4}};
    ASSERT_EQ(b.PutPixels(0, 0, 3, in), 1);
    EXPECT_FLOAT_EQ(b.Pixel(0, 0).g, 1.0f);
    EXPECT_NEAR(b.Pixel(0, 0).b, 32768.0f / 65535.0f, 1e-7f);
    BMM_Color_64 out[3];
    ASSERT_EQ(b.GetPixels(0, 0, 3, out), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out[i], in[i]) << "pixel " << i;

    // Float values outside 0..1 clamp when read as 16 bits.
    BMM_Color_fl wide[2] = {{-0.5f, 1.5f, 0.5f, 2.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
    b.PutPixels(0, 0, 2, wide);
    b.GetPixels(0, 0, 1, out);
    EXPECT_EQ(out[0], (BMM_Color_64{0, 65535, 32768, 65535}));
}

// Integer storage keeps each channel clamped and rounded to its steps, whichever form the
// pixels come in or go out in; float storage keeps them as given.
TEST(Bitmap, EveryStorageTypeConvertsBothWays) {
    struct Case {
        int type;
        float step;
    };
    const Case cases[] = {{BMM_FLOAT_RGBA_32, 0.0f},
                          {BMM_TRUE_64, 1.0f / 65535.0f},
                          {BMM_TRUE_32, 1.0f / 255.0f},
                          {99, 0.0f}};  // unknown: float
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const float tolerance = c.step / 2 + 1e-6f;  // half a step, and the float's rounding
        Bitmap b(3, 2, c.type);
        int stored = 0;
        ASSERT_NE(b.Storage()->GetStoragePtr(&stored), nullptr);
        EXPECT_EQ(stored, c.type == 99 ? BMM_FLOAT_RGBA_32 : c.type);
        EXPECT_EQ(b.Storage()->Row(0) != nullptr, stored == BMM_FLOAT_RGBA_32);
        const BMM_Color_fl in[3] = {
            {0.3f, 0.5f, 0.7f, 1.0f}, {-0.5f, 1.5f, 0.0f, 0.25f}, {0.1f, 0.2f, 0.9f, 0.6f}};
        ASSERT_EQ(b.PutPixels(0, 1, 3, in), 1);
        EXPECT_EQ(b.Pixel(0, 0), BMM_Color_fl{});  // row 0 untouched
        BMM_Color_fl out[3];
        ASSERT_EQ(b.GetPixels(0, 1, 3, out), 1);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const auto kept = [&](float v) {
                return c.step == 0.0f ? v : std::clamp(v, 0.0f, 1.0f);
            };
            EXPECT_NEAR(out[i].r, kept(in[i].r), tolerance);
            EXPECT_NEAR(out[i].g, kept(in[i].g), tolerance);
            EXPECT_NEAR(out[i].b, kept(in[i].b), tolerance);
            EXPECT_NEAR(out[i].a, kept(in[i].a), tolerance);
        }
        // 16-bit pixels go in and come out again through any storage, 8-bit within its step.
        BMM_Color_64 words[1] = {{0, 65535, 32768, 1000}};
        ASSERT_EQ(b.PutPixels(2, 0, 1, words), 1);
        BMM_Color_64 back[1];
        ASSERT_EQ(b.GetPixels(2, 0, 1, back), 1);
        const int slack = c.type == BMM_TRUE_32 ? 128 : 0;
        EXPECT_NEAR(back[0].b, 32768, slack);
        EXPECT_NEAR(back[0].a, 1000, slack);
        EXPECT_EQ(back[0].g, 65535);
        // Fill reaches every pixel in the storage's steps.
        b.Fill({0.5f, 0.5f, 0.5f, 0.5f});
        EXPECT_NEAR(b.Pixel(1, 1).g, 0.5f, tolerance);
    }
}

}  // namespace
