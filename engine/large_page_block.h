#pragma once
// Big blocks that workers fill page by page: a fault per 4 KiB page of fresh memory costs
// more than the filling, so such blocks are aligned to a large page and offered to the
// system as one before their first touch. The engine has no word for that itself; the
// plug-in installs the host's advice once, and without it blocks stay on small pages.

#include <cstddef>

namespace Lnt4Lib {

// Asks the system for large pages over [p, p + bytes); only a hint.
using LargePageAdvice = void (*)(void* p, std::size_t bytes);

constexpr std::size_t LargePageBytes = std::size_t{2} << 20;

// The advice for blocks made from now on; null (the default) leaves them as they come.
void SetLargePageAdvice(LargePageAdvice advice);
LargePageAdvice GetLargePageAdvice();

// A block of at least `bytes` (rounded up to whole large pages), aligned to a large page
// and advised. Free it with FreeLargePageBlock (it comes from std::aligned_alloc, so
// std::free also frees it). Throws std::bad_alloc when the system has
// none.
void* AllocateLargePageBlock(std::size_t bytes);
void FreeLargePageBlock(void* p);

}  // namespace Lnt4Lib
