#include "engine/noise_table.h"

namespace Lnt4Lib {

namespace {

// Built at compile time (65536 steps, within the compilers' constant-evaluation limits), so
// no frame pays for it and no thread waits on a first-use guard.
constexpr NoiseTable sharedTable;

}  // namespace

int GetNoiseTableSize() {
    return NoiseTableSize;
}

const NoiseTable& GetNoiseTable() {
    return sharedTable;
}

}  // namespace Lnt4Lib
