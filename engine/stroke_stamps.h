#pragma once
// The stamps of the stroke a worker is drawing. Most samples a stroke touches are touched by
// no other stamp of it, and most of those hold no record of its key yet; a stamp layer that
// collects every stamp and moves it into the sample layer at the end of the stroke pays for
// each of them twice. Here a stamp goes straight into the sample layer when the stroke made
// that sample's record itself; a stamp on a record of an earlier stroke is kept aside, by
// that record, until the flush adds the stroke's share to it. The sample layer and the mask
// end up exactly as AddStamp and FlushStroke leave them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/fragment_layer.h"
#include "engine/geometry.h"

namespace Lnt4Lib {

class StrokeStamps {
public:
    // ratio: supersamples per mask pixel along an axis.
    StrokeStamps(SampleLayer& samples, CoverageMask& mask, std::int32_t ratio);

    // A stroke starts: the sample records made from now on are its own. Call it before the
    // stroke's first stamp, after any change to the sample layer but the stroke's own.
    void Begin();
    // As AddStamp: one stamp of the stroke at sample (x, y).
    void Add(std::int32_t x, std::int32_t y, const ColorRgb& color, float opacity, float depth,
             std::int32_t key) {
        RowAt(y).Add(x, color, opacity, depth, key);
    }
    // As FlushStroke: the stroke's records keep their largest opacity with the mean colour,
    // and its shares of earlier strokes' records, so kept, merge into them.
    void Flush();

    // The stamps of one sample row, for loops that stamp many columns of a row: what Add
    // looks up per stamp is looked up once, and the heads of the last block are kept.
    class Row {
    public:
        void Add(std::int32_t x, const ColorRgb& color, float opacity, float depth,
                 std::int32_t key) {
            const std::int32_t b = x >> SampleLayer::BlockShift;
            if (b != block) Enter(b);
            std::int32_t& head = heads[x & (SampleLayer::BlockWidth - 1)];
            if (head >= 0) {
                AddToList(head, x, color, opacity, depth, key);
                return;
            }
            // The common case: the sample holds nothing yet.
            head = static_cast<std::int32_t>(records.Size());
            Fill(records.Append(), color, opacity, depth, key, -1);
            maskRow[owner.maskColumn[static_cast<std::size_t>(x)]] = 1;
        }

    private:
        friend class StrokeStamps;
        Row(StrokeStamps& owner, std::int32_t y);
        // Keeps the heads of block b, made when the row has none there.
        void Enter(std::int32_t b);
        static void Fill(SampleFragment& record, const ColorRgb& color, float opacity, float depth,
                         std::int32_t key, std::int32_t next) {
            SetFirstStamp(record, {opacity * color.r, opacity * color.g, opacity * color.b},
                          opacity, depth, key);
            record.next = next;
        }
        void AddToList(std::int32_t& head, std::int32_t x, const ColorRgb& color, float opacity,
                       float depth, std::int32_t key);

        StrokeStamps& owner;
        std::int32_t y;
        std::int32_t recordOwner;             // the row's
        ChunkArray<SampleFragment>& records;  // the row's
        std::size_t strokeFirst;              // the stroke's first record among them
        std::uint8_t* maskRow;
        std::int32_t block = -1;  // whose heads are kept
        std::int32_t* heads = nullptr;
    };
    Row RowAt(std::int32_t y) { return Row(*this, y); }

    // The samples' size.
    std::int32_t Width() const { return samples.width; }
    std::int32_t Height() const { return samples.height; }

private:
    // The stroke's share of an earlier stroke's record: its stamps there, merged as the
    // stamp layer would merge them.
    struct Share {
        StampFragment stamps;  // column and row: the sample's
        std::int32_t owner = 0;
        std::int32_t record = 0;  // in the owner's records
        std::size_t slot = 0;     // its place in shareSlots
    };
    // Adds a stamp at sample (x, y) to the stroke's share of an earlier stroke's record there.
    void AddShare(std::int32_t owner, std::int32_t record, std::int32_t x, std::int32_t y,
                  const ColorRgb& sums, float opacity, float depth, std::int32_t key);

    SampleLayer& samples;
    CoverageMask& mask;
    std::int32_t ratio;
    std::vector<std::int32_t> maskColumn;  // by sample column: its mask column
    std::vector<std::size_t> strokeFirst;  // by owner: the index of the stroke's first record
    std::vector<Share> shares;             // in the order made
    // Open addressing by owner and record: the index of a share, -1 for none. A power of two,
    // at most half full.
    std::vector<std::int32_t> shareSlots;
};

}  // namespace Lnt4Lib
