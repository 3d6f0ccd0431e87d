#include "engine/fragment_resolve.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>

#include "engine/float_to_int.h"
#include "engine/large_page_pool.h"
#include "engine/pixel_blend_mode.h"
#include "engine/unfilled_array.h"

namespace Lnt4Lib {
namespace {

constexpr std::int32_t MaxFilterSpread = 256;  // samples beyond a pixel's own

}  // namespace

std::int32_t ResolveFilter::Reach() const {
    // Pixel x's window covers samples offset + S x to offset + S x + K - 1, so it meets the
    // samples of pixel m only for m - left <= x <= m + right. Resolving beyond that would
    // only visit windows without samples.
    const std::int32_t s = overSampling;
    const std::int32_t left = (offset + size - 1) / s;
    const std::int32_t right = (s - 1 - offset) / s;
    return std::max({left, right, 0});
}

ResolveFilter MakeResolveFilter(float antialiasing, std::int32_t overSampling) {
    if (std::isnan(antialiasing)) antialiasing = 0.0f;  // as no antialiasing, not NaN weights
    ResolveFilter filter;
    const std::int32_t s = std::max<std::int32_t>(overSampling, 1);
    const float sf = static_cast<float>(s);
    const float e = sf * std::max(antialiasing - 1.0f, 0.0f);
    // Settings can ask for any width; the cap keeps the k * k weights few. Widths in the
    // parameter's range are far below it.
    std::int32_t k =
        antialiasing > 0.0f ? ClampedTrunc(2.0f * e + sf + 1.5f, s + MaxFilterSpread) : s;
    if (((k - s) & 1) != 0) ++k;
    const float g = 0.425f * sf + 0.85f * e;
    const float half = static_cast<float>(k) * 0.5f;
    filter.overSampling = s;
    filter.size = k;
    filter.offset = -((k - s) >> 1);
    filter.weights.assign(static_cast<std::size_t>(k) * static_cast<std::size_t>(k), 0.0f);
    double sum = 0.0;
    for (std::int32_t j = 0; j < k; ++j) {
        for (std::int32_t i = 0; i < k; ++i) {
            const float dx = static_cast<float>(i) + 0.5f - half;
            const float dy = static_cast<float>(j) + 0.5f - half;
            const float w = std::exp(-(dx * dx + dy * dy) / (g * g));
            filter.weights[static_cast<std::size_t>(j * k + i)] = w;
            sum += w;
        }
    }
    for (float& w : filter.weights)
        w = static_cast<float>(w / sum);
    return filter;
}

// A worker's buffers for resolving bands, kept between bands and brush passes so their
// pages are faulted in once.
struct BandResolver::Scratch {
    // One sample row's lists copied out in list order, one run per supersample. Every sample is
    // read by the windows of several pixels and rows; copied once, they read contiguous memory
    // instead of each chasing the row's heads and records, scattered in stroke order.
    class PackedSampleRow {
    public:
        // A supersample's samples: the first in line, as most supersamples hold just one, so
        // the gather reads it with no indirection.
        struct Cell {
            float opacity;
            float depth;
            float redSum;
            float greenSum;
            float blueSum;
            float opacitySum;
            std::int32_t key;
            std::int32_t more;  // -1: the first is all there is; else its entry in rests
        };
        // The rest of a supersample's samples, and the largest opacity of them all.
        struct Rest {
            std::int32_t begin;  // the run in Samples()
            std::int32_t end;
            float largest;
        };

        std::int32_t Row() const { return row; }
        // The layer changed: the row must be packed again.
        void Forget() { row = -1; }

