#pragma once
// A large-page source that records the blocks the engine takes from it while it lives (from
// the free store, aligned to a large page), and puts the previous source back.

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "engine/large_page_block.h"

namespace Lnt4Lib {

class LargePageSourceRecorder {
public:
    LargePageSourceRecorder() : previous(GetLargePageSource()) {
        calls.clear();
        SetLargePageSource(&source);
    }
    ~LargePageSourceRecorder() { SetLargePageSource(previous); }
    LargePageSourceRecorder(const LargePageSourceRecorder&) = delete;
    LargePageSourceRecorder& operator=(const LargePageSourceRecorder&) = delete;

    struct Call {
        void* p;
        std::size_t bytes;
    };
    // The blocks allocated, in order.
    static inline std::vector<Call> calls;

private:
    static void* Allocate(std::size_t bytes) {
        void* p = std::aligned_alloc(LargePageBytes, bytes);
        calls.push_back({p, bytes});
        return p;
    }
    static void Release(void* p, std::size_t /*bytes*/) { std::free(p); }
    static constexpr LargePageSource source{&Allocate, &Release};
    const LargePageSource* previous;
};

}  // namespace Lnt4Lib
