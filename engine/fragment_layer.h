#pragma once
// The draw pass's per-pixel fragment lists. Every stamp of a stroke becomes a fragment in
// a supersampled layer; fragments of one priority key merge so a line never darkens
// itself, finished brush passes are filtered down to output pixels, and each visibility
// half is composited from there. A worker draws one band of rows at a time into a sample
// layer of its own; the pixel layer's rows are owned by band (see LayerRows), so workers
// never share a writable record.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "engine/chunk_array.h"
#include "engine/geometry.h"
#include "engine/line_effect_work_buffer.h"
#include "engine/slab_arena.h"
#include "engine/thread_manager.h"
#include "engine/unfilled_array.h"

namespace Lnt4Lib {

// Colours are sums of colour x opacity; depth is camera-space z.
struct StampFragment {
    float opacity = 0.0f;  // largest
    float depth = 0.0f;
    float redSum = 0.0f;
    float greenSum = 0.0f;
    float blueSum = 0.0f;
    float opacitySum = 0.0f;
    std::int32_t key = 0;  // edge priority
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::int32_t next = -1;
};

struct SampleFragment {
    float opacity = 0.0f;  // largest
    float depth = 0.0f;
    float redSum = 0.0f;
    float greenSum = 0.0f;
    float blueSum = 0.0f;
    float opacitySum = 0.0f;
    std::int32_t key = 0;
    std::int32_t next = -1;
};

struct PixelFragment {
    float opacity = 0.0f;  // weighted sum
    float depth = 0.0f;
    float redSum = 0.0f;
    float greenSum = 0.0f;
    float blueSum = 0.0f;
    float opacitySum = 0.0f;
    std::int32_t key = 0;
    std::int32_t brushIndex = 0;  // the brush pass within the half
    std::int32_t next = -1;
};

// Which owner's records and head blocks hold each row: consecutive rows of one owner, the
// owners taking bands in turn.
struct LayerRows {
    std::int32_t ownerBand = 1;
    bool operator==(const LayerRows&) const = default;
};

// Heads are kept in blocks of BlockWidth pixels of one row, made where fragments land and
// given back on a clear, so a layer holds memory for the strokes' surroundings only and a
// clear costs as much as the drawing did. A block belongs to its row's owner like the
// records, so workers never share a writable head either.
template <typename Record>
class FragmentLayer {
public:
    static constexpr std::size_t CacheLine = 64;
    // A stamp layer holds one stroke at a time, so it takes wider blocks; the others take
    // narrow ones, since thin lines leave most of a wide block's heads empty.
    static constexpr std::int32_t BlockShift = std::is_same_v<Record, StampFragment> ? 6 : 5;
    static constexpr std::int32_t BlockWidth = std::int32_t{1} << BlockShift;  // pixels
    using HeadBlock = std::array<std::int32_t, BlockWidth>;
    // The sample and pixel layers grow through a band or a pass, so they cut records and
    // heads from large-page slabs; a stamp layer holds one stroke at a time and keeps what
    // it has.
    static constexpr bool FromSlabs = !std::is_same_v<Record, StampFragment>;

    // Re-creates the block table, the row table and the chunk arrays empty when the size,
    // the owner count or the rows changed, and keeps everything otherwise. With a pool, its
    // workers fill the fresh block table, so no one thread takes all of its first page
    // faults. A size that does not fit throws std::bad_alloc.
    void Resize(std::int32_t newWidth, std::int32_t newHeight, std::int32_t newOwners,
                LayerRows newRows = {}, ThreadManager* fillPool = nullptr);

    // Worker t of T: empties the records and gives back the head blocks of every owner o
    // with o mod T = t.
    void ClearShare(std::int32_t t, std::int32_t T);
    // The whole layer on the calling thread.
    void Clear() { ClearShare(0, 1); }

    std::int32_t Head(std::int32_t x, std::int32_t y) const {
        const std::int32_t block = blockOf[BlockSlot(x, y)];
        if (block < 0) return -1;
        return OwnerBlocks(y)
            .heads[static_cast<std::size_t>(block)][static_cast<std::size_t>(x & (BlockWidth - 1))];
    }
    // Makes the pixel's block when it has none; only the row's owner calls it.
    std::int32_t& Head(std::int32_t x, std::int32_t y) {
        const std::size_t slot = BlockSlot(x, y);
        HeadBlocks& owner = blocks[static_cast<std::size_t>(rowOwner[static_cast<std::size_t>(y)])];
        std::int32_t& block = blockOf[slot];
        if (block < 0) block = owner.Make(slot);
        return owner
            .heads[static_cast<std::size_t>(block)][static_cast<std::size_t>(x & (BlockWidth - 1))];
    }
    // The heads of row y's block b (pixels b * BlockWidth on, up to the row's end), or null
    // where nothing landed.
    const std::int32_t* BlockHeads(std::int32_t b, std::int32_t y) const {
        const std::int32_t block = blockOf[RowSlot(y) + static_cast<std::size_t>(b)];
        if (block < 0) return nullptr;
        return OwnerBlocks(y).heads[static_cast<std::size_t>(block)].data();
    }
    std::int32_t BlocksPerRow() const { return blocksPerRow; }

