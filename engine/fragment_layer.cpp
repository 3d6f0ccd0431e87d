#include "engine/fragment_layer.h"

#include <algorithm>
#include <limits>
#include <new>

namespace Lnt4Lib {
namespace {

// Below this many items one thread fills a list faster than the workers can be woken.
constexpr std::size_t FillShareMinimum = std::size_t{1} << 16;

// Pixel count of a layer, or bad_alloc when it cannot be addressed at all.
std::size_t CheckedPixelCount(std::int32_t width, std::int32_t height) {
    if (width < 0 || height < 0) throw std::bad_alloc();
    const auto count = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(std::int32_t))
        throw std::bad_alloc();
    return static_cast<std::size_t>(count);
}

// Fills a freshly sized list with `value`, in equal shares on the pool's workers when there
// is a pool: each worker's share then takes its own first page faults.
template <typename List, typename Value>
void FillShares(List& list, Value value, ThreadManager* pool) {
    const std::size_t size = list.size();
    if (pool == nullptr || size < FillShareMinimum) {
        std::fill(list.begin(), list.end(), value);
        return;
    }
    pool->Run(
        [&](int, int t, int T) {
            const std::size_t from =
                size * static_cast<std::size_t>(t) / static_cast<std::size_t>(T);
            const std::size_t to =
                size * static_cast<std::size_t>(t + 1) / static_cast<std::size_t>(T);
            std::fill(list.begin() + static_cast<std::ptrdiff_t>(from),
                      list.begin() + static_cast<std::ptrdiff_t>(to), value);
            return false;
        },
        true);
}

}  // namespace

template <typename Record>
void FragmentLayer<Record>::Resize(std::int32_t newWidth, std::int32_t newHeight,
                                   std::int32_t newOwners, LayerRows newRows,
                                   ThreadManager* fillPool) {
    newOwners = std::max<std::int32_t>(newOwners, 1);
    newRows.ownerBand = std::max<std::int32_t>(newRows.ownerBand, 1);
    if (newWidth == width && newHeight == height && newOwners == owners && newRows == rows) return;
    CheckedPixelCount(newWidth, newHeight);
    const std::int32_t newBlocksPerRow = (newWidth + BlockWidth - 1) / BlockWidth;
    const std::size_t slotCount = CheckedPixelCount(newBlocksPerRow, newHeight);
    // Free first, so the old and the new layer never both hold memory.
    blockOf = {};
    blocks = {};
    rowOwner = {};
    records = {};
    slabs = std::make_unique<SlabArena>(smallSlabBytes);
    width = height = owners = blocksPerRow = 0;
    blockOf.resize(slotCount);
    FillShares(blockOf, std::int32_t{-1}, fillPool);
    blocks.resize(static_cast<std::size_t>(newOwners));
    rowOwner.resize(static_cast<std::size_t>(newHeight));
    for (std::int32_t y = 0; y < newHeight; ++y)
        rowOwner[static_cast<std::size_t>(y)] = (y / newRows.ownerBand) % newOwners;
    records.resize(static_cast<std::size_t>(newOwners));
    if constexpr (FromSlabs) {
        for (std::size_t o = 0; o < records.size(); ++o) {
            records[o].TakeBlocksFrom(slabs.get());
            blocks[o].heads.TakeBlocksFrom(slabs.get());
            blocks[o].slots.TakeBlocksFrom(slabs.get());
        }
    }
    width = newWidth;
    height = newHeight;
    owners = newOwners;
    rows = newRows;
    blocksPerRow = newBlocksPerRow;
}

template <typename Record>
std::int32_t FragmentLayer<Record>::HeadBlocks::Make(std::size_t slot) {
    const auto index = static_cast<std::int32_t>(heads.Size());
    heads.Append().fill(-1);
    slots.Append(slot);
    return index;
}

template <typename Record>
void FragmentLayer<Record>::ClearShare(std::int32_t t, std::int32_t T) {
    T = std::max<std::int32_t>(T, 1);
    for (std::size_t o = static_cast<std::size_t>(t); o < records.size();
         o += static_cast<std::size_t>(T)) {
        records[o].Clear();
        HeadBlocks& own = blocks[o];
        for (std::size_t slot : own.slots)
            blockOf[slot] = -1;
        own.heads.Clear();
        own.slots.Clear();
    }
}

