#pragma once
// The host's directory of known classes: the descriptors of every loaded plug-in and
// the host's built-in classes. It borrows the descriptors; their modules own them.

#include <vector>

#include "host/base/max_types.h"

class ClassDesc;

class ClassDirectory {
public:
    // The process's directory.
    static ClassDirectory& Instance();

    // `owner` tags the entries of one library so unloading it removes exactly them;
    // null for the host's built-ins. A descriptor already listed is not listed twice.
    void Add(ClassDesc* cd, const void* owner = nullptr);
    void Remove(ClassDesc* cd);
    void RemoveOwner(const void* owner);
    void Clear();

    int Count() const { return static_cast<int>(entries.size()); }
    // Entry i in the order of adding; null out of range.
    ClassDesc* At(int i) const;
    // The first descriptor with both ids, or null.
    ClassDesc* FindClass(SClass_ID superClassId, const Class_ID& classId) const;
    // A new object of the class (its descriptor's Create), or null for unknown ids.
    void* CreateInstance(SClass_ID superClassId, const Class_ID& classId,
                         bool loading = false) const;

private:
    struct Entry {
        ClassDesc* cd;
        const void* owner;
    };
    std::vector<Entry> entries;
};

// The host's list of loaded plug-in modules (Interface::GetDllDir); plug-ins reach the
// class directory through it.
class DllDir {
public:
    ClassDirectory& ClassDir() { return ClassDirectory::Instance(); }
};

// The host's create-instance service on the process's directory.
void* CreateInstance(SClass_ID superClassId, Class_ID classId);