        void Pack(const SampleLayer& layer, std::int32_t sy) {
            constexpr std::int32_t Width = SampleLayer::BlockWidth;
            row = sy;
            const SampleLayer::RowHeads heads = layer.HeadsOfRow(sy);
            const ChunkArray<SampleFragment>& records = layer.RowRecords(sy);
            present.clear();
            for (std::int32_t b = 0; b < layer.BlocksPerRow(); ++b) {
                const std::int32_t* block = heads.Block(b);
                if (block != nullptr) present.push_back({block, b * Width, MarkedHeads(block)});
            }
            // One word more than the row needs, so a window's bits read two words anywhere.
            occupied.assign(static_cast<std::size_t>(layer.width / 64 + 2), 0);
            if (cells.size() < static_cast<std::size_t>(layer.width))
                cells.resize(static_cast<std::size_t>(layer.width));
            samples.clear();
            rests.clear();
            // The head blocks and the records both lie where the strokes left them: fetch a
            // block's heads two blocks ahead and its first records one block ahead, so the
            // misses overlap instead of each being waited out in turn.
            const std::size_t count = present.size();
            for (std::size_t j = 0; j < count; ++j) {
                if (j + 2 < count) {
                    const auto* bytes = reinterpret_cast<const char*>(present[j + 2].heads);
                    for (std::size_t line = 0; line < sizeof(SampleLayer::HeadBlock); line += 64)
                        Prefetch(bytes + line);
                }
                if (j + 1 < count) {
                    const std::int32_t* next = present[j + 1].heads;
                    for (std::uint32_t bits = present[j + 1].marked; bits != 0; bits &= bits - 1)
                        Prefetch(&records[static_cast<std::size_t>(next[std::countr_zero(bits)])]);
                }
                const std::int32_t* block = present[j].heads;
                const std::int32_t first = present[j].first;
                const std::uint32_t marked = present[j].marked;
                // A block lies within one word of the bits: its first column is a multiple of
                // its width.
                static_assert(64 % Width == 0);
                occupied[static_cast<std::size_t>(first >> 6)] |= std::uint64_t{marked}
                                                                  << (first & 63);
                for (std::uint32_t bits = marked; bits != 0; bits &= bits - 1) {
                    const std::int32_t i = std::countr_zero(bits);
                    const SampleFragment& s = records[static_cast<std::size_t>(block[i])];
                    Cell& cell = cells[static_cast<std::size_t>(first + i)];
                    static_assert(sizeof(Cell) == sizeof(SampleFragment) &&
                                  offsetof(Cell, more) == offsetof(SampleFragment, next));
                    std::memcpy(&cell, &s, sizeof cell);
                    // The largest opacity starts from 0, as a sum of weighted opacities
                    // would: a lone sample whose opacity is not that largest (a negative or
                    // NaN one) keeps an empty rest to hold it.
                    if (s.next < 0 && s.opacity >= 0.0f) {
                        cell.more = -1;
                        continue;
                    }
                    const auto begin = static_cast<std::int32_t>(samples.size());
                    float largest = std::max(0.0f, s.opacity);
                    for (std::int32_t n = s.next; n >= 0;) {
                        const SampleFragment& r = records[static_cast<std::size_t>(n)];
                        samples.push_back(r);
                        largest = std::max(largest, r.opacity);
                        n = r.next;
                    }
                    cell.more = static_cast<std::int32_t>(rests.size());
                    rests.push_back({begin, static_cast<std::int32_t>(samples.size()), largest});
                }
            }
        }

        // Bits a shifted pair of words always holds.
        static constexpr std::int32_t Span = 57;
        // The supersamples from `base` on, up to Span of them and before `to`, where samples
        // landed: bit i for base + i. The windows of most pixels are partly empty; their
        // empty supersamples are skipped by their bits instead of each being looked at.
        // Where a stretch's bits lie in every row: the same for all rows of a window.
        struct Stretch {
            std::size_t word = 0;
            std::int32_t shift = 0;
            std::uint64_t mask = 0;
        };
        static Stretch StretchOf(std::int32_t base, std::int32_t to) {
            const std::int32_t n = std::min(to - base, Span);
            return {static_cast<std::size_t>(base >> 6), base & 63, (std::uint64_t{1} << n) - 1};
        }
        std::uint64_t Occupied(const Stretch& stretch) const {
            // The next word's bits shifted in two steps, which leave none for a shift of 0.
            const std::uint64_t high = (occupied[stretch.word + 1] << 1) << (63 - stretch.shift);
            return ((occupied[stretch.word] >> stretch.shift) | high) & stretch.mask;
        }
        std::uint64_t Occupied(std::int32_t base, std::int32_t to) const {
            return Occupied(StretchOf(base, to));
        }
        // Only where Occupied has the bit.
        const Cell& CellAt(std::int32_t sx) const { return cells[static_cast<std::size_t>(sx)]; }
        const Rest& RestOf(const Cell& cell) const {
            return rests[static_cast<std::size_t>(cell.more)];
        }
        const SampleFragment* Samples() const { return samples.data(); }

    private:
        static void Prefetch(const void* p) {
#if defined(__GNUC__)
            __builtin_prefetch(p);
#else
            (void)p;
#endif
        }

        struct HeadBlock {
            const std::int32_t* heads;
            std::int32_t first;    // sample column of heads[0]
            std::uint32_t marked;  // bit i where heads[i] starts a list
        };

        // The block's heads that start a list. Most of a block's heads are empty (-1), so
        // they are looked at two at a time and only a pair with a list is looked into.
        static std::uint32_t MarkedHeads(const std::int32_t* heads) {
            constexpr std::int32_t Width = SampleLayer::BlockWidth;
            static_assert(Width <= 32 && Width % 2 == 0);
            std::uint32_t marked = 0;
            for (std::int32_t i = 0; i < Width; i += 2) {
                std::uint64_t pair;
                std::memcpy(&pair, heads + i, sizeof pair);
                if (pair == ~std::uint64_t{0}) continue;
                if (heads[i] >= 0) marked |= std::uint32_t{1} << i;
                if (heads[i + 1] >= 0) marked |= std::uint32_t{2} << i;
            }
            return marked;
        }

