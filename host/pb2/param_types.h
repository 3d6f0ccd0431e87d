#pragma once
// Parameter types, flags and values of parameter blocks. The numbers are the stand-in's
// own (our scene files store them); the function-publishing layer uses the same type
// numbering, which is why TYPE_INT is 1, TYPE_BOOL 4 and TYPE_REFTARG 18.

#include <string>
#include <string_view>

#include "host/base/geom.h"
#include "host/base/max_types.h"

class PBBitmap;
class ReferenceTarget;

using ParamID = short;
using BlockID = short;
using MapID = short;

enum ParamType2 : int {
    TYPE_FLOAT = 0,
    TYPE_INT = 1,
    TYPE_RGBA = 2,  // colour, held as red, green, blue
    TYPE_POINT3 = 3,
    TYPE_BOOL = 4,
    TYPE_ANGLE = 5,      // float in degrees, stored as given
    TYPE_PCNT_FRAC = 6,  // percent shown, stored as a fraction
    TYPE_WORLD = 7,      // float in world units
    TYPE_STRING = 8,
    TYPE_FILENAME = 9,
    TYPE_INODE = 10,
    TYPE_MTL = 11,
    TYPE_TEXMAP = 12,
    TYPE_BITMAP = 13,
    TYPE_REFTARG = 18,
    TYPE_VOID = 19,  // function results only

    TYPE_TAB = 0x800,  // bit of a table type: base type | TYPE_TAB
    TYPE_FLOAT_TAB = TYPE_FLOAT | TYPE_TAB,
    TYPE_INT_TAB = TYPE_INT | TYPE_TAB,
    TYPE_RGBA_TAB = TYPE_RGBA | TYPE_TAB,
    TYPE_POINT3_TAB = TYPE_POINT3 | TYPE_TAB,
    TYPE_BOOL_TAB = TYPE_BOOL | TYPE_TAB,
    TYPE_ANGLE_TAB = TYPE_ANGLE | TYPE_TAB,
    TYPE_PCNT_FRAC_TAB = TYPE_PCNT_FRAC | TYPE_TAB,
    TYPE_WORLD_TAB = TYPE_WORLD | TYPE_TAB,
    TYPE_STRING_TAB = TYPE_STRING | TYPE_TAB,
    TYPE_FILENAME_TAB = TYPE_FILENAME | TYPE_TAB,
    TYPE_INODE_TAB = TYPE_INODE | TYPE_TAB,
    TYPE_MTL_TAB = TYPE_MTL | TYPE_TAB,
    TYPE_TEXMAP_TAB = TYPE_TEXMAP | TYPE_TAB,
    TYPE_BITMAP_TAB = TYPE_BITMAP | TYPE_TAB,
    TYPE_REFTARG_TAB = TYPE_REFTARG | TYPE_TAB,
};

constexpr bool IsTabType(int type) {
    return (type & TYPE_TAB) != 0;
}
constexpr ParamType2 BaseType(int type) {
    return static_cast<ParamType2>(type & ~TYPE_TAB);
}
constexpr bool IsFloatType(int type) {
    const ParamType2 b = BaseType(type);
    return b == TYPE_FLOAT || b == TYPE_ANGLE || b == TYPE_PCNT_FRAC || b == TYPE_WORLD;
}
constexpr bool IsIntType(int type) {
    const ParamType2 b = BaseType(type);
    return b == TYPE_INT || b == TYPE_BOOL;
}
constexpr bool IsPoint3Type(int type) {
    const ParamType2 b = BaseType(type);
    return b == TYPE_POINT3 || b == TYPE_RGBA;
}
constexpr bool IsStringType(int type) {
    const ParamType2 b = BaseType(type);
    return b == TYPE_STRING || b == TYPE_FILENAME;
}
// Types whose values are scene objects (held as ReferenceTarget*).
constexpr bool IsRefType(int type) {
    const ParamType2 b = BaseType(type);
    return b == TYPE_INODE || b == TYPE_MTL || b == TYPE_TEXMAP || b == TYPE_REFTARG;
}

// Block flags (ParamBlockDesc2).
constexpr int P_AUTO_CONSTRUCT = 0x0100;   // MakeAutoParamBlocks builds the block
constexpr int P_AUTO_UI = 0x0200;          // the block has a rollout (dialog, title)
constexpr int P_MULTIMAP = 0x0400;         // the block has several parameter maps
constexpr int P_NO_AUTO_ROLLOUT = 0x0800;  // the owner makes the rollouts itself

// Parameter flags (ParamDef).
constexpr int P_ANIMATABLE = 0x0001;
constexpr int P_SUBANIM = 0x0002;         // listed among the owner's sub-animations
constexpr int P_NO_REF = 0x0004;          // object values kept as plain pointers
constexpr int P_OWNERS_REF = 0x0008;      // the value lives in the owner's reference ref_no
constexpr int P_VARIABLE_SIZE = 0x0010;   // a table whose count may change
constexpr int P_RESET_DEFAULT = 0x0020;   // reset returns the parameter to its default
constexpr int P_NO_AUTO_LABELS = 0x0040;  // map buttons show no automatic label
constexpr int P_FLAG_8000 = 0x8000;       // kept with the parameter; no behaviour here

// Table change codes handed to PBAccessor::TabChanged.
enum tab_changes : int {
    tab_insert = 0,
    tab_append = 1,
    tab_delete = 2,
    tab_ref_deleted = 3,  // an entry was emptied because its target was deleted
    tab_setcount = 4,
    tab_sort = 5,
};

// One parameter value (or table entry). Which field holds it follows the base type:
// i for TYPE_INT and TYPE_BOOL, f for the float kinds, p for TYPE_POINT3 and TYPE_RGBA,
// s for TYPE_STRING and TYPE_FILENAME, r for nodes, materials, maps and reference
// targets, bm for bitmaps. A text is the block's: a value read from a block points into
// its storage (valid while the block lives); a value handed to a block lends its text for
// the call, and the block keeps a copy. Null is the empty text.
struct PB2Value {
    int i = 0;
    float f = 0.0f;
    Point3 p{};
    MCHAR* s = nullptr;
    ReferenceTarget* r = nullptr;
    PBBitmap* bm = nullptr;  // borrowed
};

namespace host {
// Whether two values hold the same: their texts compared by their characters (null as the
// empty text), every other field as it is.
inline bool SameValue(const PB2Value& a, const PB2Value& b) {
    const auto text = [](const MCHAR* t) { return std::wstring_view(t ? t : L""); };
    return a.i == b.i && a.f == b.f && a.p == b.p && text(a.s) == text(b.s) && a.r == b.r &&
           a.bm == b.bm;
}
}  // namespace host
