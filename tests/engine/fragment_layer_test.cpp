#include "engine/fragment_layer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Lnt4Lib {
namespace {

constexpr float LayerTolerance = 1e-6f;

// A 4 x 4 supersampled pair of layers over a 2 x 2 mask (ratio 2), one worker.
struct Layers {
    Layers(int workers = 1) {
        stamps.Resize(4, 4, 1);
        samples.Resize(4, 4, workers);
        stamps.Clear();
        samples.Clear();
        mask.Resize(2, 2);
        mask.Clear();
    }
    void Flush() { FlushStroke(stamps, samples, mask, 2); }
    std::vector<SampleFragment> SamplesAt(int x, int y) const {
        std::vector<SampleFragment> list;
        for (std::int32_t i = samples.Head(x, y); i >= 0;) {
            list.push_back(samples.RowRecords(y)[static_cast<std::size_t>(i)]);
            i = list.back().next;
        }
        return list;
    }
    StampLayer stamps;
    SampleLayer samples;
    CoverageMask mask;
};

TEST(FlushStroke, OverlappingStampsOfOneStrokeKeepTheLargestOpacityAndTheMeanColour) {
    Layers l;
    AddStamp(l.stamps, 1, 2, {1.0f, 0.0f, 0.0f}, 0.6f, -5.0f, 99);
    AddStamp(l.stamps, 1, 2, {0.0f, 0.0f, 1.0f}, 0.8f, -7.0f, 99);
    l.Flush();

    const auto list = l.SamplesAt(1, 2);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FLOAT_EQ(list[0].opacity, 0.8f);  // not 1 - 0.4 * 0.2 = 0.92
    EXPECT_FLOAT_EQ(list[0].opacitySum, 0.8f);
    EXPECT_FLOAT_EQ(list[0].depth, -7.0f);  // the depth of the larger opacity
    // Mean colour (0.6 red + 0.8 blue) / 1.4, times the largest opacity.
    EXPECT_NEAR(list[0].redSum, 0.6f / 1.4f * 0.8f, LayerTolerance);
    EXPECT_NEAR(list[0].blueSum, 0.8f / 1.4f * 0.8f, LayerTolerance);
    EXPECT_EQ(l.stamps.Head(1, 2), -1);
    EXPECT_TRUE(l.stamps.records[0].Empty());
}

TEST(FlushStroke, TwoStrokesOfOneKeyDoNotAddUpTheirOpacity) {
    Layers l;
    AddStamp(l.stamps, 0, 0, {0.0f, 0.0f, 0.0f}, 0.5f, -5.0f, 40);
    l.Flush();
    AddStamp(l.stamps, 0, 0, {1.0f, 1.0f, 1.0f}, 0.5f, -3.0f, 40);
    AddStamp(l.stamps, 0, 0, {0.0f, 0.0f, 0.0f}, 0.7f, -4.0f, 99);
    l.Flush();

    const auto list = l.SamplesAt(0, 0);
    ASSERT_EQ(list.size(), 2u);
    // The key first seen last is in front.
    EXPECT_EQ(list[0].key, 99);
    EXPECT_EQ(list[1].key, 40);
    EXPECT_FLOAT_EQ(list[1].opacity, 0.5f);
    EXPECT_FLOAT_EQ(list[1].opacitySum, 1.0f);
    EXPECT_FLOAT_EQ(list[1].depth, -3.0f);  // equal opacities keep the nearer depth
}

TEST(FlushStroke, MarksTheMaskAtTheOutputPixel) {
    Layers l;
    AddStamp(l.stamps, 3, 1, {}, 0.1f, -1.0f, 50);
    l.Flush();
    EXPECT_EQ(l.mask.At(1, 0), 1);
    EXPECT_EQ(l.mask.At(0, 0) + l.mask.At(0, 1) + l.mask.At(1, 1), 0);
}

TEST(FlushStroke, OneWorkersRowsGoToItsOwnSampleRecordsInTheOrderMade) {
    // The stamp layer of worker 1 of 2 holds rows 1 and 3 only.
    StampLayer stamps;
    stamps.Resize(4, 4, 1, {.step = 2, .first = 1});
    SampleLayer samples;
    samples.Resize(4, 4, 2);
    CoverageMask mask;
    mask.Resize(2, 2);
    mask.Clear();
    AddStamp(stamps, 0, 1, {}, 0.5f, -1.0f, 50);
    AddStamp(stamps, 2, 3, {}, 0.5f, -1.0f, 40);
    AddStamp(stamps, 0, 1, {}, 0.5f, -1.0f, 60);
    FlushStroke(stamps, samples, mask, 2);
    EXPECT_TRUE(samples.records[0].Empty());
    EXPECT_EQ(samples.records[1].Size(), 3u);
    const std::int32_t head = samples.Head(0, 1);
    ASSERT_GE(head, 0);
    const SampleFragment& first = samples.RowRecords(1)[static_cast<std::size_t>(head)];
    EXPECT_EQ(first.key, 60);
    EXPECT_EQ(samples.RowRecords(1)[static_cast<std::size_t>(first.next)].key, 50);
    EXPECT_EQ(mask.At(0, 0) + mask.At(1, 1), 2);
    EXPECT_EQ(stamps.Head(0, 1), -1);
    EXPECT_TRUE(stamps.records[0].Empty());
}

TEST(FlushStroke, ABandsStampsLandInTheBandsSampleRowsAndRecords) {
    // Sample rows owned by bands of two rows; the stamp layer holds the second band.
    StampLayer stamps;
    stamps.Resize(4, 2, 1);
    SampleLayer samples;
    samples.Resize(4, 4, 2, {.ownerBand = 2});
    CoverageMask mask;
    mask.Resize(2, 2);
    mask.Clear();
    AddStamp(stamps, 3, 0, {}, 0.5f, -1.0f, 50);
    AddStamp(stamps, 1, 1, {}, 0.25f, -1.0f, 40);
    FlushStroke(stamps, samples, mask, 2, 2);
    EXPECT_TRUE(samples.records[0].Empty());
    EXPECT_EQ(samples.records[1].Size(), 2u);
    ASSERT_GE(samples.Head(3, 2), 0);
    EXPECT_EQ(samples.RowRecords(2)[static_cast<std::size_t>(samples.Head(3, 2))].key, 50);
    ASSERT_GE(samples.Head(1, 3), 0);
    EXPECT_EQ(samples.RowRecords(3)[static_cast<std::size_t>(samples.Head(1, 3))].opacity, 0.25f);
    EXPECT_EQ(samples.Head(3, 0), -1);
    EXPECT_EQ(mask.At(1, 1) + mask.At(0, 1), 2);
    EXPECT_EQ(mask.At(0, 0) + mask.At(1, 0), 0);
    EXPECT_TRUE(stamps.records[0].Empty());
}

TEST(AddStamp, MovesTheMergedRecordToTheFront) {
    Layers l;
    AddStamp(l.stamps, 2, 2, {}, 0.1f, -1.0f, 40);
    AddStamp(l.stamps, 2, 2, {}, 0.1f, -1.0f, 50);
    AddStamp(l.stamps, 2, 2, {}, 0.1f, -1.0f, 40);
    const std::int32_t head = l.stamps.Head(2, 2);
    const StampFragment& first = l.stamps.RowRecords(2)[static_cast<std::size_t>(head)];
    EXPECT_EQ(first.key, 40);
    EXPECT_EQ(l.stamps.RowRecords(2)[static_cast<std::size_t>(first.next)].key, 50);
    EXPECT_EQ(l.stamps.records[0].Size(), 2u);
}

TEST(DilateCoverage, MarksBytesWithinReachOfTheOriginalMarksOnly) {
    struct Case {
        int reach;
        std::vector<int> marked;    // rows marked before
        std::vector<int> expected;  // column after dilation, rows 0 to 9
    };
    const Case cases[] = {
        {0, {4}, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
        {1, {4}, {0, 0, 0, 1, 1, 1, 0, 0, 0, 0}},
        {2, {0, 9}, {1, 1, 1, 0, 0, 0, 0, 1, 1, 1}},
        {1, {3, 4}, {0, 0, 1, 1, 1, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reach);
        CoverageMask mask;
        mask.Resize(3, 10);
        mask.Clear();
        for (int y : c.marked)
            mask.At(1, y) = 1;
        for (int t = 0; t < 2; ++t)
            DilateCoverageColumns(mask, c.reach, t, 2);
        for (int y = 0; y < 10; ++y) {
            EXPECT_EQ(mask.At(1, y), c.expected[static_cast<std::size_t>(y)]) << "row " << y;
            EXPECT_EQ(mask.At(0, y) + mask.At(2, y), 0);
        }
    }
}

TEST(FragmentLayer, ClearSharesEmptyEveryOwnerAndItsBlocks) {
    for (int workers : {1, 2, 3}) {
        SCOPED_TRACE(workers);
        Layers l(workers);
        AddStamp(l.stamps, 0, 0, {}, 0.5f, -1.0f, 50);
        AddStamp(l.stamps, 3, 3, {}, 0.5f, -1.0f, 50);
        AddStamp(l.stamps, 2, 1, {}, 0.5f, -1.0f, 40);
        l.Flush();
        EXPECT_GE(l.samples.Head(3, 3), 0);
        // Two shares of the clear, whatever the owner count.
        for (int t = 0; t < 2; ++t)
            l.samples.ClearShare(t, 2);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(l.samples.Head(x, y), -1) << x << ", " << y;
        for (const auto& chunk : l.samples.records)
            EXPECT_TRUE(chunk.Empty());
        // Blocks given back are made again without stale heads.
        l.samples.PushFront(1, 1).key = 9;
        EXPECT_EQ(l.samples.Head(0, 1), -1);
        EXPECT_EQ(l.samples.Head(1, 1), 0);
    }
}

TEST(FragmentLayer, HeadsOfBlocksFarApartStayApart) {
    // A wide layer: rows of several blocks, each made only where a record lands.
    SampleLayer layer;
    layer.Resize(3 * SampleLayer::BlockWidth + 5, 3, 2);
    const int lastColumn = 3 * SampleLayer::BlockWidth + 4;
    layer.PushFront(lastColumn, 1).key = 1;
    layer.PushFront(2, 1).key = 2;
    layer.PushFront(lastColumn, 1).key = 3;
    EXPECT_EQ(layer.BlockHeads(1, 1), nullptr);
    EXPECT_EQ(layer.BlockHeads(0, 0), nullptr);
    ASSERT_NE(layer.BlockHeads(3, 1), nullptr);
    EXPECT_EQ(layer.Head(lastColumn, 1), 2);
    EXPECT_EQ(layer.RowRecords(1)[1].key, 2);
    EXPECT_EQ(layer.RowRecords(1)[2].next, 0);
    EXPECT_EQ(layer.Head(lastColumn - 1, 1), -1);
    EXPECT_EQ(layer.Head(lastColumn, 0), -1);
}

TEST(FragmentLayer, LayerOfEveryThirdRowKeepsItsRowsApart) {
    // Rows 2, 5, ..., 29 of 30: neighbours in the layer's table are three image rows apart,
    // and the last held row is the table's last.
    StampLayer share;
    share.Resize(2 * StampLayer::BlockWidth, 30, 1, {.step = 3, .first = 2});
    share.PushFront(7, 2).key = 1;
    share.PushFront(7, 5).key = 2;
    share.PushFront(2 * StampLayer::BlockWidth - 1, 29).key = 3;
    EXPECT_EQ(share.Head(7, 2), 0);
    EXPECT_EQ(share.Head(7, 5), 1);
    EXPECT_EQ(share.Head(8, 5), -1);
    EXPECT_EQ(share.Head(2 * StampLayer::BlockWidth - 1, 29), 2);
    EXPECT_EQ(share.BlockHeads(0, 29), nullptr);
    share.Clear();
    EXPECT_EQ(share.Head(7, 5), -1);
}

TEST(FragmentLayer, ResizeKeepsTheLayerWhenNothingChanged) {
    SampleLayer layer;
    layer.Resize(8, 8, 2);
    layer.Clear();
    layer.PushFront(3, 3).key = 7;
    layer.Resize(8, 8, 2);
    EXPECT_EQ(layer.Head(3, 3), 0);
    layer.Resize(8, 8, 3);
    EXPECT_EQ(layer.workers, 3);
    EXPECT_EQ(layer.rowOwner[5], 2);
}

}  // namespace
}  // namespace Lnt4Lib