        std::int32_t row = -1;
        PooledList<HeadBlock> present;       // the blocks of heads that hold some
        PooledList<std::uint64_t> occupied;  // bit sx where supersample sx holds samples
        UnfilledList<Cell> cells;            // by sample column; set only where occupied
        PooledList<Rest> rests;              // of the cells holding more than one sample
        PooledList<SampleFragment> samples;  // the rests' copies; their next is not used
    };

    // The colour and opacity sums of a record (red, green, blue, opacitySum), one lane each:
    // a weighted add is then one vector multiply and add where the compiler offers vectors,
    // and in every lane the same IEEE operations as four scalar ones.
#if defined(__GNUC__)
    using SumLanes = float __attribute__((vector_size(16)));
#else
    struct SumLanes {
        float lane[4];
        float operator[](int i) const { return lane[i]; }
        friend SumLanes operator*(float w, const SumLanes& v) {
            return {{w * v.lane[0], w * v.lane[1], w * v.lane[2], w * v.lane[3]}};
        }
        SumLanes& operator+=(const SumLanes& v) {
            for (int i = 0; i < 4; ++i)
                lane[i] += v.lane[i];
            return *this;
        }
    };
#endif

    // A pixel record being built: its key's weighted sums, and the largest weighted opacity
    // it took from a single sample.
    struct ResolvedRecord {
        SumLanes sums{};
        float opacity = 0.0f;  // weighted sum
        float depth = 0.0f;
        float largest = 0.0f;
        std::int32_t key = 0;

        PixelFragment Record(std::int32_t brushIndex) const {
            PixelFragment record;
            record.opacity = opacity;
            record.depth = depth;
            record.redSum = sums[0];
            record.greenSum = sums[1];
            record.blueSum = sums[2];
            record.opacitySum = sums[3];
            record.key = key;
            record.brushIndex = brushIndex;
            return record;
        }
    };

    // Marked bytes [from, to) of one mask row.
    struct MarkRun {
        std::int32_t from = 0;
        std::int32_t to = 0;
    };

    // The rows a composite reads and writes, kept by whoever composites many rows.
    struct CompositeRows {
        PooledList<ColorFloat> base;
        PooledList<ColorFloat> mainCopy;
        PooledList<ColorFloat> own;
        PooledList<const PixelFragment*> sorted;
        PooledList<const ResolvedRecord*> sortedMade;
    };

    struct WindowRow {
        const PackedSampleRow* samples = nullptr;
        const float* weights = nullptr;  // the kernel's row, indexed by sample column
    };
    PooledList<MarkRun> runs;            // every mask row's, row after row
    PooledList<std::int32_t> runStart;   // by mask row: its first run; one more for the end
    PooledList<MarkRun> near;            // a row's neighbourhood's runs, widened
    PooledList<std::int32_t> columns;    // the row's to resolve
    PooledList<ResolvedRecord> made;     // the pixel's
    PooledList<PackedSampleRow> packed;  // by sample row mod kernel size
    PooledList<WindowRow> windowRows;
    // The composite's rows, and a resolved row's pixels (see CompositeSink).
    CompositeRows compositeRows;
    PooledList<std::int32_t> resolvedColumns;

    static std::uint64_t BytesAt(const std::uint8_t* bytes) {
        std::uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }

    // Finds the marked runs of every mask row once, so a row's columns come from its
    // neighbours' runs instead of from reading whole rows: most of a mask is unmarked.
    void FindMarkRuns(const CoverageMask& mask) {
        runs.clear();
        runStart.resize(static_cast<std::size_t>(mask.height) + 1);
        const std::int32_t width = mask.width;
        constexpr std::int32_t Word = sizeof(std::uint64_t);
        for (std::int32_t r = 0; r < mask.height; ++r) {
            runStart[static_cast<std::size_t>(r)] = static_cast<std::int32_t>(runs.size());
            const std::uint8_t* bytes = mask.Row(r);
            std::int32_t x = 0;
            while (x < width) {
                while (x + Word <= width && BytesAt(bytes + x) == 0)
                    x += Word;
                while (x < width && bytes[x] == 0)
                    ++x;
                if (x == width) break;
                const std::int32_t from = x;
                while (x < width && bytes[x] != 0)
                    ++x;
                runs.push_back({from, x});
            }
        }
        runStart.back() = static_cast<std::int32_t>(runs.size());
    }

