#include "modifiers/tri_or_poly_object.h"

#include <object.h>
#include <polyobj.h>
#include <triobj.h>

void GetTriOrPolyObject(TimeValue t, ObjectState& os, PolyObject*& poly, TriObject*& tri,
                        bool& converted) {
    poly = nullptr;
    tri = nullptr;
    converted = false;
    if (os.obj == nullptr) return;
    if (os.obj->IsSubClassOf(polyObjectClassID)) {
        poly = dynamic_cast<PolyObject*>(os.obj);
    } else if (os.obj->IsSubClassOf(triObjectClassID)) {
        tri = dynamic_cast<TriObject*>(os.obj);
    } else if (os.obj->CanConvertToType(triObjectClassID)) {
        tri = dynamic_cast<TriObject*>(os.obj->ConvertToType(t, triObjectClassID));
        converted = tri != nullptr && tri != os.obj;
    }
}
