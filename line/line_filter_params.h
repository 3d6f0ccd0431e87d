#pragma once
// Parameter rows of the objects that pass on only some of the lines (the file output and the
// line render element): on/off switches, and one switch per line set ID.

#include <iparamb2.h>

// Line set IDs run from 1 to 8; entry i of "linesetID" switches ID i + 1.
inline constexpr int LineSetIdCount = 8;

// A switch with a check box, on by default.
#define LNT4_LINE_FILTER_SWITCH(id, name, control, label) \
    id, name, TYPE_BOOL, 0, label, p_default, true, p_ui, TYPE_SINGLECHEKBOX, control, p_end

// "linesetID": every ID on by default, a check box per entry (1051 to 1058).
#define LNT4_LINESET_ID_SWITCHES(id, label)                                           \
    id, L"linesetID", TYPE_BOOL_TAB, LineSetIdCount, 0, label, p_default, true, p_ui, \
        TYPE_SINGLECHEKBOX, 1051, 1052, 1053, 1054, 1055, 1056, 1057, 1058, p_end