    // The columns of mask row `row` within `reach` of a marked byte of it or of its neighbour
    // rows within `reach`, in order.
    void FindColumns(std::int32_t row, std::int32_t reach, std::int32_t width,
                     std::int32_t height) {
        columns.clear();
        near.clear();
        const std::int32_t from = std::max(0, row - reach);
        const std::int32_t to = std::min(height, row + reach + 1);
        std::int32_t rowsMarked = 0;
        for (std::int32_t r = from; r < to; ++r) {
            const std::int32_t first = runStart[static_cast<std::size_t>(r)];
            const std::int32_t last = runStart[static_cast<std::size_t>(r) + 1];
            if (first < last) ++rowsMarked;
            for (std::int32_t i = first; i < last; ++i) {
                const MarkRun& run = runs[static_cast<std::size_t>(i)];
                near.push_back({std::max(run.from - reach, 0), std::min(run.to + reach, width)});
            }
        }
        if (near.empty()) return;
        // Each row's runs are in order; several rows' need merging.
        if (rowsMarked > 1)
            std::sort(near.begin(), near.end(),
                      [](const MarkRun& a, const MarkRun& b) { return a.from < b.from; });
        MarkRun current = near.front();
        const auto emit = [&](const MarkRun& run) {
            for (std::int32_t x = run.from; x < run.to; ++x)
                columns.push_back(x);
        };
        for (std::size_t i = 1; i < near.size(); ++i) {
            if (near[i].from <= current.to) {
                current.to = std::max(current.to, near[i].to);
            } else {
                emit(current);
                current = near[i];
            }
        }
        emit(current);
    }
};

namespace {

using PackedSampleRow = BandResolver::Scratch::PackedSampleRow;
using ResolvedRecord = BandResolver::Scratch::ResolvedRecord;
using MarkRun = BandResolver::Scratch::MarkRun;
using CompositeRows = BandResolver::Scratch::CompositeRows;

using Cell = PackedSampleRow::Cell;

// A sample's colour and opacity sums, which lie side by side in its record (a SampleFragment
// or a Cell).
template <typename Sample>
inline BandResolver::Scratch::SumLanes SampleSums(const Sample& s) {
    static_assert(offsetof(Sample, greenSum) == offsetof(Sample, redSum) + 4 &&
                  offsetof(Sample, blueSum) == offsetof(Sample, redSum) + 8 &&
                  offsetof(Sample, opacitySum) == offsetof(Sample, redSum) + 12);
    BandResolver::Scratch::SumLanes sums;
    std::memcpy(&sums, reinterpret_cast<const char*>(&s) + offsetof(Sample, redSum), sizeof sums);
    return sums;
}

// Adds w x s to the pixel's record of s's key; answers w x s's opacity.
template <typename Sample>
inline float AddToRecord(ResolvedRecord& entry, const Sample& s, float w) {
    const float weighted = w * s.opacity;
    entry.sums += w * SampleSums(s);
    entry.opacity += weighted;
    if (weighted > entry.largest) {
        entry.largest = weighted;
        entry.depth = s.depth;
    } else if (weighted == entry.largest) {
        entry.depth = std::max(entry.depth, s.depth);
    }
    return weighted;
}

// The pixel's first sample of s's key starts its record; answers w x s's opacity.
template <typename Sample>
inline float StartRecord(ResolvedRecord& entry, const Sample& s, float w) {
    const float weighted = w * s.opacity;
    entry.sums = w * SampleSums(s);
    entry.opacity = weighted;
    entry.depth = s.depth;
    entry.key = s.key;
    entry.largest = weighted;
    return weighted;
}

}  // namespace

BandResolver::BandResolver() : scratch(std::make_unique<Scratch>()) {}
BandResolver::~BandResolver() = default;
BandResolver::BandResolver(BandResolver&&) noexcept = default;
BandResolver& BandResolver::operator=(BandResolver&&) noexcept = default;

namespace {

using WindowRow = BandResolver::Scratch::WindowRow;

// Where a window's walk stands: window row `row`, the supersamples from `base` on (up to
// Span of them), supersample sx of those and its sample `record` (0 the cell's own, i the
// rest's i - 1st), and `rest`, the occupied supersamples of that stretch after sx.
struct WindowSpot {
    std::size_t row = 0;
    std::int32_t base = 0;
    std::int32_t sx = 0;
    std::int32_t record = 0;
    std::uint64_t rest = 0;
};

// The window's columns [from, to) and where its rows' weights start.
struct WindowColumns {
    std::int32_t left = 0;  // the window's first sample column, maybe before the layer's
    std::int32_t from = 0;
    std::int32_t to = 0;
};

// Adds a sample to the pixel's record of its key, or starts one: keys in the order the window
// meets them.
template <typename Sample>
inline void AddToKey(PooledList<ResolvedRecord>& made, const Sample& sample, float w) {
    ResolvedRecord* entry = made.data();
    ResolvedRecord* const end = entry + made.size();
    while (entry != end && entry->key != sample.key)
        ++entry;
    if (entry != end)
        AddToRecord(*entry, sample, w);
    else
        StartRecord(made.emplace_back(), sample, w);
}

// A supersample's samples from its `record`th on, each to its key's record in made; answers
// the supersample's largest opacity.
[[gnu::always_inline]] inline float AddCellToKeys(const PackedSampleRow& row, const Cell& cell,
                                                  std::int32_t record, float w,
                                                  PooledList<ResolvedRecord>& made) {
    if (record == 0) AddToKey(made, cell, w);
    if (cell.more < 0) return cell.opacity;
    const PackedSampleRow::Rest& rest = row.RestOf(cell);
    const SampleFragment* samples = row.Samples();
    for (std::int32_t i = rest.begin + std::max(record - 1, 0); i < rest.end; ++i)
        AddToKey(made, samples[i], w);
    return rest.largest;
}

// The window's walk from `spot` on, for a pixel of several keys: each sample to its key's
// record in made, each supersample's largest opacity, weighted, to `sum`.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void GatherKeysFrom(std::span<const WindowRow> rows, WindowColumns window, WindowSpot spot,
                    PooledList<ResolvedRecord>& made, float& sum) {
    constexpr std::int32_t Span = PackedSampleRow::Span;
    std::size_t r = spot.row;
    std::int32_t base = spot.base;
    std::uint64_t bits = spot.rest;
    float total = sum;
    if (spot.sx >= 0) {
        const PackedSampleRow& row = *rows[r].samples;
        const float w = rows[r].weights[spot.sx - window.left];
        total += w * AddCellToKeys(row, row.CellAt(spot.sx), spot.record, w, made);
    }
    for (;;) {
        const PackedSampleRow& row = *rows[r].samples;
        const float* weights = rows[r].weights - window.left;  // by sample column
        for (;;) {
            while (bits != 0) {
                const std::int32_t sx = base + std::countr_zero(bits);
                bits &= bits - 1;
                const float w = weights[sx];
                total += w * AddCellToKeys(row, row.CellAt(sx), 0, w, made);
            }
            base += Span;
            if (base >= window.to) break;
            bits = row.Occupied(base, window.to);
        }
        if (++r == rows.size()) break;
        base = window.from;
        bits = rows[r].samples->Occupied(base, window.to);
    }
    sum = total;
}

// Filters one pixel's window into made, its records in the order the window first met each
// key, and the supersamples' largest opacities, weighted, into `sum`; false when the window
// holds no sample. Most windows hold one key: its record is built in locals until a sample of
// another key hands the rest of the walk to GatherKeysFrom.
inline bool GatherWindow(std::span<const WindowRow> rows, std::int32_t windowLeft,
                         std::int32_t colFrom, std::int32_t colTo, PooledList<ResolvedRecord>& made,
                         float& sum) {
    if (rows.empty()) return false;
    const WindowColumns window{windowLeft, colFrom, colTo};
    if (colTo - colFrom > PackedSampleRow::Span) {
        // Kernels too wide for one stretch of bits take the walk of several keys throughout.
        GatherKeysFrom(rows, window, {0, colFrom, -1, 0, rows[0].samples->Occupied(colFrom, colTo)},
                       made, sum);
        return !made.empty();
    }
    const PackedSampleRow::Stretch stretch = PackedSampleRow::StretchOf(colFrom, colTo);
    std::size_t r = 0;
    std::uint64_t bits = rows[0].samples->Occupied(stretch);
    while (bits == 0) {
        if (++r == rows.size()) return false;
        bits = rows[r].samples->Occupied(stretch);
    }
    const PackedSampleRow* row = rows[r].samples;
    const float* weights = rows[r].weights - windowLeft;  // by sample column
    // The window's first occupied supersample starts the record.
    std::int32_t sx = colFrom + std::countr_zero(bits);
    bits &= bits - 1;
    const Cell* cell = &row->CellAt(sx);
    float w = weights[sx];
    ResolvedRecord first;
    float weighted = StartRecord(first, *cell, w);  // the cell's own sample's
    float total = 0.0f;
    for (;;) {
        // The cell's own sample is in; then its rest. A lone sample is its largest.
        if (cell->more < 0) {
            total += weighted;
        } else {
            const PackedSampleRow::Rest& rest = row->RestOf(*cell);
            const SampleFragment* samples = row->Samples();
            for (std::int32_t i = rest.begin; i < rest.end; ++i) {
                if (samples[i].key != first.key) {
                    made.push_back(first);
                    sum = total;
                    GatherKeysFrom(rows, window, {r, colFrom, sx, i - rest.begin + 1, bits}, made,
                                   sum);
                    return true;
                }
                AddToRecord(first, samples[i], w);
            }
            total += w * rest.largest;
        }
        while (bits == 0) {
            if (++r == rows.size()) {
                made.push_back(first);
                sum = total;
                return true;
            }
            row = rows[r].samples;
            weights = rows[r].weights - windowLeft;
            bits = row->Occupied(stretch);
        }
        sx = colFrom + std::countr_zero(bits);
        bits &= bits - 1;
        cell = &row->CellAt(sx);
        w = weights[sx];
        if (cell->key != first.key) {
            made.push_back(first);
            sum = total;
            GatherKeysFrom(rows, window, {r, colFrom, sx, 0, bits}, made, sum);
            return true;
        }
        weighted = AddToRecord(first, *cell, w);
    }
}

// Resolves the band's rows: for every row with pixels to resolve sink.BeginRow(y, columns)
// with the columns that may resolve to records, then
// sink.Pixel(x, made) for each of its pixels left to right, with the pixel's records in the
// order the window first met each key, then sink.EndRow(y).
template <typename Sink>
void ResolveRowsInto(BandResolver::Scratch& scratch, const SampleLayer& samples,
                     const CoverageMask& mask, const ResolveFilter& filter, ResolveRows rows,
                     const ThreadProcessInfo* poll, Sink& sink) {
    const std::int32_t reach = filter.Reach();
    const std::int32_t s = filter.overSampling;
    const std::int32_t k = filter.size;
    const PooledList<std::int32_t>& columns = scratch.columns;
    PooledList<ResolvedRecord>& made = scratch.made;
    // The window's sample rows, each packed once while consecutive output rows share it:
    // row sy sits in slot sy mod k, since a window spans k consecutive rows.
    PooledList<PackedSampleRow>& packed = scratch.packed;
    packed.resize(static_cast<std::size_t>(k));
    for (PackedSampleRow& row : packed)
        row.Forget();
    auto& windowRows = scratch.windowRows;
    scratch.FindMarkRuns(mask);
    for (std::int32_t y = rows.from; y < rows.to; ++y) {
        if (PollAborted(poll, y - rows.from)) return;
        scratch.FindColumns(y - rows.top, reach, mask.width, mask.height);
        if (columns.empty()) continue;
        // In the band's sample rows.
        const std::int32_t windowTop = filter.offset + s * (y - rows.top);
        const std::int32_t rowFrom = std::max(0, windowTop);
        const std::int32_t rowTo = std::min(samples.height, windowTop + k);
        windowRows.clear();
        for (std::int32_t sy = rowFrom; sy < rowTo; ++sy) {
            PackedSampleRow& row = packed[static_cast<std::size_t>(sy % k)];
            if (row.Row() != sy) row.Pack(samples, sy);
            windowRows.push_back(
                {&row, &filter.weights[static_cast<std::size_t>((sy - windowTop) * k)]});
        }
        sink.BeginRow(y, columns);
        for (std::int32_t x : columns) {
            const std::int32_t windowLeft = filter.offset + s * x;
            const std::int32_t colFrom = std::max(0, windowLeft);
            const std::int32_t colTo = std::min(samples.width, windowLeft + k);
            made.clear();
            float sum = 0.0f;
            if (!GatherWindow({windowRows.data(), windowRows.size()}, windowLeft, colFrom, colTo,
                              made, sum))
                continue;
            if (made.size() >= 2) {
                // Keys resolved apart must not together cover more than the samples did.
                float product = 1.0f;
                for (const ResolvedRecord& entry : made)
                    product *= 1.0f - entry.opacity;
                if (product > 0.0f && product < 1.0f && sum < 1.0f) {
                    const float q = std::log(1.0f - sum) / std::log(product);
                    for (ResolvedRecord& entry : made)
                        entry.opacity = 1.0f - std::pow(1.0f - entry.opacity, q);
                }
            }
            sink.Pixel(x, made);
        }
        sink.EndRow(y);
    }
}

// Keeps the resolved records in the pixel layer for the half's composite.
struct PixelLayerSink {
    PixelLayer& pixels;
    std::int32_t brushIndex = 0;
    std::int32_t row = 0;

