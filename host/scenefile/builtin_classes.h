#pragma once
// The host's own scene classes as the scene file writes and reads them: nodes and plug-in
// objects save themselves, these are saved here (meshes, cameras, lights, standard and
// multi-materials, curve controls, external-reference wrappers and containers).

#include "host/base/max_types.h"
#include "host/ref/ref_types.h"

class ISave;
class ILoad;

namespace host {

struct BuiltinSceneClass {
    SClass_ID superClassId;
    Class_ID classId;
    ReferenceTarget* (*create)();
    IOResult (*save)(ReferenceTarget* object, ISave* isave);
    // Reads what save wrote; every count is checked before it sizes anything.
    IOResult (*load)(ReferenceTarget* object, ILoad* iload);
    // The class writes its references' contents with its own data (a curve control's
    // curves), so the file holds neither the references nor their objects.
    bool savesItsReferences = false;
};

// Null for a class the host does not save itself.
const BuiltinSceneClass* FindBuiltinSceneClass(SClass_ID superClassId, const Class_ID& classId);

}  // namespace host
