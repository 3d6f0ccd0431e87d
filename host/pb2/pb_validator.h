#pragma once
// A parameter's validator: the owner's answer to which values a parameter takes, beyond
// its type (only lights in a node list, only one class in a reference slot). Whoever
// offers a value to the parameter asks it first; setting the value does not. One
// validator object usually serves many parameters; it is owned by the module that
// declares it, and the descriptor only borrows it.

#include "host/base/max_types.h"
#include "host/pb2/param_types.h"

class ReferenceMaker;

class PBValidator {
public:
    virtual ~PBValidator() = default;
    virtual BOOL Validate(PB2Value& v) = 0;
    // With the owner and the table entry (0 for a single value) that would take it.
    virtual BOOL Validate(PB2Value& v, ReferenceMaker* /*owner*/, ParamID /*id*/,
                          int /*tabIndex*/) {
        return Validate(v);
    }
    // Called when the descriptor lets the validator go; module-owned validators do nothing.
    virtual void DeleteThis() {}
};