    void BeginRow(std::int32_t y, const PooledList<std::int32_t>&) { row = y; }
    void Pixel(std::int32_t x, const PooledList<ResolvedRecord>& made) {
        // In the order the window first met each key, as the composite's ties expect.
        for (const ResolvedRecord& entry : made) {
            PixelFragment& record = pixels.PushFront(x, row);
            const std::int32_t next = record.next;
            record = entry.Record(brushIndex);
            record.next = next;
        }
    }
    void EndRow(std::int32_t) {}
};

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// A record's fields as the composite reads them, from a pixel layer's record or straight
// from the resolve, whose records all have the pass's brush index.
inline float RedSum(const PixelFragment& r) {
    return r.redSum;
}
inline float GreenSum(const PixelFragment& r) {
    return r.greenSum;
}
inline float BlueSum(const PixelFragment& r) {
    return r.blueSum;
}
inline float OpacitySum(const PixelFragment& r) {
    return r.opacitySum;
}
inline std::int32_t BrushIndexOf(const PixelFragment& r, std::int32_t) {
    return r.brushIndex;
}
inline float RedSum(const ResolvedRecord& r) {
    return r.sums[0];
}
inline float GreenSum(const ResolvedRecord& r) {
    return r.sums[1];
}
inline float BlueSum(const ResolvedRecord& r) {
    return r.sums[2];
}
inline float OpacitySum(const ResolvedRecord& r) {
    return r.sums[3];
}
inline std::int32_t BrushIndexOf(const ResolvedRecord&, std::int32_t pass) {
    return pass;
}

// Lays one pixel's records over `base`, brush by brush; answers the line coverage. `pass` is
// the brush index of records that do not carry one.
template <typename Record>
float CompositePixel(ColorFloat& base, PooledList<const Record*>& sorted,
                     const std::vector<const BrushSettings*>& brushes, std::int32_t pass) {
    // Insertion sort: few records per pixel, and it needs no allocation.
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const Record* item = sorted[i];
        std::size_t j = i;
        while (j > 0 && (sorted[j - 1]->key > item->key ||
                         (sorted[j - 1]->key == item->key && sorted[j - 1]->depth > item->depth))) {
            sorted[j] = sorted[j - 1];
            --j;
        }
        sorted[j] = item;
    }
    float coverage = 0.0f;
    std::size_t i = 0;
    while (i < sorted.size()) {
        const std::int32_t brushIndex = BrushIndexOf(*sorted[i], pass);
        float transparency = 1.0f;
        float red = 0.0f, green = 0.0f, blue = 0.0f, opacitySum = 0.0f;
        for (; i < sorted.size() && BrushIndexOf(*sorted[i], pass) == brushIndex; ++i) {
            const Record& record = *sorted[i];
            transparency *= 1.0f - record.opacity;
            red += RedSum(record);
            green += GreenSum(record);
            blue += BlueSum(record);
            opacitySum += OpacitySum(record);
        }
        const float groupOpacity = 1.0f - transparency;
        if (opacitySum > 0.0f && opacitySum != 1.0f) {
            red /= opacitySum;
            green /= opacitySum;
            blue /= opacitySum;
        }
        if (brushIndex < 0 || static_cast<std::size_t>(brushIndex) >= brushes.size() ||
            brushes[static_cast<std::size_t>(brushIndex)] == nullptr)
            continue;
        const BrushSettings& brush = *brushes[static_cast<std::size_t>(brushIndex)];
        float opacity = groupOpacity * brush.color.a;
        if (!(opacity > 0.0f)) continue;
        if (std::fabs(opacity - 1.0f) <= 0.001f) opacity = 1.0f;
        BlendPixel(base, {red, green, blue, 1.0f}, opacity, brush.blend);
        base.r = Clamp01(base.r);
        base.g = Clamp01(base.g);
        base.b = Clamp01(base.b);
        base.a = (1.0f - opacity) * Clamp01(base.a) + opacity;
        coverage = (1.0f - opacity) * coverage + opacity;
    }
    return coverage;
}

