#pragma once
// The object of an object state as a modifier of meshes takes it.

#include <maxtypes.h>

class ObjectState;
class PolyObject;
class TriObject;

// An editable polygon object as itself, else a triangle object as itself, else the object
// converted to a triangle object at t when it can convert (converted is then set when the
// result is a new object, which the caller puts into the state); both null otherwise.
void GetTriOrPolyObject(TimeValue t, ObjectState& os, PolyObject*& poly, TriObject*& tri,
                        bool& converted);
