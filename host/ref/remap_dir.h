#pragma once
// The remap directory of one clone operation: each source target is cloned once, so
// targets shared inside the cloned hierarchy stay shared among the clones.

#include <map>

#include "host/ref/ref_types.h"

class RemapDir {
public:
    RemapDir() = default;
    RemapDir(const RemapDir&) = delete;
    RemapDir& operator=(const RemapDir&) = delete;
    virtual ~RemapDir() = default;

    // The clone of the target made in this remap, cloning it on first use; null for null.
    // A target whose Clone makes nothing answers null.
    virtual RefTargetHandle CloneRef(RefTargetHandle oldTarg);
    // The clone already made for the target, or null.
    virtual RefTargetHandle FindMapping(RefTargetHandle from);
    // Records a clone made outside CloneRef, so later CloneRef calls reuse it.
    virtual void AddEntry(RefTargetHandle hfrom, RefTargetHandle hto);

private:
    std::map<RefTargetHandle, RefTargetHandle> clones;
};

// The remap a caller makes for itself for a one-off clone.
class DefaultRemapDir : public RemapDir {};

// A deep copy of the target and everything it references (shared targets stay shared).
RefTargetHandle CloneRefHierarchy(RefTargetHandle rt);
