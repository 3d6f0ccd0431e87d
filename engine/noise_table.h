#pragma once
// The process-wide table of 16-bit generator values that seeds the engine's positional
// noise and the brush tips. Built once on first use, read-only afterwards.

#include <array>
#include <cstdint>

namespace Lnt4Lib {

constexpr int NoiseTableSize = 65536;

class NoiseTable {
public:
    // Entry i is the generator's (i + 1)-th value from the state 0.
    NoiseTable();

    // Keys wrap to their non-negative residue, so key -1 reads entry 65535.
    std::int32_t operator[](std::int32_t key) const {
        return entries[static_cast<std::uint32_t>(key) & 0xFFFFu];
    }

private:
    std::array<std::int32_t, NoiseTableSize> entries;
};

int GetNoiseTableSize();

// The shared table; the first caller builds it while concurrent callers wait for it.
const NoiseTable& GetNoiseTable();

}  // namespace Lnt4Lib
