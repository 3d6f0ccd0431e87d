#pragma once
// The colour blend of the user-interface side: blend modes offered in the brush, stroke and
// reflection map settings, named by string ids and applied to host colours.

#include <geom.h>
#include <windows.h>

#include "engine/blend_mode.h"

// One numbering with the engine's compositing.
using Lnt4Lib::BlendModeCount;

// Display-name string id of each mode number. Modes 6 and 7 are Hard Light and Soft
// Light, while the string table has Soft Light (10056) before Hard Light (10057).
inline constexpr int BlendModeNameIds[BlendModeCount] = {
    10050, 10051, 10052, 10053, 10054, 10055, 10057, 10056,
    10058, 10059, 10060, 10061, 10062, 10063, 10064, 10065,
};

inline constexpr int NormalBlendNameId = BlendModeNameIds[0];
inline constexpr int AdditiveBlendNameId = BlendModeNameIds[1];

// The mode number of a display-name string id; -1 for an id that names no mode.
int BlendModeOfNameId(int nameId);

// The blends below in any mode, by value: a caller's colour stays in registers when only
// this rarer path would need its address.
Color BlendColorInMode(Color base, Color blend, int modeNameId);
Color BlendColorWithAmountInMode(Color base, Color blend, float amount, int modeNameId);

// Replaces the base by its blend with `blend` in the mode named by the string id; an id
// outside 10050..10065 leaves the base unchanged. No clamping.
// Normal, which most blends of a shaded sample use, is answered here without the mode table.
inline void BlendColor(Color& base, const Color& blend, int modeNameId) {
    base = modeNameId == NormalBlendNameId ? blend : BlendColorInMode(base, blend, modeNameId);
}

// base + (blended - base) x amount per channel; an amount of 0 leaves the base unchanged.
inline void BlendColorWithAmount(Color& base, const Color& blend, float amount, int modeNameId) {
    if (modeNameId != NormalBlendNameId)
        base = BlendColorWithAmountInMode(base, blend, amount, modeNameId);
    else if (amount != 0.0f)
        base = Color(base.r + (blend.r - base.r) * amount, base.g + (blend.g - base.g) * amount,
                     base.b + (blend.b - base.b) * amount);
}

// Adds the 16 mode names to a combo box, mode 0 first, so the item index is the mode
// number. Nothing without a combo box.
void FillBlendModeCombo(HWND combo);
