#pragma once
// The process-wide table of 16-bit generator values that seeds the engine's positional
// noise and the brush tips. Computed by the compiler: a frame's first stroke finds it ready.

#include <array>
#include <cstdint>

#include "engine/random16.h"

namespace Lnt4Lib {

constexpr int NoiseTableSize = 65536;

class NoiseTable {
public:
    // Entry i is the generator's (i + 1)-th value from the state 0.
    constexpr NoiseTable() {
        Random16 random;
        for (std::int32_t& entry : entries)
            entry = static_cast<std::int32_t>(random.Next());
    }

    // Keys wrap to their non-negative residue, so key -1 reads entry 65535.
    std::int32_t operator[](std::int32_t key) const {
        return entries[static_cast<std::uint32_t>(key) & 0xFFFFu];
    }

private:
    std::array<std::int32_t, NoiseTableSize> entries{};
};

int GetNoiseTableSize();

// The shared table, constant from the start of the process.
const NoiseTable& GetNoiseTable();

}  // namespace Lnt4Lib
