#pragma once
// Big blocks that workers fill page by page: a fault per 4 KiB page of fresh memory costs
// more than the filling, so such blocks come on large pages where the system gives them.
// The engine has no word for that itself: the plug-in installs the system's own source of
// such memory once, and without it blocks come from the free store, aligned to a large page.

#include <cstddef>

namespace Lnt4Lib {

constexpr std::size_t LargePageBytes = std::size_t{2} << 20;

// Where large-page blocks come from. allocate answers a block of `bytes` (whole large
// pages), aligned to a large page, or null when it has none (the block then comes from the
// free store); release gives back a block of allocate's with the same `bytes`. Both may be
// called from any thread.
struct LargePageSource {
    void* (*allocate)(std::size_t bytes);
    void (*release)(void* p, std::size_t bytes);
};

// The source for blocks made from now on; null (the default) takes them from the free store.
// The source must outlive every block it gave: each goes back to the one it came from.
void SetLargePageSource(const LargePageSource* source);
const LargePageSource* GetLargePageSource();

// A block of at least `bytes` (rounded up to whole large pages). Free it with
// FreeLargePageBlock and the same `bytes`. Throws std::bad_alloc when the system has none.
void* AllocateLargePageBlock(std::size_t bytes);
void FreeLargePageBlock(void* p, std::size_t bytes) noexcept;

}  // namespace Lnt4Lib
