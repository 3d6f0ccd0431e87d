#pragma once
// The 16-bit linear congruential generator shared by the engine and the plug-in frame, so
// noise patterns are the same in every render. Header-only and host-free on purpose: the
// frame includes it without the engine linking any frame code, and the engine's noise
// loops inline it.

#include <cstdint>

namespace Lnt4Lib {

class Random16 {
public:
    constexpr Random16() = default;
    constexpr explicit Random16(std::uint32_t initialSeed) : seed(initialSeed) {}

    // new seed = (seed * 2061 + 7) mod 65536; the product may wrap in 32 bits, which
    // leaves the low 16 bits intact.
    constexpr std::uint32_t Next() {
        seed = (seed * 2061u + 7u) & 0xFFFFu;
        return seed;
    }

    // In [0, 1), never 1.
    constexpr float NextFloat() { return static_cast<float>(Next()) * (1.0f / 65536.0f); }

    // Advances n times; nothing for n <= 0. The generator has full period 65536 once the
    // seed is reduced by the first step, so longer skips wrap around.
    constexpr void Skip(long long n) {
        if (n <= 0) return;
        Next();
        for (long long left = (n - 1) % Period; left > 0; --left)
            Next();
    }

    // Stored unchanged; the next step reduces it.
    constexpr void SetSeed(std::uint32_t value) { seed = value; }

    bool operator==(const Random16&) const = default;

    static constexpr long long Period = 65536;

private:
    std::uint32_t seed = 0;
};

}  // namespace Lnt4Lib
