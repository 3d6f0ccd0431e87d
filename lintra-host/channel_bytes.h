#pragma once
// The 8-bit value of a float channel in a written picture: clamped to 0..1 (NaN as 0), the
// colour channels sRGB-encoded, alpha kept linear, then rounded to 0..255.

#include <bit>
#include <cstdint>
#include <vector>

namespace lintrahost {

// The definition, one powf and lroundf per call.
std::uint8_t ChannelByteByFormula(float linear, bool colour);

// The same bytes as ChannelByteByFormula for every float, from a table: one look-up and one
// comparison per channel. The formula's byte never falls as its input grows, so each run of
// floats (in bit order) shares one byte but for at most one step up, found at build time.
class ChannelByteTable {
public:
    explicit ChannelByteTable(bool colour);

    std::uint8_t operator()(float linear) const {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(linear);
        // Negative numbers, -0 and negative NaNs have the sign bit and read as 0; of the
        // floats from 1 up, only the NaNs above infinity do.
        if (bits & 0x80000000u) return 0;
        if (bits >= OneBits) return bits > 0x7F800000u ? 0 : 255;
        const Run& run = runs[bits >> RunBits];
        return static_cast<std::uint8_t>(run.byte + (bits >= run.step ? 1 : 0));
    }

    // Floats per run, as a power of two: a step of one byte spans more than a run anywhere
    // in 0..1, so no run holds two steps.
    static constexpr int RunBits = 16;
    static constexpr std::uint32_t OneBits = 0x3F800000u;  // 1.0f

private:
    struct Run {
        std::uint32_t step = 0;  // bits of the first float of the run with byte + 1
        std::uint8_t byte = 0;   // the byte of the run's first float
    };
    std::vector<Run> runs;  // by float bits >> RunBits, for floats in [0, 1)
};

// The tables for colour and alpha, built on first use.
const ChannelByteTable& ColourByteTable();
const ChannelByteTable& AlphaByteTable();

}  // namespace lintrahost