// One band's composite: lays pixel records over the target row by row, with the main
// raster's pixels beneath them.
class RowCompositor {
public:
    RowCompositor(LineEffectRasterInterface& target, LineEffectRasterInterface& main,
                  const std::vector<const BrushSettings*>& brushes, std::int32_t width,
                  CompositeRows& rows)
        : target(target),
          main(main),
          brushes(brushes),
          element(&target != &main),
          base(rows.base),
          mainCopy(rows.mainCopy),
          own(rows.own),
          sorted(rows.sorted) {
        // Read and written at listed columns only, so what a kept row held does not matter.
        const auto length = static_cast<std::size_t>(std::max(width, 1));
        if (base.size() < length) base.resize(length);
        if (element && mainCopy.size() < length) mainCopy.resize(length);
        if (element && own.size() < length) own.resize(length);
    }

    // Composites row y at `columns`, in order; listOf(x, sorted) appends pixel x's records
    // as its list holds them.
    template <typename ListOf>
    void Lay(std::int32_t y, const PooledList<std::int32_t>& columns, ListOf&& listOf) {
        if (columns.empty()) return;
        Read(y, columns);
        for (std::int32_t x : columns) {
            sorted.clear();
            listOf(x, sorted);
            Composite(x, sorted, 0);
        }
        target.WritePixels(y, base, columns);
    }

