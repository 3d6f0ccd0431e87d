#pragma once
// Records the blocks the engine asks large pages for while it lives, and puts the previous
// advice back.

#include <cstddef>
#include <vector>

#include "engine/large_page_block.h"

namespace Lnt4Lib {

class LargePageAdviceRecorder {
public:
    LargePageAdviceRecorder() : previous(GetLargePageAdvice()) {
        calls.clear();
        SetLargePageAdvice(&Record);
    }
    ~LargePageAdviceRecorder() { SetLargePageAdvice(previous); }
    LargePageAdviceRecorder(const LargePageAdviceRecorder&) = delete;
    LargePageAdviceRecorder& operator=(const LargePageAdviceRecorder&) = delete;

    struct Call {
        void* p;
        std::size_t bytes;
    };
    static inline std::vector<Call> calls;

private:
    static void Record(void* p, std::size_t bytes) { calls.push_back({p, bytes}); }
    LargePageAdvice previous;
};

}  // namespace Lnt4Lib
