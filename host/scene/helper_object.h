#pragma once
// Helper objects: non-renderable objects that carry plug-in data in the scene.

#include <string>

#include "host/scene/object.h"

class HelperObject : public Object {
public:
    SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
    // The name the host gives the node made for a new helper.
    virtual void InitNodeName(MSTR& s) { GetClassName(s); }
    // The point and normal the host aligns a picked surface with; FALSE when none.
    virtual BOOL NormalAlignVector(TimeValue /*t*/, Point3& /*pt*/, Point3& /*norm*/) {
        return FALSE;
    }
    // Fixed answers of helpers.
    int CanConvertToType(Class_ID obtype) override { return obtype == ClassID() ? 1 : 0; }
    BOOL IsRenderable() override { return FALSE; }
    virtual BOOL UsesWireColor() { return TRUE; }
};
