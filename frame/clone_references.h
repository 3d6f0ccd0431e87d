#pragma once
// The common step of a plug-in object's Clone: each reference the source holds is replaced in
// the clone by the remap's clone of it.

#include <ref.h>

// References 0 to count - 1. An empty source reference, or one whose class cannot clone,
// leaves the clone's own reference (its construction's default). Callers suspend undo.
inline void CloneReferencesInto(ReferenceMaker& source, ReferenceMaker& clone, RemapDir& remap,
                                int count) {
    for (int i = 0; i < count; ++i) {
        ReferenceTarget* target = source.GetReference(i);
        if (!target) continue;
        if (ReferenceTarget* copy = remap.CloneRef(target)) clone.ReplaceReference(i, copy);
    }
}
