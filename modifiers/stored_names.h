#pragma once
// The lens presets of the switch point rollout, in button order (millimetres on a 36 mm
// wide frame). Users pick them by the labels on the buttons, so the values must stay.

#include <array>

inline constexpr std::array<float, 9> PresetLensesMm = {15.0f, 20.0f, 24.0f,  28.0f, 35.0f,
                                                        50.0f, 85.0f, 135.0f, 200.0f};
