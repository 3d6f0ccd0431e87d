#include "engine/slab_arena.h"

#include <algorithm>
#include <new>

namespace Lnt4Lib {
namespace {

std::size_t RoundUp(std::size_t bytes, std::size_t step) {
    return (bytes + step - 1) / step * step;
}

}  // namespace

void SlabArena::FreeSlab::operator()(std::byte* p) const {
    FreePooledBlock(p, bytes);
}

static_assert(LargePagePool::BlockAlignment % SlabArena::PieceAlignment == 0);

void* SlabArena::Take(std::size_t bytes) {
    bytes = RoundUp(std::max<std::size_t>(bytes, 1), PieceAlignment);
    const std::lock_guard<std::mutex> lock(mutex);
    if (slabs.empty() || slabs.back().size - used < bytes) {
        // Small slabs keep a small layer small; past them every slab is one large page,
        // aligned to it so the system can back it with a single page: a fault per 4 KiB
        // costs far more than clearing a large page once. The small ones are cut from the
        // shared pool's large pages, and so are reused by the next frame's layers.
        const std::size_t next = slabs.empty() ? FirstSlabBytes : slabs.back().size * 2;
        std::size_t size =
            next < LargeSlabBytes && smallUsed + next <= smallBytes ? next : LargeSlabBytes;
        size = std::max(size,
                        RoundUp(bytes, size >= LargeSlabBytes ? LargeSlabBytes : PieceAlignment));
        slabs.reserve(slabs.size() + 1);
        void* p = AllocatePooledBlock(size);
        slabs.push_back(
            {std::unique_ptr<std::byte, FreeSlab>(static_cast<std::byte*>(p), FreeSlab{size}),
             size});
        if (size < LargeSlabBytes) smallUsed += size;
        used = 0;
    }
    std::byte* piece = slabs.back().bytes.get() + used;
    used += bytes;
    return piece;
}

std::int64_t SlabArena::ByteCount() const {
    const std::lock_guard<std::mutex> lock(mutex);
    std::int64_t bytes = 0;
    for (const Slab& slab : slabs)
        bytes += static_cast<std::int64_t>(slab.size);
    return bytes;
}

}  // namespace Lnt4Lib
