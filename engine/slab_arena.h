#pragma once
// Storage for the chunk arrays a pass fills from several workers at once: pieces are cut
// from slabs, a few small ones of doubling size and then one large page each, kept until
// the arena goes, so a layer that grows through a draw asks the system for memory a large
// page at a time rather than a chunk (and a 4 KiB fault) at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/large_page_pool.h"

namespace Lnt4Lib {

class SlabArena {
public:
    static constexpr std::size_t PieceAlignment = 64;  // a cache line: workers never share one
    static constexpr std::size_t FirstSlabBytes = std::size_t{64} << 10;
    static constexpr std::size_t LargeSlabBytes = LargePageBytes;

    // Small slabs double from FirstSlabBytes while together they stay within smallBytes;
    // an arena that stays smaller than that never clears a large page it would not fill.
    explicit SlabArena(std::size_t smallBytes = 3 * FirstSlabBytes) : smallBytes(smallBytes) {}
    SlabArena(const SlabArena&) = delete;
    SlabArena& operator=(const SlabArena&) = delete;

    // `bytes` of fresh storage aligned to PieceAlignment, valid while the arena lives; any
    // thread may call it. A piece larger than a large page gets a slab of its own. Throws
    // std::bad_alloc when the system has none.
    void* Take(std::size_t bytes);

    // Bytes of the slabs held.
    std::int64_t ByteCount() const;

private:
    struct FreeSlab {
        std::size_t bytes = 0;  // as asked for
        void operator()(std::byte* p) const;
    };
    struct Slab {
        std::unique_ptr<std::byte, FreeSlab> bytes;
        std::size_t size = 0;
    };

    mutable std::mutex mutex;
    std::vector<Slab> slabs;  // guarded by mutex, as is used
    std::size_t used = 0;     // bytes given out of the last slab
    std::size_t smallBytes;   // of small slabs before the large ones
    std::size_t smallUsed = 0;
};

}  // namespace Lnt4Lib
