#pragma once
// What a reference slot keeps, decided where a target arrives (SetReference): what the
// slot's type cannot hold (a mesh in a map slot, a map in a block slot) leaves it empty, so
// the host's loader, which reads each slot back after setting it, refuses a scene file that
// names such an object. Within its type a slot keeps what it is given; the readers that
// want one class of it take anything else as none.

#include <ref.h>

#include "frame/lnt4_class_desc.h"

// The target when it is a Kind (a Mtl, a Texmap, a parameter block ...), else none.
template <class Kind>
RefTargetHandle KeepIfKind(RefTargetHandle target) {
    return dynamic_cast<Kind*>(target) ? target : nullptr;
}

// The target when it is an object of the plug-in class `desc` makes, else none.
inline RefTargetHandle KeepIfOfClass(RefTargetHandle target, Lnt4ClassDesc* desc) {
    return IsOfClass(target, desc) ? target : nullptr;
}
