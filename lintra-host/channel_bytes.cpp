#include "lintra-host/channel_bytes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace lintrahost {
namespace {

std::uint8_t FormulaAtBits(std::uint32_t bits, bool colour) {
    return ChannelByteByFormula(std::bit_cast<float>(bits), colour);
}

// The first positive float bits up to 1.0f whose byte is at least `byte`.
std::uint32_t FirstBitsWithByte(int byte, bool colour) {
    std::uint32_t lo = 1;  // the smallest positive float
    std::uint32_t hi = ChannelByteTable::OneBits;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (FormulaAtBits(mid, colour) >= byte)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

}  // namespace

std::uint8_t ChannelByteByFormula(float linear, bool colour) {
    float v = std::isnan(linear) ? 0.0f : std::clamp(linear, 0.0f, 1.0f);
    if (colour) v = v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

// Built from the 255 floats where the byte steps up, found by bisection: the byte of any
// float is the number of steps at or below it, as the formula's byte never falls, so the
// runs need no call of the formula of their own.
ChannelByteTable::ChannelByteTable(bool colour) : runs((OneBits >> RunBits) + 1) {
    constexpr std::uint32_t NoStep = 0xFFFFFFFFu;
    constexpr std::uint32_t RunMask = (1u << RunBits) - 1;
    std::uint32_t firsts[256] = {};
    for (int byte = 1; byte <= 255; ++byte)
        firsts[byte] = FirstBitsWithByte(byte, colour);
    int byte = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const auto start = static_cast<std::uint32_t>(r) << RunBits;
        while (byte < 255 && firsts[byte + 1] <= start)
            ++byte;
        runs[r] = {NoStep, static_cast<std::uint8_t>(byte)};
    }
    for (byte = 1; byte <= 255; ++byte) {
        const std::uint32_t first = firsts[byte];
        if ((first & RunMask) == 0) continue;  // the run's own byte has it
        Run& run = runs[first >> RunBits];
        if (run.step != NoStep) throw std::logic_error("two byte steps in one run of floats");
        run.step = first;
    }
}

const ChannelByteTable& ColourByteTable() {
    static const ChannelByteTable table(true);
    return table;
}

const ChannelByteTable& AlphaByteTable() {
    static const ChannelByteTable table(false);
    return table;
}

}  // namespace lintrahost
