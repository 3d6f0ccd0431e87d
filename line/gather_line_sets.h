#pragma once
// Turns a line effect at one time into the engine's three settings records: which render
// object belongs to which line set (through object lists, closed groups and material
// lists), which objects share a group, how the random seed moves in animations, and
// which line-functions material applies to each material slot of each object. Render
// objects, their order and material slots come from the current frame render info.

#include <vector>

#include <maxtypes.h>
#include <tab.h>

#include "engine/connection_settings.h"
#include "engine/detection_settings.h"
#include "engine/draw_settings.h"

class INode;
class Lnt4Line;

// The records arrive empty with the driver's defaults. Entries of "linesets" that are
// empty or not line sets keep their position and get default records.
void GatherLineSets(Lnt4Line& effect, TimeValue t, Lnt4Lib::LineDetectionSettings& detection,
                    Lnt4Lib::LineConnectionSettings& connection, Lnt4Lib::LineDrawSettings& draw);

// Per-slot intersection and masking switches and mask targets into objectSettings, colour
// replacements into replaceColors, from the line-functions materials under the render
// nodes' materials. Does nothing unless objectSettings has one entry per render node.
void GatherLineFunctions(std::vector<Lnt4Lib::ObjectDetectionSettings>& objectSettings,
                         std::vector<std::vector<Lnt4Lib::LineFunctionColors>>& replaceColors,
                         const Tab<INode*>& renderNodes, TimeValue t);
