#pragma once
// The range rule for values from outside the program (settings and preset files, defaults
// files, scene descriptions): a number is kept inside its parameter's declared range, and
// a float that is not finite takes the parameter's current default. Values set in code are
// not checked, as the host's own sets are not.

#include <optional>

#include "host/pb2/param_types.h"

class IParamBlock2;
struct ParamDef;

namespace host {

// The declared range in the stored units (a percentage's as a fraction), or nothing for a
// parameter without one (low == high) or of a kind that is not a number.
struct StoredRange {
    double low = 0.0;
    double high = 0.0;
};
std::optional<StoredRange> RangeOf(const ParamDef& def);
// The same in the declared units (a percentage's in percent).
std::optional<StoredRange> DeclaredRange(const ParamDef& def);

// Whether an integer parameter picks one of a list (a mode, a file type) instead of
// counting: ranged, and shown by no spinner. Between two choices there is no nearer one.
bool IsChoiceParam(const ParamDef& def);

// The value the parameter keeps for `value` (a table's entry or a single value): integers
// and the float kinds inside the range, a float, colour or point that is not finite its
// current default. Other kinds are kept as they are.
PB2Value KeepInRange(const ParamDef& def, const PB2Value& value);

// Applies KeepInRange to the parameter's value at time t, or to every entry of a table;
// only values it changes are set again.
void KeepParamInRange(IParamBlock2* block, const ParamDef& def, TimeValue t);
// The same for every parameter of the block.
void KeepInRanges(IParamBlock2* block, TimeValue t);

}  // namespace host
