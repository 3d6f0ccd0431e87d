#pragma once
// Value types and codes of the reference system: messages, parts, results and the
// superclass ids of the reference layer itself.

#include "host/base/max_types.h"
#include "host/base/win_types.h"

class ReferenceMaker;
class ReferenceTarget;

using RefTargetHandle = ReferenceTarget*;
using RefMakerHandle = ReferenceMaker*;
using RefMessage = unsigned int;
using PartID = UINT_PTR;  // a part mask, or a pointer for the messages that carry one

enum RefResult : int {
    REF_FAIL = 0,
    REF_SUCCEED = 1,
    REF_DONTCARE = 2,  // the message was of no interest; it goes no further up
    REF_STOP = 3,      // handled here; it goes no further up
    REF_INVALID = 4,
};

// Reference messages.
inline constexpr RefMessage REFMSG_TARGET_DELETED = 32;  // the target is about to go away
inline constexpr RefMessage REFMSG_CHANGE = 0x50;
inline constexpr RefMessage REFMSG_BEGIN_EDIT = 144;
inline constexpr RefMessage REFMSG_END_EDIT = 160;
inline constexpr RefMessage REFMSG_MOD_DISPLAY_ON = 242;
inline constexpr RefMessage REFMSG_MOD_DISPLAY_OFF = 243;
inline constexpr RefMessage REFMSG_NODE_NAMECHANGE = 0xF7;
inline constexpr RefMessage REFMSG_SUBANIM_STRUCTURE_CHANGED = 0x102;
// A table entry or container item was emptied because its target was deleted.
inline constexpr RefMessage REFMSG_REF_DELETED = 562;
// Item changes of a reference-target container (see IIndirectRefTargContainer).
inline constexpr RefMessage REFMSG_CONTAINER_ITEM_ADDED = 640;
inline constexpr RefMessage REFMSG_CONTAINER_ITEM_REMOVED = 641;
inline constexpr RefMessage REFMSG_CONTAINER_ITEM_SET = 642;

// Parts (bits of PartID).
inline constexpr PartID PART_TOPO = 0x0001;
inline constexpr PartID PART_GEOM = 0x0002;
inline constexpr PartID PART_TEXMAP = 0x0004;
inline constexpr PartID PART_MTL = 0x0008;
inline constexpr PartID PART_SELECT = 0x0010;
inline constexpr PartID PART_SUBSEL_TYPE = 0x0020;
inline constexpr PartID PART_DISPLAY = 0x0040;
inline constexpr PartID PART_TM = 0x1000;
inline constexpr PartID PART_ALL = 0x800037FF;

// Superclass filter of NotifyDependents that lets every dependent through.
inline constexpr SClass_ID NOTIFY_ALL = 0xfffffff0;

// Superclass ids of the reference layer's own classes.
inline constexpr SClass_ID REF_MAKER_CLASS_ID = 0x0100;
inline constexpr SClass_ID REF_TARGET_CLASS_ID = 0x0200;

// Result of saving and loading a reference maker's own data.
enum IOResult : int {
    IO_OK = 0,
    IO_END = 1,
    IO_ERROR = 2,
};

// The animatable flag set while the host edits the object in the command panel.
inline constexpr DWORD A_MOD_BEING_EDITED = 64;
