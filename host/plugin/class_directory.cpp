#include "host/plugin/class_directory.h"

#include <algorithm>

#include "host/plugin/class_desc.h"
#include "host/plugin/superclass_ids.h"
#include "host/ref/indirect_ref_targ_container.h"
#include "host/scenefile/builtin_classes.h"

ClassDirectory& ClassDirectory::Instance() {
    static ClassDirectory directory;
    return directory;
}

void ClassDirectory::Add(ClassDesc* cd, const void* owner) {
    if (!cd) return;
    for (const Entry& e : entries)
        if (e.cd == cd) return;
    entries.push_back({cd, owner});
}

void ClassDirectory::Remove(ClassDesc* cd) {
    std::erase_if(entries, [cd](const Entry& e) { return e.cd == cd; });
}

void ClassDirectory::RemoveOwner(const void* owner) {
    std::erase_if(entries, [owner](const Entry& e) { return e.owner == owner; });
}

void ClassDirectory::Clear() {
    entries.clear();
}

ClassDesc* ClassDirectory::At(int i) const {
    return i >= 0 && i < Count() ? entries[static_cast<std::size_t>(i)].cd : nullptr;
}

ClassDesc* ClassDirectory::FindClass(SClass_ID superClassId, const Class_ID& classId) const {
    for (const Entry& e : entries)
        if (e.cd->SuperClassID() == superClassId && e.cd->ClassID() == classId) return e.cd;
    return nullptr;
}

void* ClassDirectory::CreateInstance(SClass_ID superClassId, const Class_ID& classId,
                                     bool loading) const {
    ClassDesc* cd = FindClass(superClassId, classId);
    return cd ? cd->Create(loading ? TRUE : FALSE) : nullptr;
}

void* CreateInstance(SClass_ID superClassId, Class_ID classId) {
    if (void* made = ClassDirectory::Instance().CreateInstance(superClassId, classId)) return made;
    // The host's own materials, maps and core containers need no plug-in's description.
    if (superClassId != MATERIAL_CLASS_ID && superClassId != TEXMAP_CLASS_ID &&
        !(superClassId == REF_TARGET_CLASS_ID && classId == INDIRECT_REFTARG_CONTAINER_CLASS_ID))
        return nullptr;
    const host::BuiltinSceneClass* builtin = host::FindBuiltinSceneClass(superClassId, classId);
    return builtin != nullptr ? builtin->create() : nullptr;
}