    // Row y's pixels beneath the lines at `columns`, and the target's own for an element.
    void Read(std::int32_t y, const PooledList<std::int32_t>& columns) {
        main.ReadPixels(y, base, columns);
        if (element) {
            main.ReadPixels(y, mainCopy, columns);
            target.ReadPixels(y, own, columns);
        }
    }

    // Lays pixel x's records, as its list holds them, over the pixel read at x; `pass` is the
    // brush index of records that do not carry one.
    template <typename Record>
    void Composite(std::int32_t x, PooledList<const Record*>& records, std::int32_t pass) {
        ColorFloat& pixel = base[static_cast<std::size_t>(x)];
        const float coverage = CompositePixel(pixel, records, brushes, pass);
        if (!element) return;
        const ColorFloat& r = own[static_cast<std::size_t>(x)];
        if (coverage == 0.0f) {
            pixel = r;
        } else if (coverage < 1.0f) {
            // The element keeps (1 - coverage) of its own content; the main image
            // beneath the lines is taken out again.
            const ColorFloat& m = mainCopy[static_cast<std::size_t>(x)];
            const float rest = 1.0f - coverage;
            pixel.r += rest * (r.r - m.r);
            pixel.g += rest * (r.g - m.g);
            pixel.b += rest * (r.b - m.b);
            pixel.a = coverage + rest * r.a;
        }
    }

