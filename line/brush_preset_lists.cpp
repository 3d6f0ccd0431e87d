#include "line/brush_preset_lists.h"

#include <string>

#include "frame/folders.h"
#include "frame/mem_ini_handler.h"

namespace {

constexpr const wchar_t* BrushPresetFile = L"\\lintra4_preset_line_brush.txt";
constexpr const wchar_t* StrokePresetFile = L"\\lintra4_preset_line_stroke.txt";

MemIniHandler brushPresets;
MemIniHandler strokePresets;

}  // namespace

MemIniHandler& GetBrushPresetList() {
    return brushPresets;
}

MemIniHandler& GetStrokePresetList() {
    return strokePresets;
}

void LoadBrushPresetLists() {
    brushPresets = ReadMemIniFile(GetPresetsDir(), BrushPresetFile);
    strokePresets = ReadMemIniFile(GetPresetsDir(), StrokePresetFile);
}
