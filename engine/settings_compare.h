#pragma once
// The float comparison of the engine's settings records, which decides whether cached
// results are reused.

namespace Lnt4Lib {

// Equal when neither is less than the other: a NaN never makes two records differ.
constexpr bool SettingsFloatEqual(float a, float b) {
    return !(a < b) && !(b < a);
}

}  // namespace Lnt4Lib
