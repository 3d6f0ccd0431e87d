#pragma once
// The stamps of the stroke a worker is drawing. Most samples a stroke touches are touched by
// no other stamp of it, and most of those hold no record of its key yet; a stamp layer that
// collects every stamp and moves it into the sample layer at the end of the stroke pays for
// each of them twice. Here a stamp goes straight into the sample layer when the stroke made
// that sample's record itself, and only a stamp on a record of an earlier stroke waits in the
// stamp layer for the flush. The layers end up exactly as AddStamp and FlushStroke leave them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/fragment_layer.h"
#include "engine/geometry.h"

namespace Lnt4Lib {

class StrokeStamps {
public:
    // ratio: supersamples per mask pixel along an axis.
    StrokeStamps(StampLayer& stamps, SampleLayer& samples, CoverageMask& mask, std::int32_t ratio);

    // A stroke starts: the sample records made from now on are its own. Call it before the
    // stroke's first stamp, after any change to the sample layer but the stroke's own.
    void Begin();
    // As AddStamp: one stamp of the stroke at sample (x, y).
    void Add(std::int32_t x, std::int32_t y, const ColorRgb& color, float opacity, float depth,
             std::int32_t key) {
        RowAt(y).Add(x, color, opacity, depth, key);
    }
    // As FlushStroke: the stroke's records keep their largest opacity with the mean colour,
    // its stamps on earlier strokes' records merge into them, and the stamp layer is empty.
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
            record.opacity = opacity;
            record.depth = depth;
            record.redSum = opacity * color.r;
            record.greenSum = opacity * color.g;
            record.blueSum = opacity * color.b;
            record.opacitySum = opacity;
            record.key = key;
            record.next = next;
        }
        void AddToList(std::int32_t& head, std::int32_t x, const ColorRgb& color, float opacity,
                       float depth, std::int32_t key);

        StrokeStamps& owner;
        std::int32_t y;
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
    StampLayer& stamps;
    SampleLayer& samples;
    CoverageMask& mask;
    std::int32_t ratio;
    std::vector<std::int32_t> maskColumn;  // by sample column: its mask column
    std::vector<std::size_t> strokeFirst;  // by owner: the index of the stroke's first record
};

}  // namespace Lnt4Lib
