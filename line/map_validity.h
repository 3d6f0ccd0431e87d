#pragma once
// The validity of the line objects that are texture maps only to live in the host's
// reference system (brushes, brush details, reductions): valid forever unless one of their
// sub-maps says otherwise, kept until a change message empties it.

#include <initializer_list>

#include <maxtypes.h>

class ReferenceTarget;
class Texmap;

// The object's Update at t: unless t lies inside `validity`, it becomes forever narrowed by
// the Update at t of each map among `subMaps` (null and non-map entries are skipped), whose
// map files are then loaded. `valid` is narrowed by it in every case.
void UpdateMapValidity(Interval& validity, TimeValue t, Interval& valid,
                       std::initializer_list<ReferenceTarget*> subMaps);

// The object's Validity at t: its own Update at t over a forever interval, which that
// Update narrows to the kept validity.
Interval ValidityByUpdate(Texmap& map, TimeValue t);