    // Row y's heads read without the row's table lookups per pixel, for passes that read
    // many pixels of a few rows; valid until the next block is made.
    struct RowHeads {
        const std::int32_t* blockOf = nullptr;         // the row's block slots
        const ChunkArray<HeadBlock>* heads = nullptr;  // its owner's head blocks
        // Block b's heads, or null where nothing landed.
        const std::int32_t* Block(std::int32_t b) const {
            const std::int32_t block = blockOf[b];
            return block < 0 ? nullptr : (*heads)[static_cast<std::size_t>(block)].data();
        }
    };
    RowHeads HeadsOfRow(std::int32_t y) const {
        return {blockOf.data() + RowSlot(y), &OwnerBlocks(y).heads};
    }

    ChunkArray<Record>& RowRecords(std::int32_t y) {
        return records[static_cast<std::size_t>(rowOwner[static_cast<std::size_t>(y)])];
    }
    const ChunkArray<Record>& RowRecords(std::int32_t y) const {
        return records[static_cast<std::size_t>(rowOwner[static_cast<std::size_t>(y)])];
    }
    // A new record at the front of pixel (x, y)'s list; the caller fills the rest.
    Record& PushFront(std::int32_t x, std::int32_t y) {
        ChunkArray<Record>& owner = RowRecords(y);
        const auto index = static_cast<std::int32_t>(owner.Size());
        Record& record = owner.Append();
        std::int32_t& head = Head(x, y);
        record.next = head;
        head = index;
        return record;
    }

    // Bytes held by the block and row tables, the head blocks and the record chunks (the
    // whole slabs they are cut from, where they are).
    std::int64_t ByteCount() const;

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t owners = 0;  // record arrays and head-block sets, one per owner
    LayerRows rows;
    std::vector<std::int32_t> rowOwner;  // by row: the chunk array of its records
    // Where every worker's records and head blocks are cut from: a drawing's layers grow by
    // large pages, not by chunks. Behind a pointer, so the arrays' hold on it survives a move.
    std::unique_ptr<SlabArena> slabs = std::make_unique<SlabArena>();
    // Small slabs the next arena cuts from before large pages (see SlabArena).
    std::size_t smallSlabBytes = 3 * SlabArena::FirstSlabBytes;
    // Owners append at the same time, so each one's count sits on cache lines of its own.
    struct alignas(CacheLine) OwnRecords : ChunkArray<Record> {};
    std::vector<OwnRecords> records;  // one per owner

private:
    // One owner's head blocks; storage is kept when they are given back. Chunked, so a
    // growing layer never copies its heads: a frame drawn once in a process pays only for
    // the pages its strokes touch.
    struct alignas(CacheLine) HeadBlocks {
        ChunkArray<HeadBlock> heads;
        ChunkArray<std::size_t> slots;  // each block's place in blockOf

        std::int32_t Make(std::size_t slot);
    };

    // The first slot of row y's blocks in blockOf.
    std::size_t RowSlot(std::int32_t y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(blocksPerRow);
    }
    std::size_t BlockSlot(std::int32_t x, std::int32_t y) const {
        return RowSlot(y) + static_cast<std::size_t>(x >> BlockShift);
    }
    const HeadBlocks& OwnerBlocks(std::int32_t y) const {
        return blocks[static_cast<std::size_t>(rowOwner[static_cast<std::size_t>(y)])];
    }

    std::int32_t blocksPerRow = 0;
    UnfilledList<std::int32_t> blockOf;  // by row and block: its index in the owner's, -1 for none
    std::vector<HeadBlocks> blocks;      // one per worker
};

extern template class FragmentLayer<StampFragment>;
extern template class FragmentLayer<SampleFragment>;
extern template class FragmentLayer<PixelFragment>;

// One byte per output pixel of a band's rows: 1 where its samples landed.
class CoverageMask {
public:
    // A fresh mask is zero.
    void Resize(std::int32_t newWidth, std::int32_t newHeight);
    // Zeroes rows 0 to rows - 1.
    void ClearRows(std::int32_t rows);
    void Clear() { ClearRows(height); }