template <typename Record>
std::int64_t FragmentLayer<Record>::ByteCount() const {
    std::int64_t bytes = static_cast<std::int64_t>((blockOf.capacity() + rowOwner.capacity()) *
                                                   sizeof(std::int32_t));
    // Whole slabs, which hold every block cut from them.
    if constexpr (FromSlabs) return bytes + slabs->ByteCount();
    for (const HeadBlocks& own : blocks)
        bytes += static_cast<std::int64_t>(own.heads.Capacity() * sizeof(HeadBlock) +
                                           own.slots.Capacity() * sizeof(std::size_t));
    for (const auto& chunk : records)
        bytes += static_cast<std::int64_t>(chunk.Capacity() * sizeof(Record));
    return bytes;
}

template class FragmentLayer<StampFragment>;
template class FragmentLayer<SampleFragment>;
template class FragmentLayer<PixelFragment>;

void CoverageMask::Resize(std::int32_t newWidth, std::int32_t newHeight) {
    if (newWidth == width && newHeight == height) return;
    const std::size_t count = CheckedPixelCount(newWidth, newHeight);
    bytes = {};
    width = height = 0;
    bytes.assign(count, 0);
    width = newWidth;
    height = newHeight;
}

void CoverageMask::ClearRows(std::int32_t rows) {
    const auto count =
        static_cast<std::size_t>(std::clamp(rows, 0, height)) * static_cast<std::size_t>(width);
    std::fill_n(bytes.begin(), count, std::uint8_t{0});
}

void AddStamp(StampLayer& layer, std::int32_t x, std::int32_t y, const ColorRgb& color,
              float opacity, float depth, std::int32_t key) {
    ChunkArray<StampFragment>& owner = layer.RowRecords(y);
    std::int32_t& head = layer.Head(x, y);
    const ColorRgb sums{opacity * color.r, opacity * color.g, opacity * color.b};
    std::int32_t before = -1;
    for (std::int32_t i = head; i >= 0;) {
        StampFragment& record = owner[static_cast<std::size_t>(i)];
        if (record.key == key) {
            MergeShare(record, sums, opacity, opacity, depth);
            if (before >= 0) {
                owner[static_cast<std::size_t>(before)].next = record.next;
                record.next = head;
                head = i;
            }
            return;
        }
        before = i;
        i = record.next;
    }
    StampFragment& record = layer.PushFront(x, y);
    SetFirstStamp(record, sums, opacity, depth, key);
    record.column = x;
    record.row = y;
}

namespace {

void MergeSample(SampleLayer& samples, const StampFragment& stamp, std::int32_t row) {
    ChunkArray<SampleFragment>& owner = samples.RowRecords(row);
    for (std::int32_t i = samples.Head(stamp.column, row); i >= 0;) {
        SampleFragment& record = owner[static_cast<std::size_t>(i)];
        if (record.key == stamp.key) {
            MergeShare(record, {stamp.redSum, stamp.greenSum, stamp.blueSum}, stamp.opacitySum,
                       stamp.opacity, stamp.depth);
            return;
        }
        i = record.next;
    }
    SampleFragment& record = samples.PushFront(stamp.column, row);
    record.opacity = stamp.opacity;
    record.depth = stamp.depth;
    record.redSum = stamp.redSum;
    record.greenSum = stamp.greenSum;
    record.blueSum = stamp.blueSum;
    record.opacitySum = stamp.opacitySum;
    record.key = stamp.key;
}

}  // namespace

void FlushStroke(StampLayer& stamps, SampleLayer& samples, CoverageMask& mask, std::int32_t ratio) {
    for (ChunkArray<StampFragment>& own : stamps.records) {
        for (StampFragment& stamp : own) {
            KeepLargestOpacity(stamp);
            MergeSample(samples, stamp, stamp.row);
            mask.At(stamp.column / ratio, stamp.row / ratio) = 1;
        }
    }
    stamps.Clear();
}

}  // namespace Lnt4Lib
