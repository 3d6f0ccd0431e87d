#include "engine/stroke_stamps.h"

namespace Lnt4Lib {
namespace {

// Strokes seldom cross more than a few hundred earlier records.
constexpr std::size_t ShareSlotsAtFirst = 1024;

std::size_t ShareSlot(std::int32_t owner, std::int32_t record, std::size_t slotCount) {
    const std::uint64_t key = (std::uint64_t{static_cast<std::uint32_t>(owner)} << 32) |
                              static_cast<std::uint32_t>(record);
    // Fibonacci hashing: the upper half of the product spreads neighbouring records.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (slotCount - 1);
}

}  // namespace

StrokeStamps::StrokeStamps(SampleLayer& samples, CoverageMask& mask, std::int32_t ratio)
    : samples(samples), mask(mask), ratio(ratio), shareSlots(ShareSlotsAtFirst, -1) {
    // A division per new record would cost more than the record.
    maskColumn.resize(static_cast<std::size_t>(samples.width));
    for (std::int32_t x = 0; x < samples.width; ++x)
        maskColumn[static_cast<std::size_t>(x)] = x / ratio;
    Begin();
}

void StrokeStamps::Begin() {
    strokeFirst.resize(samples.records.size());
    for (std::size_t owner = 0; owner < samples.records.size(); ++owner)
        strokeFirst[owner] = samples.records[owner].Size();
}

StrokeStamps::Row::Row(StrokeStamps& owner, std::int32_t y)
    : owner(owner),
      y(y),
      recordOwner(owner.samples.rowOwner[static_cast<std::size_t>(y)]),
      records(owner.samples.records[static_cast<std::size_t>(recordOwner)]),
      strokeFirst(owner.strokeFirst[static_cast<std::size_t>(recordOwner)]),
      maskRow(&owner.mask.At(0, y / owner.ratio)) {}

void StrokeStamps::Row::Enter(std::int32_t b) {
    block = b;
    heads = &owner.samples.Head(b << SampleLayer::BlockShift, y);
}

void StrokeStamps::Row::AddToList(std::int32_t& head, std::int32_t x, const ColorRgb& color,
                                  float opacity, float depth, std::int32_t key) {
    for (std::int32_t i = head; i >= 0;) {
        SampleFragment& record = records[static_cast<std::size_t>(i)];
        if (record.key == key) {
            if (static_cast<std::size_t>(i) >= strokeFirst) {
                MergeShare(record, {opacity * color.r, opacity * color.g, opacity * color.b},
                           opacity, opacity, depth);
            } else {
                // The stroke's share of an earlier stroke's record is known only at its end.
                owner.AddShare(recordOwner, i, x, y,
                               {opacity * color.r, opacity * color.g, opacity * color.b}, opacity,
                               depth, key);
            }
            return;
        }
        i = record.next;
    }
    const auto index = static_cast<std::int32_t>(records.Size());
    Fill(records.Append(), color, opacity, depth, key, head);
    head = index;
    maskRow[owner.maskColumn[static_cast<std::size_t>(x)]] = 1;
}

void StrokeStamps::AddShare(std::int32_t owner, std::int32_t record, std::int32_t x, std::int32_t y,
                            const ColorRgb& sums, float opacity, float depth, std::int32_t key) {
    std::size_t slot = ShareSlot(owner, record, shareSlots.size());
    for (;; slot = (slot + 1) & (shareSlots.size() - 1)) {
        const std::int32_t index = shareSlots[slot];
        if (index < 0) break;
        Share& share = shares[static_cast<std::size_t>(index)];
        if (share.owner == owner && share.record == record) {
            MergeShare(share.stamps, sums, opacity, opacity, depth);
            return;
        }
    }
    if (2 * (shares.size() + 1) > shareSlots.size()) {
        // Grow, and place every share again.
        shareSlots.assign(2 * shareSlots.size(), -1);
        for (std::size_t n = 0; n < shares.size(); ++n) {
            std::size_t s = ShareSlot(shares[n].owner, shares[n].record, shareSlots.size());
            while (shareSlots[s] >= 0)
                s = (s + 1) & (shareSlots.size() - 1);
            shareSlots[s] = static_cast<std::int32_t>(n);
            shares[n].slot = s;
        }
        slot = ShareSlot(owner, record, shareSlots.size());
        while (shareSlots[slot] >= 0)
            slot = (slot + 1) & (shareSlots.size() - 1);
    }
    shareSlots[slot] = static_cast<std::int32_t>(shares.size());
    Share& share = shares.emplace_back();
    share.owner = owner;
    share.record = record;
    share.slot = slot;
    SetFirstStamp(share.stamps, sums, opacity, depth, key);
    share.stamps.column = x;
    share.stamps.row = y;
}

void StrokeStamps::Flush() {
    for (std::size_t owner = 0; owner < samples.records.size(); ++owner)
        samples.records[owner].ForEachFrom(
            strokeFirst[owner], [](SampleFragment& record) { KeepLargestOpacity(record); });
    for (Share& share : shares) {
        StampFragment& stamp = share.stamps;
        KeepLargestOpacity(stamp);
        SampleFragment& record = samples.records[static_cast<std::size_t>(share.owner)]
                                                [static_cast<std::size_t>(share.record)];
        MergeShare(record, {stamp.redSum, stamp.greenSum, stamp.blueSum}, stamp.opacitySum,
                   stamp.opacity, stamp.depth);
        mask.At(stamp.column / ratio, stamp.row / ratio) = 1;
    }
    for (const Share& share : shares)
        shareSlots[share.slot] = -1;
    shares.clear();
    Begin();
}

}  // namespace Lnt4Lib
