#include "engine/large_page_block.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>

namespace Lnt4Lib {
namespace {

std::atomic<const LargePageSource*> largePageSource{nullptr};

// The source each of its blocks goes back to: the installed one may change while blocks are
// out (a test, a module reloading). Blocks are a large page or more, so they are few.
// The mutex is constant-initialised and the list a bare pointer, so a list in a static
// object may still free its block after other statics are gone. The list exists only while
// sourced blocks are out: when the module unloads with every block back, nothing of it is
// left behind in memory no one can reach.
using SourceMap = std::unordered_map<void*, const LargePageSource*>;
std::mutex sourceBlocksMutex;
SourceMap* sourceBlocks = nullptr;

std::size_t RoundedToPages(std::size_t bytes) {
    if (bytes > std::size_t(-1) - LargePageBytes) throw std::bad_alloc();
    const std::size_t rounded = (bytes + LargePageBytes - 1) / LargePageBytes * LargePageBytes;
    return rounded == 0 ? LargePageBytes : rounded;
}

}  // namespace

void SetLargePageSource(const LargePageSource* source) {
    largePageSource.store(source, std::memory_order_release);
}

const LargePageSource* GetLargePageSource() {
    return largePageSource.load(std::memory_order_acquire);
}

void* AllocateLargePageBlock(std::size_t bytes) {
    const std::size_t rounded = RoundedToPages(bytes);
    if (const LargePageSource* source = GetLargePageSource()) {
        if (void* p = source->allocate(rounded)) {
            try {
                const std::lock_guard<std::mutex> lock(sourceBlocksMutex);
                if (sourceBlocks == nullptr) sourceBlocks = new SourceMap;
                sourceBlocks->emplace(p, source);
            } catch (...) {
                source->release(p, rounded);
                throw;
            }
            return p;
        }
    }
    void* p = std::aligned_alloc(LargePageBytes, rounded);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void FreeLargePageBlock(void* p, std::size_t bytes) noexcept {
    if (p == nullptr) return;
    const LargePageSource* source = nullptr;
    {
        const std::lock_guard<std::mutex> lock(sourceBlocksMutex);
        if (sourceBlocks != nullptr) {
            if (const auto found = sourceBlocks->find(p); found != sourceBlocks->end()) {
                source = found->second;
                sourceBlocks->erase(found);
            }
            if (sourceBlocks->empty()) {
                delete sourceBlocks;
                sourceBlocks = nullptr;
            }
        }
    }
    if (source)
        source->release(p, RoundedToPages(bytes));
    else
        std::free(p);
}

}  // namespace Lnt4Lib