    std::uint8_t& At(std::int32_t x, std::int32_t y) { return bytes[Index(x, y)]; }
    std::uint8_t At(std::int32_t x, std::int32_t y) const { return bytes[Index(x, y)]; }
    const std::uint8_t* Row(std::int32_t y) const { return bytes.data() + Index(0, y); }
    std::int64_t ByteCount() const { return static_cast<std::int64_t>(bytes.capacity()); }

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> bytes;  // row-major

private:
    std::size_t Index(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x);
    }
};

using StampLayer = FragmentLayer<StampFragment>;
using SampleLayer = FragmentLayer<SampleFragment>;
using PixelLayer = FragmentLayer<PixelFragment>;

// A record's first stamp: its sums are the stamp's colour x opacity.
template <typename Record>
void SetFirstStamp(Record& record, const ColorRgb& sums, float opacity, float depth,
                   std::int32_t key) {
    record.opacity = opacity;
    record.depth = depth;
    record.redSum = sums.r;
    record.greenSum = sums.g;
    record.blueSum = sums.b;
    record.opacitySum = opacity;
    record.key = key;
}

// Merges a share of colour and opacity into a record of the same key: the sums add up, the
// larger opacity wins with its depth, and equal opacities keep the larger depth.
template <typename Record>
void MergeShare(Record& record, const ColorRgb& sums, float opacitySum, float opacity,
                float depth) {
    record.redSum += sums.r;
    record.greenSum += sums.g;
    record.blueSum += sums.b;
    record.opacitySum += opacitySum;
    if (record.opacity < opacity) {
        record.opacity = opacity;
        record.depth = depth;
    } else if (record.opacity == opacity) {
        record.depth = std::max(record.depth, depth);
    }
}

// Overlapping stamps of one stroke count once, at their largest opacity, with the
// opacity-weighted mean colour.
template <typename Record>
void KeepLargestOpacity(Record& record) {
    if (record.opacity == record.opacitySum) return;
    const float f = record.opacity / record.opacitySum;
    record.redSum *= f;
    record.greenSum *= f;
    record.blueSum *= f;
    record.opacitySum = record.opacity;
}

// Adds a stamp to pixel (x, y) of the stamp layer, or merges it into the pixel's record
// of the same key (largest opacity wins, colours and opacities add up); the touched
// record moves to the front of its list. Only the row's worker calls it.
void AddStamp(StampLayer& layer, std::int32_t x, std::int32_t y, const ColorRgb& color,
              float opacity, float depth, std::int32_t key);

// Moves the finished stroke's stamps out of the stamp layer, which is empty afterwards,
// into the sample layer of the same rows: one record per key and sample, holding the
// stroke's mean colour at its largest opacity, merged in the order the stroke made them.
// Marks the coverage mask at (row / ratio, column / ratio). The general form of a stroke's
// stamping; the draw pass takes the shorter way of StrokeStamps to the same layers.
void FlushStroke(StampLayer& stamps, SampleLayer& samples, CoverageMask& mask, std::int32_t ratio);

// For the passes over the image: asks `poll` about an abort every few of a worker's rows,
// often enough to end within a second on the largest images.
inline bool PollAborted(const ThreadProcessInfo* poll, std::int32_t ownRow) {
    constexpr std::int32_t PollRows = 8;
    return poll != nullptr && ownRow % PollRows == 0 && poll->IsAborted();
}

// What one worker draws a band into: its rows and the rows around them that the band's
// resolve reads, supersampled, and their coverage in output pixels.
struct BandLayers {
    SampleLayer samples;
    CoverageMask mask;

    std::int64_t ByteCount() const { return samples.ByteCount() + mask.ByteCount(); }
};

// The layers the draw pass works in, kept in a LineEffectWorkBuffer between calls.
struct LineEffectWorkBuffer::Impl {
    std::vector<BandLayers> bands;  // by worker
    PixelLayer pixels;              // output size, its rows owned by band
    bool dirty = false;             // a draw stopped part way and left records behind

    std::int64_t ByteCount() const {
        std::int64_t bytes = pixels.ByteCount();
        for (const BandLayers& layers : bands)
            bytes += layers.ByteCount();
        return bytes;
    }
};

}  // namespace Lnt4Lib
