#pragma once
// Class ids of the host's own classes that plug-ins create or test for.

#include "host/base/max_types.h"

constexpr Class_ID DoubleSidedMtlClassID{0x210, 0};          // material
constexpr Class_ID StdCubicClassID{0x260, 0};                // Reflect/Refract cubic map generator
constexpr Class_ID ReflectRefractMapClassID{0xD1F5A804, 0};  // texture map
constexpr Class_ID CurveControlClassID{0x14585773, 0x483A7DCF};  // reference maker
constexpr Class_ID XRefObjectClassID{0x92AAB38C, 0};             // xref object wrapper
// A separate utility plug-in of the maker; the host only ever looks it up.
constexpr Class_ID ExternalUtilityClassID{0x58BE6864, 0x373456EB};
