#pragma once
// A parameter's accessor: hooks an owner installs on a parameter of a block descriptor.
// One accessor object usually serves many parameters; it is owned by the module that
// declares it, and the block only borrows it.

#include "host/base/max_types.h"
#include "host/base/tab.h"
#include "host/pb2/param_types.h"

class ReferenceMaker;

class PBAccessor {
public:
    virtual ~PBAccessor() = default;
    // After a value has been read; may change what the caller gets and narrow `valid`.
    virtual void Get(PB2Value& /*v*/, ReferenceMaker* /*owner*/, ParamID /*id*/, int /*tabIndex*/,
                     TimeValue /*t*/, Interval& /*valid*/) {}
    // Before an explicit set stores the value; may change what is stored. Never called
    // for loading, resets to defaults, cloning or undo and redo.
    virtual void Set(PB2Value& /*v*/, ReferenceMaker* /*owner*/, ParamID /*id*/, int /*tabIndex*/,
                     TimeValue /*t*/) {}
    // After a table changed: `tab` is the table after the change, `tabIndex` the first
    // entry and `count` the number of entries concerned. Also called by undo and redo
    // with the inverse (undo) or the original (redo) change.
    virtual void TabChanged(tab_changes /*change*/, Tab<PB2Value>* /*tab*/,
                            ReferenceMaker* /*owner*/, ParamID /*id*/, int /*tabIndex*/,
                            int /*count*/) {}
    virtual BOOL KeyFrameAtTime(ReferenceMaker* /*owner*/, ParamID /*id*/, int /*tabIndex*/,
                                TimeValue /*t*/) {
        return FALSE;
    }
    // Called when the descriptor lets the accessor go; module-owned accessors do nothing.
    virtual void DeleteThis() {}
};