    void Write(std::int32_t y, const PooledList<std::int32_t>& columns) {
        if (!columns.empty()) target.WritePixels(y, base, columns);
    }

private:
    LineEffectRasterInterface& target;
    LineEffectRasterInterface& main;
    const std::vector<const BrushSettings*>& brushes;
    const bool element;
    PooledList<ColorFloat>& base;
    PooledList<ColorFloat>& mainCopy;
    PooledList<ColorFloat>& own;
    PooledList<const PixelFragment*>& sorted;
};

// Lays each resolved pixel straight over the target: its records as a pixel layer's list
// would hold them, the last made first. A row's pixels are read at every column that may
// resolve, and written at those that did.
struct CompositeSink {
    RowCompositor& compositor;
    PooledList<std::int32_t>& columns;  // the row's resolved
    PooledList<const ResolvedRecord*>& sorted;
    std::int32_t brushIndex = 0;

    void BeginRow(std::int32_t y, const PooledList<std::int32_t>& candidates) {
        columns.clear();
        compositor.Read(y, candidates);
    }
    void Pixel(std::int32_t x, const PooledList<ResolvedRecord>& made) {
        columns.push_back(x);
        sorted.clear();
        for (std::size_t i = made.size(); i-- > 0;)
            sorted.push_back(&made[i]);
        compositor.Composite(x, sorted, brushIndex);
    }
    void EndRow(std::int32_t y) { compositor.Write(y, columns); }
};

}  // namespace

void BandResolver::Resolve(PixelLayer& pixels, const SampleLayer& samples, const CoverageMask& mask,
                           const ResolveFilter& filter, std::int32_t brushIndex, ResolveRows rows,
                           const ThreadProcessInfo* poll) {
    PixelLayerSink sink{pixels, brushIndex};
    ResolveRowsInto(*scratch, samples, mask, filter, rows, poll, sink);
}

void BandResolver::ResolveAndComposite(LineEffectRasterInterface& target,
                                       LineEffectRasterInterface& main, const SampleLayer& samples,
                                       const CoverageMask& mask, const ResolveFilter& filter,
                                       const std::vector<const BrushSettings*>& brushes,
                                       std::int32_t brushIndex, ResolveRows rows,
                                       const ThreadProcessInfo* poll) {
    RowCompositor compositor(target, main, brushes, std::min(target.GetWidth(), mask.width),
                             scratch->compositeRows);
    CompositeSink sink{compositor, scratch->resolvedColumns, scratch->compositeRows.sortedMade,
                       brushIndex};
    rows.to = std::min(rows.to, target.GetHeight());
    ResolveRowsInto(*scratch, samples, mask, filter, rows, poll, sink);
}

void CompositeHalf(LineEffectRasterInterface& target, LineEffectRasterInterface& main,
                   const PixelLayer& pixels, const std::vector<const BrushSettings*>& brushes,
                   std::int32_t from, std::int32_t to, const ThreadProcessInfo* poll) {
    const std::int32_t width = std::min(target.GetWidth(), pixels.width);
    to = std::min({to, target.GetHeight(), pixels.height});
    CompositeRows compositeRows;
    RowCompositor compositor(target, main, brushes, width, compositeRows);
    PooledList<std::int32_t> columns;
    columns.reserve(static_cast<std::size_t>(std::max(width, 1)));
    for (std::int32_t y = std::max(from, 0); y < to; ++y) {
        if (PollAborted(poll, y - from)) return;
        columns.clear();
        for (std::int32_t b = 0; b < pixels.BlocksPerRow(); ++b) {
            const std::int32_t* heads = pixels.BlockHeads(b, y);
            if (heads == nullptr) continue;
            const std::int32_t first = b * PixelLayer::BlockWidth;
            const std::int32_t last = std::min(width, first + PixelLayer::BlockWidth);
            for (std::int32_t x = first; x < last; ++x)
                if (heads[x - first] >= 0) columns.push_back(x);
        }
        const ChunkArray<PixelFragment>& records = pixels.RowRecords(y);
        compositor.Lay(y, columns, [&](std::int32_t x, PooledList<const PixelFragment*>& sorted) {
            for (std::int32_t i = pixels.Head(x, y); i >= 0;) {
                const PixelFragment& record = records[static_cast<std::size_t>(i)];
                sorted.push_back(&record);
                i = record.next;
            }
        });
    }
}

}  // namespace Lnt4Lib
