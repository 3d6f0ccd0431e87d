#pragma once
// A growable array built from chunks of exactly 256 items. Items never move once placed,
// so references into it stay valid while the owning thread appends more; workers fill
// these while others hold references to earlier items.

#include <array>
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

    ChunkArray() = default;
    // Allocates every chunk the expected capacity needs at once.
    explicit ChunkArray(std::size_t capacity) {
        const std::size_t chunkCount = (capacity + ChunkMask) / ChunkSize;
        chunks.reserve(chunkCount);
        for (std::size_t i = 0; i < chunkCount; ++i)
            chunks.push_back(MakeChunk());
    }
    ChunkArray(ChunkArray&&) noexcept = default;
    ChunkArray& operator=(ChunkArray&&) noexcept = default;
    ChunkArray(const ChunkArray& other)
        : count(other.count), chunkIndex(other.chunkIndex), slot(other.slot) {
        chunks.reserve(other.chunks.size());
        for (const auto& chunk : other.chunks)
            chunks.push_back(std::make_unique<Chunk>(*chunk));
    }
    ChunkArray& operator=(const ChunkArray& other) {
        if (this != &other) *this = ChunkArray(other);
        return *this;
    }

    // A new item at the end; its contents are whatever the slot held before (default
    // initialised or left over from before a Clear), so the caller fills it.
    T& Append() {
        if (chunkIndex == chunks.size()) chunks.push_back(MakeChunk());
        T& item = (*chunks[chunkIndex])[slot];
        ++count;
        if (++slot == ChunkSize) {
            slot = 0;
            ++chunkIndex;
        }
        return item;
    }
    T& Append(const T& value) { return Append() = value; }

    T& operator[](std::size_t i) {
        assert(i < count);
        return (*chunks[i >> ChunkShift])[i & ChunkMask];
    }
    const T& operator[](std::size_t i) const {
        assert(i < count);
        return (*chunks[i >> ChunkShift])[i & ChunkMask];
    }

    // Keeps every chunk for reuse.
    void Clear() {
        count = 0;
        chunkIndex = 0;
        slot = 0;
    }

    std::size_t Size() const { return count; }
    bool Empty() const { return count == 0; }
    std::size_t ChunkCount() const { return chunks.size(); }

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
    using Chunk = std::array<T, ChunkSize>;
    static std::unique_ptr<Chunk> MakeChunk() { return std::make_unique_for_overwrite<Chunk>(); }

    std::vector<std::unique_ptr<Chunk>> chunks;
    std::size_t count = 0;       // items held; always chunkIndex * 256 + slot
    std::size_t chunkIndex = 0;  // the chunk that receives the next item
    std::size_t slot = 0;        // next free position in that chunk, 0 to 255
};

}  // namespace Lnt4Lib
