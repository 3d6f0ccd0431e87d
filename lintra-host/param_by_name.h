#pragma once
// Setting an object's parameters by the internal names of its blocks and parameters, the
// way a script names them ("main", "lineSizeType"), without knowing the plug-in's ids.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/base/geom.h"

class Animatable;
class IParamBlock2;
class ReferenceMaker;
class ReferenceTarget;
struct ParamDef;

namespace lintrahost {

// One value of a parameter or of a table entry. An int sets integer, switch and float
// parameters; a float the float kinds (angles, percentages and world units as the block
// stores them); a bool switch and integer parameters (0 or 1); a text text and file-name
// parameters; a point colours (red, green, blue) and points; an object nodes, materials,
// maps and other targets of its kind (null clears it).
using ParamScalar = std::variant<int, float, bool, std::wstring, Point3, ReferenceTarget*>;
// A list replaces a table's entries, each set as above.
using ParamList = std::vector<ParamScalar>;
using ParamValue =
    std::variant<int, float, bool, std::wstring, Point3, ReferenceTarget*, ParamList>;

// The object's block with that internal name (case ignored, as scripts do), or null.
IParamBlock2* FindBlockByName(Animatable* owner, std::wstring_view block);
// The block's parameter with that internal name (case ignored), or null.
const ParamDef* FindParamByName(IParamBlock2* block, std::wstring_view param);

// The parameter that keeps its value in the owner's reference `refNo`, or null.
const ParamDef* FindOwnersRefParam(Animatable* owner, int refNo);
// The material parameter that keeps the owner's sub-material `subNo`, or null.
const ParamDef* FindSubMtlParam(Animatable* owner, int subNo);

// Whether the module keeps the object's class out of the browsers: the plug-in makes objects
// of it as parts of its own (a toon material's advanced settings, a line set's brushes).
bool IsPartClass(Animatable* object);
// Whether the two objects are of one class: the same superclass and class id.
bool SameClass(Animatable* a, Animatable* b);
// What the owner's reference behind the parameter holds, or null (also for a parameter
// whose value the block keeps itself).
ReferenceTarget* HeldInSlot(ReferenceMaker* owner, const ParamDef& def);

// The owner's own answer whether the parameter takes the object as entry `tabIndex` (0 for
// a single value): its validator's, and yes when it has none. The type is not checked.
bool SlotTakes(ReferenceMaker* owner, const ParamDef& def, ReferenceTarget* target,
               int tabIndex = 0);

// What a parameter of the type takes, for messages: "a whole number", "a list of nodes".
std::string ParamKindText(int type);

// Whether the value fits the parameter's type (a list for a table, one value otherwise),
// objects checked by their superclass, and a choice (a mode, a file type) names one of its
// list; false with the reason in `error` (without the parameter's name).
bool FitsParam(const ParamDef& def, const ParamValue& value, std::string& error);

// False, with the reason in `error`, for an unknown block or parameter or a value that
// does not fit; nothing is changed then. Other numbers are kept inside the parameter's range
// (host::KeepInRange), as the plug-in keeps those of its own files; `kept`, when given, gets
// a line for each value so changed ("2000 is outside 0.1 to 100; set to 100").
bool SetParamByName(Animatable* owner, std::wstring_view block, std::wstring_view param,
                    const ParamValue& value, std::string& error,
                    std::vector<std::string>* kept = nullptr);

}  // namespace lintrahost
