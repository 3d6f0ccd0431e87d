/*
 * Tests how AddStamp merges one stroke's stamps per supersample in a StampLayer, and how
 * FlushStroke moves them into the SampleLayer's per-pixel lists and marks the coverage mask. It
 * also tests how owners, head blocks, clearing and resizing behave in a layer. A list is walked
 * from Head through each record's next index until it reaches a negative one. Each index points
 * into RowRecords of that row.
 */
#include "engine/fragment_layer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Lnt4Lib {
namespace {

// Absolute bound for colour sums that pass through a division and a product, where exact float
// equality would fail.
constexpr float LayerTolerance = 1e-6f;

// A 4 x 4 supersampled pair of layers over a 2 x 2 mask (ratio 2), one worker.
struct Layers {
    // The stamp layer always has one owner. Only the sample layer takes the worker count, which
    // sets which owner's chunk a row's records go to.
    Layers(int workers = 1) {
        stamps.Resize(4, 4, 1);
        samples.Resize(4, 4, workers);
        stamps.Clear();
        samples.Clear();
        mask.Resize(2, 2);
        mask.Clear();
    }
    // With ratio 2, supersample (x, y) marks mask pixel (x / 2, y / 2). For example, (3, 1) marks
    // (1, 0).
    void Flush() { FlushStroke(stamps, samples, mask, 2); }
    std::vector<SampleFragment> SamplesAt(int x, int y) const {
        std::vector<SampleFragment> list;
        // Steps from the head through each next index until -1, so the vector holds the records
        // front to back.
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
    // One flush adds the merged stroke's opacity once, so the sum equals the opacity.
    EXPECT_FLOAT_EQ(list[0].opacitySum, 0.8f);
    EXPECT_FLOAT_EQ(list[0].depth, -7.0f);  // the depth of the larger opacity
    // Mean colour (0.6 red + 0.8 blue) / 1.4, times the largest opacity.
    EXPECT_NEAR(list[0].redSum, 0.6f / 1.4f * 0.8f, LayerTolerance);
    EXPECT_NEAR(list[0].blueSum, 0.8f / 1.4f * 0.8f, LayerTolerance);
    // Flushing empties the stamp layer, setting heads back to -1 and clearing its chunk, so the
    // next stroke starts fresh.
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
    // The sum does add both strokes (0.5 + 0.5 = 1.0), while opacity keeps the larger of the two.
    EXPECT_FLOAT_EQ(list[1].opacitySum, 1.0f);
    EXPECT_FLOAT_EQ(list[1].depth, -3.0f);  // equal opacities keep the nearer depth
}

TEST(FlushStroke, MarksTheMaskAtTheOutputPixel) {
    Layers l;
    AddStamp(l.stamps, 3, 1, {}, 0.1f, -1.0f, 50);
    l.Flush();
    EXPECT_EQ(l.mask.At(1, 0), 1);
    // The other three pixels stay 0, because only the pixel under a stamp is marked.
    EXPECT_EQ(l.mask.At(0, 0) + l.mask.At(0, 1) + l.mask.At(1, 1), 0);
}

TEST(FlushStroke, RowsGoToTheirOwnersSampleRecordsInTheOrderMade) {
    // Two owners taking rows in turn: rows 1 and 3 are owner 1's.
    StampLayer stamps;
    stamps.Resize(4, 4, 1);
    SampleLayer samples;
    samples.Resize(4, 4, 2);
    CoverageMask mask;
    mask.Resize(2, 2);
    mask.Clear();
    AddStamp(stamps, 0, 1, {}, 0.5f, -1.0f, 50);
    AddStamp(stamps, 2, 3, {}, 0.5f, -1.0f, 40);
    AddStamp(stamps, 0, 1, {}, 0.5f, -1.0f, 60);
    FlushStroke(stamps, samples, mask, 2);
    // All three stamps lie on odd rows, so owner 0's chunk stays empty and owner 1 holds all three
    // records.
    EXPECT_TRUE(samples.records[0].Empty());
    EXPECT_EQ(samples.records[1].Size(), 3u);
    const std::int32_t head = samples.Head(0, 1);
    ASSERT_GE(head, 0);
    const SampleFragment& first = samples.RowRecords(1)[static_cast<std::size_t>(head)];
    EXPECT_EQ(first.key, 60);
    EXPECT_EQ(samples.RowRecords(1)[static_cast<std::size_t>(first.next)].key, 50);
    // Row 1 marks mask pixel (0, 0) and row 3 marks (1, 1), one each.
    EXPECT_EQ(mask.At(0, 0) + mask.At(1, 1), 2);
    EXPECT_EQ(stamps.Head(0, 1), -1);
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
    // Adding key 40 again merges into its record instead of adding a third, so the row holds two.
    EXPECT_EQ(l.stamps.records[0].Size(), 2u);
}

TEST(FragmentLayer, ClearSharesEmptyEveryOwnerAndItsBlocks) {
    for (int workers : {1, 2, 3}) {
        SCOPED_TRACE(workers);
        Layers l(workers);
        AddStamp(l.stamps, 0, 0, {}, 0.5f, -1.0f, 50);
        AddStamp(l.stamps, 3, 3, {}, 0.5f, -1.0f, 50);
        AddStamp(l.stamps, 2, 1, {}, 0.5f, -1.0f, 40);
        l.Flush();
        // Confirms the flush reached the far corner, so the clear has records to undo.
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
    // The width spans three whole blocks plus five columns, so the last column lies in block 3 and
    // column 2 lies in block 0.
    layer.Resize(3 * SampleLayer::BlockWidth + 5, 3, 2);
    const int lastColumn = 3 * SampleLayer::BlockWidth + 4;
    layer.PushFront(lastColumn, 1).key = 1;
    layer.PushFront(2, 1).key = 2;
    layer.PushFront(lastColumn, 1).key = 3;
    // Blocks where no record landed have no heads: block 1 of row 1, and all of row 0.
    EXPECT_EQ(layer.BlockHeads(1, 1), nullptr);
    EXPECT_EQ(layer.BlockHeads(0, 0), nullptr);
    ASSERT_NE(layer.BlockHeads(3, 1), nullptr);
    // The third push takes index 2 of row 1's records and fronts lastColumn's list. Its next is 0,
    // the first push.
    EXPECT_EQ(layer.Head(lastColumn, 1), 2);
    // Index 1 holds the second push, the record at column 2.
    EXPECT_EQ(layer.RowRecords(1)[1].key, 2);
    EXPECT_EQ(layer.RowRecords(1)[2].next, 0);
    EXPECT_EQ(layer.Head(lastColumn - 1, 1), -1);
    EXPECT_EQ(layer.Head(lastColumn, 0), -1);
}

TEST(FragmentLayer, ResizeKeepsTheLayerWhenNothingChanged) {
    SampleLayer layer;
    layer.Resize(8, 8, 2);
    layer.Clear();
    layer.PushFront(3, 3).key = 7;
    // The same size and owner count keeps the record. A new owner count is still taken up.
    layer.Resize(8, 8, 2);
    EXPECT_EQ(layer.Head(3, 3), 0);
    layer.Resize(8, 8, 3);
    EXPECT_EQ(layer.owners, 3);
    // With three owners taking rows in turn, row 5 belongs to owner 5 mod 3 = 2.
    EXPECT_EQ(layer.rowOwner[5], 2);
}

}  // namespace
}  // namespace Lnt4Lib
