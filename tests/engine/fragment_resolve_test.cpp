#include "engine/fragment_resolve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "tests/engine/aborted_delegates.h"

namespace Lnt4Lib {
namespace {

constexpr float ResolveTolerance = 1e-5f;

TEST(ResolveFilter, KernelSizeOffsetAndWeights) {
    struct Case {
        float antialiasing;
        int overSampling;
        int size;
        int offset;
        int reach;  // output pixels whose windows meet a pixel's samples, each side
    };
    const Case cases[] = {
        {0.0f, 1, 1, 0, 0},  {0.0f, 3, 3, 0, 0},  {1.0f, 1, 3, -1, 1},
        {1.0f, 2, 4, -1, 1}, {1.0f, 4, 6, -1, 1}, {2.0f, 2, 8, -3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.antialiasing << " x" << c.overSampling);
        const ResolveFilter f = MakeResolveFilter(c.antialiasing, c.overSampling);
        EXPECT_EQ(f.size, c.size);
        EXPECT_EQ(f.offset, c.offset);
        EXPECT_EQ(f.Reach(), c.reach);
        ASSERT_EQ(f.weights.size(), static_cast<std::size_t>(c.size * c.size));
        EXPECT_NEAR(std::accumulate(f.weights.begin(), f.weights.end(), 0.0f), 1.0f,
                    ResolveTolerance);
        // Symmetric about the centre.
        EXPECT_FLOAT_EQ(f.weights.front(), f.weights.back());
    }
    EXPECT_EQ(MakeResolveFilter(0.0f, 1).weights, std::vector<float>{1.0f});
}

TEST(ResolveFilter, AnyAntialiasingGivesASmallNormalisedKernel) {
    for (float antialiasing : {1e30f, std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN(), -1e30f}) {
        SCOPED_TRACE(antialiasing);
        const ResolveFilter f = MakeResolveFilter(antialiasing, 2);
        EXPECT_GE(f.size, 2);
        EXPECT_LE(f.size, 2 + 256 + 1);
        ASSERT_EQ(f.weights.size(), static_cast<std::size_t>(f.size) * f.size);
        // Tens of thousands of float weights add up with a larger rounding error.
        EXPECT_NEAR(std::accumulate(f.weights.begin(), f.weights.end(), 0.0f), 1.0f, 1e-3f);
    }
}

// Sample and pixel layers of one worker with a mask of the output size.
struct ResolveFixture {
    ResolveFixture(int width, int height, int overSampling) {
        samples.Resize(width * overSampling, height * overSampling, 1);
        samples.Clear();
        pixels.Resize(width, height, 1);
        pixels.Clear();
        mask.Resize(width, height);
        mask.Clear();
    }
    void AddSample(int x, int y, float opacity, ColorRgb color, int key, float depth = -5.0f) {
        SampleFragment& s = samples.PushFront(x, y);
        s.opacity = opacity;
        s.opacitySum = opacity;
        s.depth = depth;
        s.redSum = color.r * opacity;
        s.greenSum = color.g * opacity;
        s.blueSum = color.b * opacity;
        s.key = key;
    }
    std::vector<PixelFragment> PixelsAt(int x, int y) const {
        std::vector<PixelFragment> list;
        for (std::int32_t i = pixels.Head(x, y); i >= 0;) {
            list.push_back(pixels.RowRecords(y)[static_cast<std::size_t>(i)]);
            i = list.back().next;
        }
        return list;
    }
    // Every row, from layers that hold the whole image.
    void Resolve(const ResolveFilter& filter, int brushIndex,
                 const ThreadProcessInfo* poll = nullptr) {
        BandResolver().Resolve(pixels, samples, mask, filter, brushIndex, {0, 0, mask.height},
                               poll);
    }
    SampleLayer samples;
    PixelLayer pixels;
    CoverageMask mask;
};

// Pixel (x, y)'s records bit for bit, in list order.
void ExpectSameRecords(const std::vector<PixelFragment>& got,
                       const std::vector<PixelFragment>& expected, int x, int y) {
    ASSERT_EQ(got.size(), expected.size()) << x << ", " << y;
    for (std::size_t n = 0; n < got.size(); ++n) {
        EXPECT_EQ(got[n].key, expected[n].key);
        EXPECT_EQ(got[n].opacity, expected[n].opacity);
        EXPECT_EQ(got[n].redSum, expected[n].redSum);
        EXPECT_EQ(got[n].depth, expected[n].depth);
    }
}

// A record's depth and sums bit for bit.
void ExpectSameSums(const PixelFragment& got, const PixelFragment& expected) {
    EXPECT_EQ(got.depth, expected.depth);
    EXPECT_EQ(got.redSum, expected.redSum);
    EXPECT_EQ(got.greenSum, expected.greenSum);
    EXPECT_EQ(got.blueSum, expected.blueSum);
    EXPECT_EQ(got.opacitySum, expected.opacitySum);
}

TEST(ResolveBand, OneByOneKernelCopiesTheSamples) {
    ResolveFixture f(4, 3, 1);
    f.AddSample(2, 1, 0.4f, {0.5f, 0.25f, 1.0f}, 60, -8.0f);
    f.mask.At(2, 1) = 1;
    f.Resolve(MakeResolveFilter(0.0f, 1), 3);
    const auto list = f.PixelsAt(2, 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FLOAT_EQ(list[0].opacity, 0.4f);
    EXPECT_FLOAT_EQ(list[0].redSum, 0.2f);
    EXPECT_FLOAT_EQ(list[0].blueSum, 0.4f);
    EXPECT_FLOAT_EQ(list[0].depth, -8.0f);
    EXPECT_EQ(list[0].key, 60);
    EXPECT_EQ(list[0].brushIndex, 3);
    EXPECT_TRUE(f.PixelsAt(1, 1).empty());
}

TEST(ResolveBand, UnmarkedPixelsAreNotResolved) {
    ResolveFixture f(4, 3, 1);
    f.AddSample(2, 1, 0.4f, {}, 60);
    f.Resolve(MakeResolveFilter(0.0f, 1), 0);
    EXPECT_TRUE(f.PixelsAt(2, 1).empty());
}

TEST(ResolveBand, SupersamplesAverageIntoOneRecordPerKey) {
    ResolveFixture f(2, 2, 2);
    f.AddSample(0, 0, 1.0f, {1, 1, 1}, 80);
    f.AddSample(1, 0, 1.0f, {1, 1, 1}, 80);
    f.mask.At(0, 0) = 1;
    f.Resolve(MakeResolveFilter(0.0f, 2), 0);
    const auto list = f.PixelsAt(0, 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NEAR(list[0].opacity, 0.5f, ResolveTolerance);
}

// Each of a record's sums is its samples' values times their weights, added in window order
// (rows, then columns, then a supersample's list), bit for bit, whether the key is the pixel's
// only one or meets another anywhere in the walk; the depth is the sample with the largest
// weighted opacity.
TEST(ResolveBand, EverySumIsItsSamplesWeightedInWindowOrder) {
    struct Sample {
        int x, y;
        float opacity, red, green, blue, opacitySum, depth;
    };
    // In window order; supersample (1, 1) holds three samples.
    const Sample samples[] = {{0, 0, 0.9f, 0.11f, 0.23f, 0.37f, 1.3f, -4.0f},
                              {2, 0, 0.3f, 0.05f, 0.71f, 0.13f, 0.7f, -6.0f},
                              {1, 1, 0.6f, 0.41f, 0.02f, 0.29f, 0.9f, -2.0f},
                              {1, 1, 0.45f, 0.07f, 0.31f, 0.61f, 0.5f, -8.0f},
                              {1, 1, 0.8f, 0.19f, 0.43f, 0.03f, 1.1f, -3.0f},
                              {0, 2, 0.2f, 0.17f, 0.19f, 0.53f, 0.4f, -9.0f}};
    const ResolveFilter filter = MakeResolveFilter(1.0f, 2);
    ASSERT_EQ(filter.size, 4);
    // Pixel (0, 0)'s window starts at sample (offset, offset).
    PixelFragment expected;
    float largest = -1.0f;
    bool first = true;
    for (const Sample& s : samples) {
        const float w =
            filter
                .weights[static_cast<std::size_t>((s.y - filter.offset) * 4 + s.x - filter.offset)];
        const float parts[] = {w * s.opacity, w * s.red, w * s.green, w * s.blue, w * s.opacitySum};
        float* sums[] = {&expected.opacity, &expected.redSum, &expected.greenSum, &expected.blueSum,
                         &expected.opacitySum};
        for (int i = 0; i < 5; ++i)
            *sums[i] = first ? parts[i] : *sums[i] + parts[i];
        first = false;
        if (parts[0] > largest) {
            largest = parts[0];
            expected.depth = s.depth;
        }
    }
    // Where a sample of another key sits: after it the walk takes every key apart.
    struct Other {
        const char* where;
        int x, y;
        int pushedAfter;  // samples pushed before it, last one first; -1 for none
    };
    const Other others[] = {
        {"alone", 0, 0, -1},
        {"met first", 0, 0, 6},
        {"first of a supersample of several", 1, 1, 4},
        {"between a supersample's samples", 1, 1, 3},
        {"alone in a later supersample", 2, 1, 1},
    };
    const int count = static_cast<int>(std::size(samples));
    for (const Other& other : others) {
        SCOPED_TRACE(other.where);
        ResolveFixture f(2, 2, 2);
        // A list holds the sample pushed last first: push from the end of the window.
        for (int pushed = 0; pushed <= count; ++pushed) {
            if (pushed == other.pushedAfter) f.AddSample(other.x, other.y, 0.5f, {1, 0, 0}, 3);
            if (pushed == count) break;
            const Sample& s = samples[count - 1 - pushed];
            SampleFragment& record = f.samples.PushFront(s.x, s.y);
            record.opacity = s.opacity;
            record.depth = s.depth;
            record.redSum = s.red;
            record.greenSum = s.green;
            record.blueSum = s.blue;
            record.opacitySum = s.opacitySum;
            record.key = 7;
        }
        f.mask.At(0, 0) = 1;
        f.Resolve(filter, 2);
        const auto list = f.PixelsAt(0, 0);
        const bool alone = other.pushedAfter < 0;
        ASSERT_EQ(list.size(), alone ? 1u : 2u);
        const PixelFragment& got = list[0].key == 7 ? list[0] : list[1];
        EXPECT_EQ(got.key, 7);
        EXPECT_EQ(got.brushIndex, 2);
        ExpectSameSums(got, expected);
        // Two keys' opacities are rescaled together; a lone key keeps its weighted sum.
        if (alone) {
            EXPECT_EQ(got.opacity, expected.opacity);
        } else {
            const PixelFragment& third = list[0].key == 3 ? list[0] : list[1];
            EXPECT_EQ(third.key, 3);
        }
    }
}

TEST(ResolveBand, KeysResolvedApartCoverNoMoreThanTheirSamples) {
    // Two keys in different supersamples of one pixel cover 0.5 and 0.25 of it: together
    // they must cover 0.75, as the samples did, not 1 - 0.5 * 0.75.
    ResolveFixture f(1, 1, 2);
    f.AddSample(0, 0, 1.0f, {}, 99);
    f.AddSample(0, 1, 1.0f, {}, 99);
    f.AddSample(1, 0, 0.5f, {}, 40);
    f.AddSample(1, 1, 0.5f, {}, 40);
    f.mask.At(0, 0) = 1;
    f.Resolve(MakeResolveFilter(0.0f, 2), 0);
    const auto list = f.PixelsAt(0, 0);
    ASSERT_EQ(list.size(), 2u);
    float transparency = 1.0f;
    for (const PixelFragment& p : list)
        transparency *= 1.0f - p.opacity;
    EXPECT_NEAR(1.0f - transparency, 0.75f, ResolveTolerance);  // the sample coverage
}

// Keys that take turns sample by sample each keep their own sums: every supersample of the
// window adds to its key's record, whichever key the sample before it had.
TEST(ResolveBand, KeysTakingTurnsInAWindowKeepTheirOwnSums) {
    ResolveFixture f(1, 1, 2);
    f.AddSample(0, 0, 1.0f, {1, 0, 0}, 99, -4.0f);
    f.AddSample(1, 0, 0.5f, {0, 1, 0}, 40, -6.0f);
    f.AddSample(0, 1, 0.5f, {1, 0, 0}, 99, -3.0f);
    f.AddSample(1, 1, 1.0f, {0, 1, 0}, 40, -7.0f);
    f.mask.At(0, 0) = 1;
    f.Resolve(MakeResolveFilter(0.0f, 2), 3);  // four weights of 0.25
    const auto list = f.PixelsAt(0, 0);
    ASSERT_EQ(list.size(), 2u);
    // The list holds the key met last first.
    const PixelFragment& outline = list[1];
    const PixelFragment& wire = list[0];
    EXPECT_EQ(outline.key, 99);
    EXPECT_EQ(wire.key, 40);
    EXPECT_EQ(outline.brushIndex, 3);
    EXPECT_EQ(outline.redSum, 0.25f * 1.0f + 0.25f * 0.5f);
    EXPECT_EQ(outline.greenSum, 0.0f);
    EXPECT_EQ(outline.opacitySum, 0.25f * 1.0f + 0.25f * 0.5f);
    EXPECT_EQ(outline.depth, -4.0f);  // the depth of its most opaque sample
    EXPECT_EQ(wire.greenSum, 0.25f * 0.5f + 0.25f * 1.0f);
    EXPECT_EQ(wire.redSum, 0.0f);
    EXPECT_EQ(wire.depth, -7.0f);
}

// A window that spans two head blocks of a sample row, over rows of several records, gives
// the records of both, each key once, in the order the window met them; a second pass on
// the same thread over another layer reads that layer, not what the first one packed.
TEST(ResolveBand, WindowsAcrossHeadBlocksAndPassesReadTheirOwnSamples) {
    constexpr int Edge = SampleLayer::BlockWidth;             // first column of the second block
    const ResolveFilter filter = MakeResolveFilter(1.0f, 1);  // 3 x 3 window
    ResolveFixture first(Edge + 4, 3, 1);
    first.AddSample(Edge - 1, 1, 0.5f, {1, 0, 0}, 20);
    first.AddSample(Edge - 1, 1, 0.25f, {0, 1, 0}, 30);
    first.AddSample(Edge, 2, 1.0f, {0, 0, 1}, 20);
    first.mask.At(Edge - 1, 1) = 1;
    first.mask.At(Edge, 1) = 1;
    first.Resolve(filter, 0);
    const auto list = first.PixelsAt(Edge, 1);
    ASSERT_EQ(list.size(), 2u);
    // Key 30 fronts its column's list, so it is met and pushed first and lies last.
    EXPECT_EQ(list[0].key, 20);
    EXPECT_EQ(list[1].key, 30);
    const float* w = filter.weights.data();
    EXPECT_NEAR(list[0].opacitySum, 0.5f * w[1 * 3 + 0] + 1.0f * w[2 * 3 + 1], ResolveTolerance);
    EXPECT_FLOAT_EQ(list[0].blueSum, 1.0f * w[2 * 3 + 1]);

    ResolveFixture second(Edge + 4, 3, 1);
    second.AddSample(Edge, 1, 1.0f, {1, 1, 1}, 50);
    second.mask.At(Edge, 1) = 1;
    second.Resolve(filter, 0);
    const auto only = second.PixelsAt(Edge, 1);
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(only[0].key, 50);
    EXPECT_FLOAT_EQ(only[0].opacitySum, w[1 * 3 + 1]);
}

// A band's layers hold its rows and the filter's reach around them; resolved from them, its
// rows get the records the whole image's layers give, marks and samples beyond the band
// included, and rows beyond the reach change nothing.
TEST(ResolveBand, BandLayersResolveAsTheWholeImageDoes) {
    struct Case {
        float antialiasing;
        int overSampling;
    };
    constexpr int Width = 5, Height = 12, BandRows = 4;
    for (const Case c : {Case{1.0f, 1}, Case{1.0f, 2}, Case{2.0f, 2}}) {
        SCOPED_TRACE(::testing::Message() << c.antialiasing << " x" << c.overSampling);
        const ResolveFilter filter = MakeResolveFilter(c.antialiasing, c.overSampling);
        const int s = c.overSampling;
        const int reach = filter.Reach();
        // Marks at the band edges, so the dilation and the windows cross them.
        struct Mark {
            int x, y, key;
            float opacity;
        };
        const Mark marks[] = {{1, 3, 50, 1.0f},  {2, 4, 60, 0.5f},  {4, 8, 50, 0.75f},
                              {0, 0, 40, 0.25f}, {3, 11, 60, 1.0f}, {2, 7, 40, 0.5f}};
        ResolveFixture whole(Width, Height, s);
        for (const Mark& m : marks) {
            whole.AddSample(m.x * s, m.y * s + s - 1, m.opacity, {0.5f, 0.25f, 1.0f}, m.key,
                            -static_cast<float>(m.y));
            whole.mask.At(m.x, m.y) = 1;
        }
        whole.Resolve(filter, 2);

        PixelLayer pixels;
        pixels.Resize(Width, Height, Height / BandRows, {.ownerBand = BandRows});
        pixels.Clear();
        for (int first = 0; first < Height; first += BandRows) {
            const ResolveRows rows{std::max(first - reach, 0), first, first + BandRows};
            const int bottom = std::min(rows.to + reach, Height);
            ResolveFixture band(Width, bottom - rows.top, s);
            for (const Mark& m : marks) {
                if (m.y < rows.top || m.y >= bottom) continue;
                band.AddSample(m.x * s, (m.y - rows.top) * s + s - 1, m.opacity,
                               {0.5f, 0.25f, 1.0f}, m.key, -static_cast<float>(m.y));
                band.mask.At(m.x, m.y - rows.top) = 1;
            }
            BandResolver().Resolve(pixels, band.samples, band.mask, filter, 2, rows);
        }
        int resolved = 0;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                const auto expected = whole.PixelsAt(x, y);
                std::vector<PixelFragment> got;
                for (std::int32_t i = pixels.Head(x, y); i >= 0;) {
                    got.push_back(pixels.RowRecords(y)[static_cast<std::size_t>(i)]);
                    i = got.back().next;
                }
                ExpectSameRecords(got, expected, x, y);
                resolved += got.empty() ? 0 : 1;
            }
        }
        EXPECT_GT(resolved, 6);  // the dilation reached beyond the marked pixels
    }
}

// Every supersample holds a sample, so the pixels that get records are exactly those the
// resolve visits: every pixel within the filter's reach of a marked byte, rows and columns
// alike, and no other. Marks at the image's edges, in neighbouring and in distant rows, and
// runs longer than a machine word of mask bytes.
TEST(ResolveBand, ResolvesExactlyThePixelsWithinReachOfAMark) {
    struct Mark {
        int x, y, length;  // `length` bytes from (x, y) to the right
    };
    struct Case {
        const char* name;
        float antialiasing;
        int overSampling;
        std::vector<Mark> marks;
    };
    constexpr int Width = 29, Height = 9;  // not a multiple of a word
    const Case cases[] = {
        {"corners", 1.0f, 2, {{0, 0, 1}, {Width - 1, Height - 1, 1}}},
        {"long runs", 1.0f, 2, {{2, 3, 19}, {Width - 11, 4, 11}}},
        {"rows apart", 2.0f, 2, {{5, 0, 2}, {20, 8, 1}, {12, 4, 3}}},
        {"wide reach", 2.0f, 1, {{14, 4, 1}, {0, 6, 9}}},
        {"no marks", 1.0f, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ResolveFilter filter = MakeResolveFilter(c.antialiasing, c.overSampling);
        const int reach = filter.Reach();
        ResolveFixture f(Width, Height, c.overSampling);
        for (int y = 0; y < Height * c.overSampling; ++y)
            for (int x = 0; x < Width * c.overSampling; ++x)
                f.AddSample(x, y, 0.5f, {1, 1, 1}, 50);
        for (const Mark& m : c.marks)
            for (int x = m.x; x < m.x + m.length; ++x)
                f.mask.At(x, m.y) = 1;
        f.Resolve(filter, 0);
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                bool near = false;
                for (const Mark& m : c.marks)
                    near = near || (std::abs(y - m.y) <= reach && x >= m.x - reach &&
                                    x < m.x + m.length + reach);
                EXPECT_EQ(f.PixelsAt(x, y).size(), near ? 1u : 0u) << x << ", " << y;
            }
        }
    }
}

// A kernel wider than a machine word of supersamples: one sample reaches every pixel whose
// window holds it, each with that window position's weight, wherever the sample lies
// against the words the resolve reads the supersamples by.
TEST(ResolveBand, WideKernelsReachEveryWindowHoldingASample) {
    const ResolveFilter filter = MakeResolveFilter(30.0f, 2);
    ASSERT_GT(filter.size, 64);
    constexpr int Width = 90, Height = 3;
    for (const int sx : {0, 63, 64, 121, 2 * Width - 1}) {
        SCOPED_TRACE(sx);
        ResolveFixture f(Width, Height, 2);
        f.AddSample(sx, 2, 1.0f, {1, 1, 1}, 70, -3.0f);
        for (int x = 0; x < Width; ++x)
            f.mask.At(x, 1) = 1;
        f.Resolve(filter, 0);
        for (int x = 0; x < Width; ++x) {
            const int column = sx - (filter.offset + 2 * x);
            const int row = 2 - (filter.offset + 2 * 1);
            const auto list = f.PixelsAt(x, 1);
            if (column < 0 || column >= filter.size || row < 0 || row >= filter.size) {
                EXPECT_TRUE(list.empty()) << x;
                continue;
            }
            ASSERT_EQ(list.size(), 1u) << x;
            EXPECT_EQ(list[0].opacity,
                      filter.weights[static_cast<std::size_t>(row * filter.size + column)])
                << x;
        }
    }
}

// A pixel's only key and a key that shares its pixel with another are built alike: the
// records of key 99 are bit for bit the same with and without a record of key 10 met
// first in the window, for depth ties, transparent samples and a lone sample.
TEST(ResolveBand, AKeyAloneAndAKeyBesideAnotherResolveAlike) {
    struct Sample {
        int x, y;
        float opacity, depth;
    };
    struct Case {
        const char* name;
        std::vector<Sample> samples;
    };
    const Case cases[] = {
        {"depth ties", {{0, 0, 0.5f, -4}, {1, 0, 0.5f, -3}, {0, 1, 1.0f, -9}, {1, 1, 1.0f, -2}}},
        {"transparent", {{0, 0, 0.0f, -4}, {1, 0, 0.0f, -7}, {1, 1, 0.25f, -5}}},
        {"one sample", {{1, 1, 0.75f, -6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PixelFragment> alone, beside;
        for (const bool other : {false, true}) {
            ResolveFixture f(1, 1, 2);
            for (const Sample& s : c.samples)
                f.AddSample(s.x, s.y, s.opacity, {0.25f, 0.5f, 1.0f}, 99, s.depth);
            // Pushed last, so it fronts the first supersample's list.
            if (other) f.AddSample(0, 0, 0.5f, {1, 0, 0}, 10, -1.0f);
            f.mask.At(0, 0) = 1;
            f.Resolve(MakeResolveFilter(0.0f, 2), 0);
            (other ? beside : alone) = f.PixelsAt(0, 0);
        }
        ASSERT_EQ(alone.size(), 1u);
        ASSERT_EQ(beside.size(), 2u);
        const PixelFragment& a = alone[0];
        const PixelFragment& b = beside[0].key == 99 ? beside[0] : beside[1];
        EXPECT_EQ(b.key, 99);
        ExpectSameSums(a, b);
    }
}

// One worker's resolver keeps its buffers from band to band: a band resolved after a larger
// one, with another filter, gives what a fresh resolver gives.
TEST(BandResolver, KeptBuffersResolveAsFreshOnes) {
    struct Pass {
        int width, height, overSampling;
        float antialiasing;
        int samples;
    };
    const Pass passes[] = {{70, 6, 2, 2.0f, 300}, {9, 4, 1, 1.0f, 12}, {40, 5, 3, 1.5f, 90}};
    BandResolver kept;
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.width);
        const ResolveFilter filter = MakeResolveFilter(pass.antialiasing, pass.overSampling);
        ResolveFixture fresh(pass.width, pass.height, pass.overSampling);
        ResolveFixture reused(pass.width, pass.height, pass.overSampling);
        const int sw = pass.width * pass.overSampling, sh = pass.height * pass.overSampling;
        for (int n = 0; n < pass.samples; ++n) {
            const int x = (n * 37) % sw, y = (n * 11) % sh;
            const float opacity = 0.1f + 0.05f * static_cast<float>(n % 17);
            for (ResolveFixture* f : {&fresh, &reused}) {
                f->AddSample(x, y, opacity, {0.3f, 0.6f, 0.9f}, 40 + 10 * (n % 3),
                             -static_cast<float>(n % 5));
                f->mask.At(x / pass.overSampling, y / pass.overSampling) = 1;
            }
        }
        fresh.Resolve(filter, 1);
        kept.Resolve(reused.pixels, reused.samples, reused.mask, filter, 1, {0, 0, pass.height});
        for (int y = 0; y < pass.height; ++y) {
            for (int x = 0; x < pass.width; ++x) {
                const auto expected = fresh.PixelsAt(x, y);
                ExpectSameRecords(reused.PixelsAt(x, y), expected, x, y);
            }
        }
    }
}

// Pixel records written straight into a 3 x 1 pixel layer.
struct CompositeFixture {
    CompositeFixture() {
        pixels.Resize(3, 1, 1);
        pixels.Clear();
        main = MakeRaster({0.2f, 0.4f, 0.6f, 0.5f});
        element = MakeRaster({0.9f, 0.1f, 0.3f, 0.25f});
    }
    static Raster<ColorFloat> MakeRaster(ColorFloat fill) {
        Raster<ColorFloat> r;
        r.Resize(3, 1);
        r.Fill(fill);
        return r;
    }
    void Add(int x, float opacity, ColorRgb color, int key, float depth, int brushIndex) {
        PixelFragment& p = pixels.PushFront(x, 0);
        p.opacity = opacity;
        p.opacitySum = opacity;
        p.redSum = color.r * p.opacitySum;
        p.greenSum = color.g * p.opacitySum;
        p.blueSum = color.b * p.opacitySum;
        p.key = key;
        p.depth = depth;
        p.brushIndex = brushIndex;
    }
    void Composite(Raster<ColorFloat>& target, const std::vector<const BrushSettings*>& brushes) {
        LineEffectRasterForColorFloatRaster targetRaster(&target);
        LineEffectRasterForColorFloatRaster mainRaster(&main);
        CompositeHalf(
            &target == &main ? static_cast<LineEffectRasterInterface&>(mainRaster) : targetRaster,
            mainRaster, pixels, brushes, 0, 1);
    }
    PixelLayer pixels;
    Raster<ColorFloat> main;
    Raster<ColorFloat> element;
};

// Laying a band down as it is resolved gives the target what resolving it into the pixel
// layer and compositing that gives, over the main raster and over a render element.
TEST(ResolveAndComposite, LaysDownWhatTheKeptRecordsWould) {
    constexpr int Width = 6, Height = 5;
    const ResolveFilter filter = MakeResolveFilter(1.0f, 2);
    BrushSettings multiply, normal;
    multiply.blend = 3;
    multiply.color = {0.2f, 0.6f, 0.4f, 0.8f};
    normal.color = {0.9f, 0.1f, 0.5f, 1.0f};
    const std::vector<const BrushSettings*> brushes = {&multiply, &normal};
    const auto fill = [](Raster<ColorFloat>& r, float shade) {
        r.Resize(Width, Height);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                r.At(x, y) = {shade, 0.1f * static_cast<float>(x), 0.2f * static_cast<float>(y),
                              0.5f};
    };
    for (const bool element : {false, true}) {
        SCOPED_TRACE(element);
        ResolveFixture f(Width, Height, 2);
        f.AddSample(3, 4, 1.0f, {1, 0, 0}, 50, -4.0f);
        f.AddSample(3, 4, 0.5f, {0, 1, 0}, 60, -4.0f);
        f.AddSample(4, 5, 0.75f, {0, 0, 1}, 50, -4.0f);
        f.AddSample(9, 2, 0.25f, {1, 1, 0}, 70, -2.0f);
        f.mask.At(1, 2) = f.mask.At(2, 2) = f.mask.At(4, 1) = 1;
        const ResolveRows rows{0, 0, Height};

        Raster<ColorFloat> keptMain, keptElement, directMain, directElement;
        fill(keptMain, 0.3f);
        fill(keptElement, 0.7f);
        fill(directMain, 0.3f);
        fill(directElement, 0.7f);
        LineEffectRasterForColorFloatRaster keptMainRaster(&keptMain);
        LineEffectRasterForColorFloatRaster keptElementRaster(&keptElement);
        LineEffectRasterForColorFloatRaster directMainRaster(&directMain);
        LineEffectRasterForColorFloatRaster directElementRaster(&directElement);

        BandResolver().Resolve(f.pixels, f.samples, f.mask, filter, 1, rows);
        CompositeHalf(element ? keptElementRaster : keptMainRaster, keptMainRaster, f.pixels,
                      brushes, 0, Height);
        BandResolver().ResolveAndComposite(element ? directElementRaster : directMainRaster,
                                           directMainRaster, f.samples, f.mask, filter, brushes, 1,
                                           rows);
        EXPECT_EQ(directMain.rows, keptMain.rows);
        EXPECT_EQ(directElement.rows, keptElement.rows);
        Raster<ColorFloat> untouched;
        fill(untouched, element ? 0.7f : 0.3f);
        EXPECT_NE((element ? directElement : directMain).At(2, 2), untouched.At(2, 2));
    }
}

TEST(CompositeHalf, HigherKeyLiesOnTopWhateverTheDepth) {
    for (float wireDepth : {-1.0f, -50.0f}) {
        SCOPED_TRACE(wireDepth);
        CompositeFixture f;
        BrushSettings outline, wire;
        outline.color = {1, 0, 0, 1};
        wire.color = {0, 0, 1, 1};
        f.Add(1, 1.0f, {1, 0, 0}, 99, -10.0f, 0);
        f.Add(1, 1.0f, {0, 0, 1}, 40, wireDepth, 1);
        f.Composite(f.main, {&outline, &wire});
        EXPECT_EQ(f.main.At(1, 0), (ColorFloat{1, 0, 0, 1}));
        EXPECT_EQ(f.main.At(0, 0), (ColorFloat{0.2f, 0.4f, 0.6f, 0.5f}));
    }
}

TEST(CompositeHalf, BrushOpacityAndBlendModeApply) {
    struct Case {
        std::int32_t blend;
        float alpha;
        ColorFloat expected;
    };
    // Base (0.2, 0.4, 0.6, 0.5) under a line colour (0.5, 0.5, 0.5) at record opacity 0.5.
    const Case cases[] = {
        {0, 1.0f, {0.35f, 0.45f, 0.55f, 0.75f}},
        {3, 1.0f, {0.15f, 0.3f, 0.45f, 0.75f}},       // Multiply
        {0, 0.5f, {0.275f, 0.425f, 0.575f, 0.625f}},  // colour alpha halves the opacity
        {99, 1.0f, {0.2f, 0.4f, 0.6f, 0.75f}},        // unknown mode: colour unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend);
        CompositeFixture f;
        BrushSettings brush;
        brush.blend = c.blend;
        brush.color = {0.5f, 0.5f, 0.5f, c.alpha};
        f.Add(2, 0.5f, {0.5f, 0.5f, 0.5f}, 50, -5.0f, 0);
        f.Composite(f.main, {&brush});
        const ColorFloat& p = f.main.At(2, 0);
        EXPECT_NEAR(p.r, c.expected.r, ResolveTolerance);
        EXPECT_NEAR(p.g, c.expected.g, ResolveTolerance);
        EXPECT_NEAR(p.b, c.expected.b, ResolveTolerance);
        EXPECT_NEAR(p.a, c.expected.a, ResolveTolerance);
    }
}

TEST(CompositeHalf, RenderElementKeepsItsOwnContentWhereNoLineIs) {
    CompositeFixture f;
    BrushSettings brush;
    brush.color = {0, 0, 0, 1};
    f.Add(1, 0.5f, {0, 0, 0}, 99, -5.0f, 0);
    const Raster<ColorFloat> mainBefore = f.main;
    f.Composite(f.element, {&brush});
    EXPECT_EQ(f.element.At(0, 0), (ColorFloat{0.9f, 0.1f, 0.3f, 0.25f}));
    EXPECT_EQ(f.element.At(2, 0), (ColorFloat{0.9f, 0.1f, 0.3f, 0.25f}));
    // Half covered: half the line over half the element's own content.
    const ColorFloat& p = f.element.At(1, 0);
    EXPECT_NEAR(p.r, 0.45f, ResolveTolerance);
    EXPECT_NEAR(p.g, 0.05f, ResolveTolerance);
    EXPECT_NEAR(p.b, 0.15f, ResolveTolerance);
    EXPECT_NEAR(p.a, 0.5f + 0.5f * 0.25f, ResolveTolerance);
    EXPECT_EQ(f.main.rows, mainBefore.rows);
}

TEST(ImagePasses, AnAbortedPollStopsThemBeforeTheyChangeAnything) {
    ThreadProcessInfo poll;
    poll.delegate = std::make_shared<AbortedPoll>();

    ResolveFixture f(4, 3, 1);
    f.AddSample(2, 1, 0.4f, {}, 60);
    f.mask.At(2, 1) = 1;
    f.Resolve(MakeResolveFilter(0.0f, 1), 0, &poll);
    EXPECT_TRUE(f.PixelsAt(2, 1).empty());

    CompositeFixture c;
    BrushSettings brush;
    c.Add(1, 1.0f, {1, 0, 0}, 99, -10.0f, 0);
    const Raster<ColorFloat> mainBefore = c.main;
    LineEffectRasterForColorFloatRaster mainRaster(&c.main);
    CompositeHalf(mainRaster, mainRaster, c.pixels, {&brush}, 0, 1, &poll);
    EXPECT_EQ(c.main.rows, mainBefore.rows);
}

}  // namespace
}  // namespace Lnt4Lib
