#include "line/line_effect_progress.h"

#include <array>

namespace {

// Where each pass starts, in pass order, then the end. Detection is the long pass on large
// meshes and drawing on large pictures; connection is short unless many ends meet.
constexpr std::array<float, 4> PassStart = {0.0f, 0.5f, 0.7f, 1.0f};

}  // namespace

float OverallLineProgress(LinePass pass, float passProgress) {
    const auto index = static_cast<std::size_t>(pass);
    // Written so that NaN takes the first branch.
    const float done = !(passProgress > 0.0f) ? 0.0f : passProgress < 1.0f ? passProgress : 1.0f;
    return PassStart[index] + (PassStart[index + 1] - PassStart[index]) * done;
}
