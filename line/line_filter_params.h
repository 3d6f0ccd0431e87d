#pragma once
// Parameter rows of the objects that pass on only some of the lines (the file output and the
// line render element): on/off switches, and one switch per line set ID.

#include "host/pb2/param_block_desc2.h"

// Line set IDs run from 1 to 8; entry i of "linesetID" switches ID i + 1.
inline constexpr int LineSetIdCount = 8;

// A switch with a check box, on by default.
inline ParamDef LineFilterSwitch(ParamID id, const wchar_t* name, int control, int label) {
    return {.id = id,
            .internalName = name,
            .type = TYPE_BOOL,
            .defaultValue = true,
            .ui = {.control = ParamControl::CheckBox, .ids = {control}},
            .labelId = label};
}

// "linesetID": every ID on by default, a check box per entry (1051 to 1058).
inline ParamDef LineSetIdSwitches(ParamID id, int label) {
    return {.id = id,
            .internalName = L"linesetID",
            .type = TYPE_BOOL_TAB,
            .tableSize = LineSetIdCount,
            .defaultValue = true,
            .ui = {.control = ParamControl::CheckBoxPerEntry,
                   .ids = {1051, 1052, 1053, 1054, 1055, 1056, 1057, 1058}},
            .labelId = label};
}
