#include "engine/noise_table.h"

#include "engine/random16.h"

namespace Lnt4Lib {

NoiseTable::NoiseTable() {
    Random16 random;
    for (std::int32_t& entry : entries)
        entry = static_cast<std::int32_t>(random.Next());
}

int GetNoiseTableSize() {
    return NoiseTableSize;
}

const NoiseTable& GetNoiseTable() {
    // A function-local static is built exactly once, and threads that arrive during the
    // build block until it is done.
    static const NoiseTable table;
    return table;
}

}  // namespace Lnt4Lib
