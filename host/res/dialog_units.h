#pragma once
// Dialog units to pixels. Every template font ("MS UI Gothic" 9 pt included) maps to the
// stand-in's one fixed cell font of 8 x 16 pixels, so its dialog base units are 8 (average
// character width) and 16 (character height): a horizontal dialog unit is a quarter of the
// width, a vertical one an eighth of the height. Layouts are therefore deterministic and
// every dialog unit is exactly 2 pixels in both directions.

namespace host {

constexpr int DialogBaseUnitX = 8;   // pixels, average character width of the dialog font
constexpr int DialogBaseUnitY = 16;  // pixels, character height of the dialog font

constexpr int DialogXToPixels(int dialogUnits) {
    return dialogUnits * DialogBaseUnitX / 4;
}
constexpr int DialogYToPixels(int dialogUnits) {
    return dialogUnits * DialogBaseUnitY / 8;
}

}  // namespace host
