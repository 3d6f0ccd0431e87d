#include "line/brush_preset_lists.h"

#include <string>

#include "frame/folders.h"
#include "frame/mem_ini_handler.h"
#include "line/stored_names.h"

namespace {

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
    brushPresets = ReadMemIniFile(GetPresetsDir(), LineBrushPresetFile);
    strokePresets = ReadMemIniFile(GetPresetsDir(), LineStrokePresetFile);
}
