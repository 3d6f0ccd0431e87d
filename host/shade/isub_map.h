#pragma once
// The sub-map part of materials and maps: numbered texture-map slots with names and
// slot types.

#include "host/base/str_class.h"

class ReferenceTarget;
class Texmap;

// Slot types of texture-map slots.
inline constexpr int MAPSLOT_TEXTURE = 0;
inline constexpr int MAPSLOT_ENVIRON = 1;
inline constexpr int MAPSLOT_DISPLACEMENT = 2;
inline constexpr int MAPSLOT_BACKGROUND = 3;

class ISubMap {
public:
    virtual ~ISubMap() = default;

    virtual int NumSubTexmaps() { return 0; }
    virtual Texmap* GetSubTexmap(int /*i*/) { return nullptr; }
    virtual int MapSlotType(int /*i*/) { return MAPSLOT_TEXTURE; }
    virtual void SetSubTexmap(int /*i*/, Texmap* /*m*/) {}
    // Whether slot i is switched on; a slot is on unless its owner says otherwise.
    virtual int SubTexmapOn(int /*i*/) { return 1; }
    virtual MSTR GetSubTexmapSlotName(int /*i*/) { return MSTR(); }
    // The name the track view shows for slot i: the slot name, or "Map #n" (1-based)
    // for a slot without one.
    MSTR GetSubTexmapTVName(int i);
    // The reference target this part belongs to.
    virtual ReferenceTarget* GetRefTarget() = 0;
};
