#include "engine/stroke_stamps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

namespace Lnt4Lib {
namespace {

// Sample and stamp layers of width x height samples with their mask; `owners` record arrays.
struct StrokeLayers {
    StrokeLayers(int owners, int ratio, int width = 8, int height = 6)
        : ratio(ratio), width(width), height(height) {
        stamps.Resize(width, height, 1);
        samples.Resize(width, height, owners);
        stamps.Clear();
        samples.Clear();
        mask.Resize(width / ratio, height / ratio);
        mask.Clear();
    }
    int ratio;
    int width;
    int height;
    StampLayer stamps;
    SampleLayer samples;
    CoverageMask mask;
};

struct StrokeStamp {
    std::int32_t x, y;
    ColorRgb color;
    float opacity, depth;
    std::int32_t key;
};

// Strokes of stamps crowded on a few samples: stamps of a stroke meet on one sample, strokes
// meet earlier strokes' records, keys mix, equal opacities with other depths tie.
std::vector<std::vector<StrokeStamp>> CrowdedStrokeStamps(unsigned seed, int strokeCount) {
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const float opacities[] = {0.25f, 0.5f, 0.8f, 1.0f, 0.3333f};
    const std::int32_t keys[] = {40, 50, 99};
    std::vector<std::vector<StrokeStamp>> strokes(static_cast<std::size_t>(strokeCount));
    for (auto& stroke : strokes) {
        const int count = 1 + pick(30);
        for (int i = 0; i < count; ++i) {
            const float c = static_cast<float>(pick(11)) / 10.0f;
            stroke.push_back({pick(8),
                              pick(6),
                              {c, 1.0f - c, 0.5f * c},
                              opacities[pick(5)],
                              -1.0f - static_cast<float>(pick(4)),
                              keys[pick(3)]});
        }
    }
    return strokes;
}

// A record's contents but its link; floats compare exactly.
auto Fields(const SampleFragment& r) {
    return std::tuple(r.key, r.opacity, r.depth, r.redSum, r.greenSum, r.blueSum, r.opacitySum);
}

// Every list in order and every record in full, bit for bit, and the masks.
void ExpectSameLayers(const StrokeLayers& a, const StrokeLayers& b) {
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            SCOPED_TRACE(::testing::Message() << "sample " << x << ", " << y);
            std::int32_t i = a.samples.Head(x, y);
            std::int32_t j = b.samples.Head(x, y);
            while (i >= 0 && j >= 0) {
                const SampleFragment& p = a.samples.RowRecords(y)[static_cast<std::size_t>(i)];
                const SampleFragment& q = b.samples.RowRecords(y)[static_cast<std::size_t>(j)];
                EXPECT_EQ(Fields(p), Fields(q));
                i = p.next;
                j = q.next;
            }
            EXPECT_EQ(i, j);  // both lists end together
        }
    }
    EXPECT_EQ(a.mask.bytes, b.mask.bytes);
}

// The stamps go straight into the sample layer where the stroke owns the record; the layers
// must end up as the stamp layer and its flush leave them.
TEST(StrokeStamps, LeaveTheLayersAsAddStampAndFlushStrokeDo) {
    struct Case {
        unsigned seed;
        int owners;
        int ratio;
        int strokes;
    };
    const Case cases[] = {{1, 1, 1, 1},  {2, 1, 1, 12}, {3, 1, 2, 12},
                          {4, 3, 1, 12}, {5, 2, 2, 40}, {6, 1, 1, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "seed " << c.seed << ", owners " << c.owners << ", ratio " << c.ratio);
        StrokeLayers general(c.owners, c.ratio);
        StrokeLayers direct(c.owners, c.ratio);
        StrokeStamps strokeStamps(direct.samples, direct.mask, c.ratio);
        for (const auto& stroke : CrowdedStrokeStamps(c.seed, c.strokes)) {
            strokeStamps.Begin();
            for (const StrokeStamp& s : stroke) {
                AddStamp(general.stamps, s.x, s.y, s.color, s.opacity, s.depth, s.key);
                strokeStamps.Add(s.x, s.y, s.color, s.opacity, s.depth, s.key);
            }
            FlushStroke(general.stamps, general.samples, general.mask, c.ratio);
            strokeStamps.Flush();
        }
        ExpectSameLayers(general, direct);
    }
}

// A stroke over more earlier records than its shares first have room for.
TEST(StrokeStamps, StrokeOverManyEarlierRecordsLeavesTheLayersAsTheFlushDoes) {
    StrokeLayers general(2, 2, 64, 32);
    StrokeLayers direct(2, 2, 64, 32);
    StrokeStamps strokeStamps(direct.samples, direct.mask, 2);
    const auto stamp = [&](int x, int y, float opacity, float depth) {
        const ColorRgb color{0.1f * static_cast<float>(x % 10), 0.5f, 0.2f};
        AddStamp(general.stamps, x, y, color, opacity, depth, 99);
        strokeStamps.Add(x, y, color, opacity, depth, 99);
    };
    for (int pass = 0; pass < 3; ++pass) {
        strokeStamps.Begin();
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                stamp(x, y, 0.25f + 0.25f * static_cast<float>(pass), -1.0f);
                if ((x + y + pass) % 3 == 0) stamp(x, y, 0.6f, -2.0f);
            }
        FlushStroke(general.stamps, general.samples, general.mask, 2);
        strokeStamps.Flush();
    }
    ExpectSameLayers(general, direct);
}

// A stroke that stamps a sample twice over an earlier stroke's record counts once there, at
// its largest opacity, before it is added to that record.
TEST(StrokeStamps, StrokeOverAnEarlierRecordCountsOnce) {
    StrokeLayers layers(1, 1);
    StrokeStamps strokeStamps(layers.samples, layers.mask, 1);
    strokeStamps.Begin();
    strokeStamps.Add(2, 3, {1.0f, 0.0f, 0.0f}, 0.5f, -4.0f, 99);
    strokeStamps.Flush();
    strokeStamps.Begin();
    strokeStamps.Add(2, 3, {0.0f, 0.0f, 1.0f}, 0.6f, -3.0f, 99);
    strokeStamps.Add(2, 3, {0.0f, 0.0f, 1.0f}, 0.8f, -2.0f, 99);
    strokeStamps.Flush();

    const std::int32_t head = layers.samples.Head(2, 3);
    ASSERT_GE(head, 0);
    const SampleFragment& record = layers.samples.RowRecords(3)[static_cast<std::size_t>(head)];
    EXPECT_EQ(record.next, -1);
    EXPECT_FLOAT_EQ(record.opacity, 0.8f);
    EXPECT_FLOAT_EQ(record.depth, -2.0f);
    EXPECT_FLOAT_EQ(record.opacitySum, 0.5f + 0.8f);  // not 0.5 + 0.6 + 0.8
    EXPECT_FLOAT_EQ(record.redSum, 0.5f);
    EXPECT_FLOAT_EQ(record.blueSum, 0.8f);
    EXPECT_EQ(layers.mask.At(2, 3), 1);
}

}  // namespace
}  // namespace Lnt4Lib
