#include "line/brush_preset_lists.h"

#include <string>

#include "frame/folders.h"
#include "frame/mem_ini_handler.h"

namespace {

constexpr const wchar_t* BrushPresetFile = L"\\lintra4_preset_line_brush.txt";
constexpr const wchar_t* StrokePresetFile = L"\\lintra4_preset_line_stroke.txt";

MemIniHandler brushPresets;
MemIniHandler strokePresets;

void Load(MemIniHandler& list, const wchar_t* fileName) {
    const wchar_t* folder = GetPresetsDir();
    list = MemIniHandler(folder ? folder : L"", fileName);
    // A file that cannot be read leaves the list empty; Add writes it anew.
    if (!list.LoadFromFile(list.GetPath())) list.Clear();
}

}  // namespace

MemIniHandler& GetBrushPresetList() {
    return brushPresets;
}

MemIniHandler& GetStrokePresetList() {
    return strokePresets;
}

void LoadBrushPresetLists() {
    Load(brushPresets, BrushPresetFile);
    Load(strokePresets, StrokePresetFile);
}
