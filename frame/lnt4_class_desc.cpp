#include "frame/lnt4_class_desc.h"

#include <animtbl.h>

#include "frame/language.h"
#include "frame/module_entry.h"

const MCHAR* Lnt4ClassDesc::ClassName() {
    return GetString(identity.displayNameId);
}

HINSTANCE Lnt4ClassDesc::HInstance() {
    return ModuleInstanceHandle;
}

bool IsOfClass(Animatable* object, Lnt4ClassDesc* desc) {
    return object && desc && object->SuperClassID() == desc->SuperClassID() &&
           object->ClassID() == desc->ClassID();
}
