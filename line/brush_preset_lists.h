#pragma once
// The module's two preset lists of the brush detail rollouts, in the Presets folder: brush
// tips ("lintra4_preset_line_brush.txt", block 0 per preset) and strokes
// ("lintra4_preset_line_stroke.txt", blocks 1 to 5 and both reduction curves per preset).
// They live from module start-up to unload.

class MemIniHandler;

MemIniHandler& GetBrushPresetList();
MemIniHandler& GetStrokePresetList();

// Points both lists at their files and reads them; a missing or unreadable file leaves the
// list empty. Run once when the library initialises.
void LoadBrushPresetLists();
