#pragma once
// Validators of parameters that take less than their type allows: one class of the
// plug-in in a slot its owner reads only as that class, or only lights in a node list.
// Each is a module object the descriptors borrow.

#include <inode.h>
#include <iparamb2.h>
#include <object.h>
#include <plugapi.h>

#include "frame/lnt4_class_desc.h"

// None, or an object of one class. The descriptor is asked for when a value comes,
// since the module's descriptors may be built after the blocks that name them.
class OneClassValidator : public PBValidator {
public:
    explicit OneClassValidator(Lnt4ClassDesc* (*classDesc)()) : classDesc(classDesc) {}
    BOOL Validate(PB2Value& v) override { return !v.r || IsOfClass(v.r, classDesc()); }

private:
    Lnt4ClassDesc* (*classDesc)();
};

// None, or a node whose object is a light.
class LightNodeValidator : public PBValidator {
public:
    BOOL Validate(PB2Value& v) override {
        if (!v.r) return TRUE;
        if (v.r->SuperClassID() != BASENODE_CLASS_ID) return FALSE;
        Object* object = static_cast<INode*>(v.r)->EvalWorldState(0).obj;
        return object && object->SuperClassID() == LIGHT_CLASS_ID;
    }
};
