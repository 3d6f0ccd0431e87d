#pragma once
// Float to int conversions that are defined for every float. A plain static_cast is
// undefined beyond the int's range and for NaN, and values from files and user settings
// reach the engine's sizes and bounds unchecked by the host.

#include <cstdint>

namespace Lnt4Lib {

// Far beyond any pixel, sample or cell count the engine works with.
inline constexpr std::int32_t TruncLimit = 1000000000;

// Truncation toward zero, as static_cast<int32_t> does, with values beyond +-limit held at
// the limit and NaN taken as -limit.
constexpr std::int32_t ClampedTrunc(float v, std::int32_t limit = TruncLimit) {
    const float f = static_cast<float>(limit);
    if (!(v > -f)) return -limit;
    if (v >= f) return limit;
    return static_cast<std::int32_t>(v);
}

}  // namespace Lnt4Lib
