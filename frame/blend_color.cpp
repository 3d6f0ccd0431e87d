#include "frame/blend_color.h"

#include <windows.h>

#include "engine/blend_mode.h"
#include "frame/language.h"

namespace {

Lnt4Lib::ColorRgb ToRgb(const Color& c) {
    return {c.r, c.g, c.b};
}

}  // namespace

int BlendModeOfNameId(int nameId) {
    // The ids run 10050..10065 with modes 6 and 7 swapped: answered without a search, as
    // every shaded sample asks this a few times.
    const int k = nameId - BlendModeNameIds[0];
    if (k < 0 || k >= BlendModeCount) return -1;
    return k == 6 ? 7 : k == 7 ? 6 : k;
}

Color BlendColorInMode(Color base, Color blend, int modeNameId) {
    auto mode = Lnt4Lib::BlendModeFromNumber(BlendModeOfNameId(modeNameId));
    if (!mode) return base;
    Lnt4Lib::ColorRgb rgb = Lnt4Lib::BlendColors(ToRgb(base), ToRgb(blend), *mode);
    return Color(rgb.r, rgb.g, rgb.b);
}

Color BlendColorWithAmountInMode(Color base, Color blend, float amount, int modeNameId) {
    auto mode = Lnt4Lib::BlendModeFromNumber(BlendModeOfNameId(modeNameId));
    if (!mode || amount == 0.0f) return base;
    Lnt4Lib::ColorRgb rgb = ToRgb(base);
    Lnt4Lib::BlendColorWithAmount(rgb, ToRgb(blend), amount, *mode);
    return Color(rgb.r, rgb.g, rgb.b);
}

void FillBlendModeCombo(HWND combo) {
    if (!combo) return;
    for (int nameId : BlendModeNameIds) {
        const wchar_t* name = GetString(nameId);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name ? name : L""));
    }
}
