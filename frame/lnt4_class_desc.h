#pragma once
// The base of the plug-in's class descriptors: it answers the host from the class's
// identity, which is part of the stored scene format.

#include <new>
#include <utility>

#include <plugapi.h>

class Animatable;

struct Lnt4ClassIdentity {
    const wchar_t* internalName = L"";  // scripting name, "Lintra4_..."
    Class_ID classId;
    SClass_ID superClassId = 0;
    bool isPublic = false;
    int displayNameId = 0;  // string id of the display name
    const wchar_t* category = L"";
};

class Lnt4ClassDesc : public ClassDesc2 {
public:
    explicit Lnt4ClassDesc(const Lnt4ClassIdentity& identity) : identity(identity) {}

    const Lnt4ClassIdentity& Identity() const { return identity; }

    int IsPublic() override { return identity.isPublic ? 1 : 0; }
    // The display name in the user-interface language.
    const MCHAR* ClassName() override;
    SClass_ID SuperClassID() override { return identity.superClassId; }
    Class_ID ClassID() override { return identity.classId; }
    const MCHAR* Category() override { return identity.category; }
    BOOL OkToCreate() override { return TRUE; }
    DWORD InitialRollupPageState() override { return 0x7fffffff; }
    const MCHAR* InternalName() override { return identity.internalName; }
    HINSTANCE HInstance() override;

protected:
    // The host's allocator: null when memory runs out; a constructor's exception frees
    // the memory and propagates.
    template <typename T, typename... Args>
    static void* CreateObject(Args&&... args) {
        return new (std::nothrow) T(std::forward<Args>(args)...);
    }

private:
    Lnt4ClassIdentity identity;
};

// Whether the object is an instance of the class the descriptor describes: the same
// superclass and class id. False for a null object or descriptor.
bool IsOfClass(Animatable* object, Lnt4ClassDesc* desc);
