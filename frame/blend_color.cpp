#include "frame/blend_color.h"

#include <algorithm>
#include <iterator>

#include "engine/blend_mode.h"
#include "frame/language.h"
#include "host/win/combo_box.h"
#include "host/win/window.h"

namespace {

Lnt4Lib::ColorRgb ToRgb(const Color& c) {
    return {c.r, c.g, c.b};
}

}  // namespace

int BlendModeOfNameId(int nameId) {
    const int* found = std::find(std::begin(BlendModeNameIds), std::end(BlendModeNameIds), nameId);
    return found == std::end(BlendModeNameIds) ? -1 : static_cast<int>(found - BlendModeNameIds);
}

void BlendColor(Color& base, const Color& blend, int modeNameId) {
    auto mode = Lnt4Lib::BlendModeFromNumber(BlendModeOfNameId(modeNameId));
    if (!mode) return;
    Lnt4Lib::ColorRgb rgb = Lnt4Lib::BlendColors(ToRgb(base), ToRgb(blend), *mode);
    base = Color(rgb.r, rgb.g, rgb.b);
}

void BlendColorWithAmount(Color& base, const Color& blend, float amount, int modeNameId) {
    auto mode = Lnt4Lib::BlendModeFromNumber(BlendModeOfNameId(modeNameId));
    if (!mode || amount == 0.0f) return;
    Lnt4Lib::ColorRgb rgb = ToRgb(base);
    Lnt4Lib::BlendColorWithAmount(rgb, ToRgb(blend), amount, *mode);
    base = Color(rgb.r, rgb.g, rgb.b);
}

void FillBlendModeCombo(HWND combo) {
    if (!combo) return;
    for (int nameId : BlendModeNameIds) {
        const wchar_t* name = GetString(nameId);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name ? name : L""));
    }
}
