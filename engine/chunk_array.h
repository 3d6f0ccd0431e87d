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
#include <vector>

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
    ChunkArray(const ChunkArray& other) : count(other.count) {
        blocks.reserve(other.blocks.size());
        for (std::size_t b = 0; b < other.blocks.size(); ++b) {
            const std::size_t size = BlockSize(b);
            auto block = std::make_unique_for_overwrite<T[]>(size);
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
        blocks.push_back(std::make_unique_for_overwrite<T[]>(BlockSize(blocks.size())));
    }

    std::vector<std::unique_ptr<T[]>> blocks;
    std::size_t count = 0;  // items held
};

}  // namespace Lnt4Lib
