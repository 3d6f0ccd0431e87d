#pragma once
// What a reference slot keeps, decided where a target arrives (SetReference): a target of
// another kind leaves the slot empty. Every getter may then cast what its slot holds, and
// the host's loader, which reads each slot back after setting it, refuses a scene file that
// names the wrong kind of object instead of handing it on.

#include "frame/lnt4_class_desc.h"
#include "host/ref/reference_target.h"

// The target when it is a Kind (a Mtl, a Texmap, a parameter block ...), else none.
template <class Kind>
RefTargetHandle KeepIfKind(RefTargetHandle target) {
    return dynamic_cast<Kind*>(target) ? target : nullptr;
}

// The target when it is an object of the plug-in class `desc` makes, else none.
inline RefTargetHandle KeepIfOfClass(RefTargetHandle target, Lnt4ClassDesc* desc) {
    return IsOfClass(target, desc) ? target : nullptr;
}
