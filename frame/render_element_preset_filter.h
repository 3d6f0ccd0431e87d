#pragma once
// Which parameters of a render element's block take part in its presets. Both render
// elements (line and material) share it.

#include "host/pb2/param_types.h"

// True for every parameter above id 3: enabled, filterOn, elementName and bitmap (ids 0 to
// 3) never enter or leave a preset, so applying one never renames, switches or re-targets
// an element.
bool IsPresetParamOfRenderElement(ParamID id);
