#pragma once
// Named presets of a render element's block, shared by both render elements (line and
// material): which parameters take part, and the load and save of one preset.

#include <iparamb2.h>

class IParamBlock2;
class MemIniHandler;

// True for every parameter above id 3: enabled, filterOn, elementName and bitmap (ids 0 to
// 3) never enter or leave a preset, so applying one never renames, switches or re-targets
// an element.
bool IsPresetParamOfRenderElement(ParamID id);

// The preset's values into the block, as one undo step "Param Change"; false (and nothing
// changed) without a block or a list.
bool LoadRenderElementPreset(MemIniHandler* list, const wchar_t* name, IParamBlock2* block);
// The block's values into the list under that name (the caller stores the list's file).
void SaveRenderElementPreset(MemIniHandler* list, const wchar_t* name, IParamBlock2* block);
