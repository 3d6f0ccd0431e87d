/*
 * Checks that the colour and alpha lookup tables give the same byte as ChannelByteByFormula. The
 * first test walks the float bit patterns from zero up to ChannelByteTable::OneBits in runs of the
 * table's run size. The second test feeds both channels NaNs of either sign, signed zeros, a
 * denormal, negatives, infinities, values past 1, and both sides of one chosen point.
 */
#include "lintra-host/channel_bytes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using lintrahost::ChannelByteByFormula;
using lintrahost::ChannelByteTable;

// Pairs each table with the colour flag the formula needs in order to give the same channel. The
// table is held by reference, so the struct makes no copy of it.
struct Channel {
    const char* name;
    bool colour;
    const ChannelByteTable& table;
};

const Channel Channels[] = {{"colour", true, lintrahost::ColourByteTable()},
                            {"alpha", false, lintrahost::AlphaByteTable()}};

// For non-negative floats, a larger bit pattern means a larger value, so stepping the bits walks
// the floats in order.
float FromBits(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}

// Every float in 0..1 falls in a run of the table. The formula never falls as its input
// grows, so a run whose two ends agree holds one byte; in a run whose ends differ the
// formula's own step is found by bisection, and the table must agree on both sides of it.
TEST(ChannelByteTable, AgreesWithTheFormulaInEveryRunOfFloats) {
    // For example, a RunBits of 12 would make each run 4096 consecutive bit patterns.
    constexpr std::uint32_t RunLength = 1u << ChannelByteTable::RunBits;
    for (const Channel& c : Channels) {
        SCOPED_TRACE(c.name);
        int mismatches = 0;
        // The count stops each channel after five mismatches, so a broken table cannot flood the
        // output.
        for (std::uint32_t first = 0; first < ChannelByteTable::OneBits && mismatches < 5;
             first += RunLength) {
            const std::uint32_t last = first + RunLength - 1;
            const std::uint8_t low = ChannelByteByFormula(FromBits(first), c.colour);
            const std::uint8_t high = ChannelByteByFormula(FromBits(last), c.colour);
            std::uint32_t step = last + 1;  // first bits with the higher byte
            if (low != high) {
                // The formula never falls, so the byte may rise by at most one inside a run. A
                // bigger jump would put two steps in one run, and only one of them would be
                // checked.
                ASSERT_EQ(high, low + 1) << "a run of floats spans two steps at " << first;
                std::uint32_t lo = first, hi = last;
                // At every pass the formula gives high at hi, so the loop ends on the smallest
                // such bits. For a run 0..7 whose step is at 5: mid 3 is low so lo is 4, mid 5 is
                // high so hi is 5, and mid 4 is low so lo is 5.
                while (lo < hi) {
                    const std::uint32_t mid = lo + (hi - lo) / 2;
                    if (ChannelByteByFormula(FromBits(mid), c.colour) == high)
                        hi = mid;
                    else
                        lo = mid + 1;
                }
                step = lo;
            }
            // Probes the two ends of the run and both sides of the step, where a table can go
            // wrong.
            for (std::uint32_t bits : {first, last, step - 1, step}) {
                if (bits < first || bits > last) continue;
                const float v = FromBits(bits);
                if (c.table(v) != ChannelByteByFormula(v, c.colour)) {
                    ++mismatches;
                    ADD_FAILURE() << "float bits " << bits;
                }
            }
        }
    }
}

// These are the inputs outside the walked range, plus the neighbours of one point where the table
// must switch exactly as the formula does.
TEST(ChannelByteTable, ValuesOutsideZeroToOneReadAsTheFormulaSays) {
    constexpr float Inf = std::numeric_limits<float>::infinity();
    const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                            -std::numeric_limits<float>::quiet_NaN(),
                            -0.0f,
                            0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            -1.0f,
                            -Inf,
                            1.0f,
                            std::nextafter(1.0f, 2.0f),
                            7.5f,
                            Inf,
                            0.0031308f,
                            std::nextafter(0.0031308f, 1.0f)};
    for (const Channel& c : Channels) {
        for (float v : values) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(v));
            EXPECT_EQ(c.table(v), ChannelByteByFormula(v, c.colour));
        }
    }
}

}  // namespace
