#include "engine/stroke_stamps.h"

namespace Lnt4Lib {

StrokeStamps::StrokeStamps(StampLayer& stamps, SampleLayer& samples, CoverageMask& mask,
                           std::int32_t ratio)
    : stamps(stamps), samples(samples), mask(mask), ratio(ratio) {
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
      records(owner.samples.RowRecords(y)),
      strokeFirst(owner.strokeFirst[static_cast<std::size_t>(
          owner.samples.rowOwner[static_cast<std::size_t>(y)])]),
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
                AddStamp(owner.stamps, x, y, color, opacity, depth, key);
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

void StrokeStamps::Flush() {
    for (std::size_t owner = 0; owner < samples.records.size(); ++owner) {
        ChunkArray<SampleFragment>& records = samples.records[owner];
        for (std::size_t i = strokeFirst[owner]; i < records.Size(); ++i)
            KeepLargestOpacity(records[i]);
    }
    FlushStroke(stamps, samples, mask, ratio);
    Begin();
}

}  // namespace Lnt4Lib
