#pragma once
// A growable array built from chunks of 256 items, the first of them from smaller blocks
// (see below). Items never move once placed, so references into it stay valid while the
// owning thread appends more; workers fill these while others hold references to earlier
// items.

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "engine/large_page_pool.h"
#include "engine/slab_arena.h"

namespace Lnt4Lib {

template <typename T>
class ChunkArray {
public:
    static constexpr std::size_t ChunkShift = 8;
    static constexpr std::size_t ChunkSize = std::size_t{1} << ChunkShift;  // 256
    static constexpr std::size_t ChunkMask = ChunkSize - 1;
    // The first chunk is itself built from blocks of 8, 8, 16, 32, 64 and 128 items, so a
    // list of a few items (one object and kind of many small objects) holds a few hundred
    // bytes instead of a whole chunk.
    static constexpr std::size_t FirstBlockSize = 8;
    static constexpr std::size_t FirstChunkBlocks = 6;
    static_assert((FirstBlockSize << (FirstChunkBlocks - 1)) == ChunkSize);

    ChunkArray() = default;
    // Allocates every block the expected capacity needs at once.
    explicit ChunkArray(std::size_t capacity) {
        while (Capacity() < capacity)
            AddBlock();
    }
    ChunkArray(ChunkArray&&) noexcept = default;
    ChunkArray& operator=(ChunkArray&&) noexcept = default;
    // A copy owns its blocks, wherever the original's came from.
    ChunkArray(const ChunkArray& other) : count(other.count) {
        blocks.reserve(other.blocks.size());
        for (std::size_t b = 0; b < other.blocks.size(); ++b) {
            const std::size_t size = BlockSize(b);
            Block block = NewBlock(size);
            std::copy_n(other.blocks[b].get(), size, block.get());
            blocks.push_back(std::move(block));
        }
    }
    ChunkArray& operator=(const ChunkArray& other) {
        if (this != &other) *this = ChunkArray(other);
        return *this;
    }

    // A new item at the end; its contents are whatever the slot held before (default
    // initialised or left over from before a Clear), so the caller fills it.
    T& Append() {
        const std::size_t b = BlockOf(count);
        if (b == blocks.size()) AddBlock();
        T& item = blocks[b][count - BlockStart(b)];
        ++count;
        return item;
    }
    T& Append(const T& value) { return Append() = value; }

    T& operator[](std::size_t i) {
        assert(i < count);
        const std::size_t b = BlockOf(i);
        return blocks[b][i - BlockStart(b)];
    }
    const T& operator[](std::size_t i) const {
        assert(i < count);
        const std::size_t b = BlockOf(i);
        return blocks[b][i - BlockStart(b)];
    }

    // Keeps every block for reuse.
    void Clear() { count = 0; }

    // Calls f on every item from index `first` on, in order, a block at a time: a loop over
    // many items then finds each one's block once per block rather than once per item.
    template <typename F>
    void ForEachFrom(std::size_t first, F&& f) {
        while (first < count) {
            const std::size_t b = BlockOf(first);
            const std::size_t end = std::min(count, BlockStart(b + 1));
            T* block = blocks[b].get();
            const std::size_t start = BlockStart(b);
            for (std::size_t i = first; i < end; ++i)
                f(block[i - start]);
            first = end;
        }
    }

    // Cuts the blocks made from now on out of `arena`, which must outlive them, instead of
    // taking each from the free store; for arrays that several workers grow at once. Their
    // items start out unset, as items reused after a Clear do.
    void TakeBlocksFrom(SlabArena* source) {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                      "items in slabs are never constructed nor destroyed");
        arena = source;
    }

    std::size_t Size() const { return count; }
    bool Empty() const { return count == 0; }
    // Items the allocated blocks hold.
    std::size_t Capacity() const { return blocks.empty() ? 0 : BlockStart(blocks.size()); }
    // 256-item chunks begun, the first counted once any of its blocks is allocated.
    std::size_t ChunkCount() const { return (Capacity() + ChunkMask) >> ChunkShift; }

    template <typename Owner, typename Item>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Item*;
        using reference = Item&;

        Iterator() = default;
        Iterator(Owner* array, std::size_t position) : owner(array), index(position) {}
        reference operator*() const { return (*owner)[index]; }
        pointer operator->() const { return &(*owner)[index]; }
        Iterator& operator++() {
            ++index;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++index;
            return before;
        }
        bool operator==(const Iterator& other) const { return index == other.index; }

    private:
        Owner* owner = nullptr;
        std::size_t index = 0;
    };
    using iterator = Iterator<ChunkArray, T>;
    using const_iterator = Iterator<const ChunkArray, const T>;

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, count}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count}; }

private:
    // Block b holds the items [BlockStart(b), BlockStart(b) + BlockSize(b)).
    static constexpr std::size_t BlockOf(std::size_t i) {
        if (i >= ChunkSize) return FirstChunkBlocks - 1 + (i >> ChunkShift);
        return static_cast<std::size_t>(std::bit_width(i | (FirstBlockSize - 1)) -
                                        std::bit_width(FirstBlockSize - 1));
    }
    static constexpr std::size_t BlockStart(std::size_t b) {
        if (b >= FirstChunkBlocks) return (b - (FirstChunkBlocks - 1)) << ChunkShift;
        return b == 0 ? 0 : FirstBlockSize << (b - 1);
    }
    static constexpr std::size_t BlockSize(std::size_t b) {
        return b >= FirstChunkBlocks ? ChunkSize : b == 0 ? FirstBlockSize : BlockStart(b);
    }
    void AddBlock() {
        const std::size_t size = BlockSize(blocks.size());
        if (arena == nullptr) {
            blocks.push_back(NewBlock(size));
            return;
        }
        // The slab's storage came from the C allocator, which creates the plain items in it
        // as they are first written.
        void* storage = arena->Take(size * sizeof(T));
        blocks.emplace_back(std::launder(static_cast<T*>(storage)), BlockDeleter{Source::Arena});
    }

    enum class Source { FreeStore, Pool, Arena };
    // Frees a block the array allocated itself; the arena frees its own.
    struct BlockDeleter {
        Source source = Source::FreeStore;
        std::size_t bytes = 0;  // of a block from the pool
        void operator()(T* p) const {
            if (source == Source::FreeStore)
                std::default_delete<T[]>()(p);
            else if (source == Source::Pool)
                FreePooledBlock(p, bytes);
        }
    };
    using Block = std::unique_ptr<T[], BlockDeleter>;

    // Plain items go on the shared pool's large pages, as those cut from slabs do, so the
    // lists workers grow fault in few pages whatever the host's heap; others are made on
    // the free store.
    static Block NewBlock(std::size_t size) {
        if constexpr (std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T> &&
                      alignof(T) <= alignof(std::max_align_t)) {
            const std::size_t bytes = size * sizeof(T);
            void* storage = AllocatePooledBlock(bytes);
            return Block(std::launder(static_cast<T*>(storage)), BlockDeleter{Source::Pool, bytes});
        } else {
            return Block(std::make_unique_for_overwrite<T[]>(size).release());
        }
    }

    std::vector<Block> blocks;
    SlabArena* arena = nullptr;  // where new blocks come from; null for the free store
    std::size_t count = 0;       // items held
};

}  // namespace Lnt4Lib
