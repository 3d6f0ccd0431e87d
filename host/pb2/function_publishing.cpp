#include "host/pb2/function_publishing.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "host/plugin/class_desc.h"

namespace {

// Borrowed: each description is owned by the module that declares it and registers and
// unregisters itself.
std::vector<FPInterfaceDesc*>& PublishedInterfaces() {
    static std::vector<FPInterfaceDesc*> registry;
    return registry;
}

}  // namespace

Interface_ID FPInterface::GetID() {
    FPInterfaceDesc* d = GetDesc();
    return d ? d->ID() : Interface_ID();
}

FPInterfaceDesc::FPInterfaceDesc(Interface_ID interfaceId, const wchar_t* name, int descId,
                                 ClassDesc* classDesc, ULONG interfaceFlags,
                                 std::initializer_list<FPFunctionDef> defs)
    : id(interfaceId),
      internalName(name ? name : L""),
      descriptionId(descId),
      flags(interfaceFlags),
      functions(defs) {
    PublishedInterfaces().push_back(this);
    SetClassDesc(classDesc);
}

FPInterfaceDesc::~FPInterfaceDesc() {
    SetClassDesc(nullptr);
    std::erase(PublishedInterfaces(), this);
}

void FPInterfaceDesc::SetClassDesc(ClassDesc* classDesc) {
    if (cd == classDesc) return;
    if (cd) cd->RemoveInterface(this);
    cd = classDesc;
    if (cd) cd->AddInterface(this);
}

const FPFunctionDef* FPInterfaceDesc::GetFunctionByIndex(int i) const {
    return i >= 0 && i < NumFunctions() ? &functions[static_cast<std::size_t>(i)] : nullptr;
}

const FPFunctionDef* FPInterfaceDesc::GetFunction(FunctionID fid) const {
    for (const FPFunctionDef& f : functions)
        if (f.id == fid) return &f;
    return nullptr;
}

const FPFunctionDef* FPInterfaceDesc::FindFunction(const wchar_t* name) const {
    if (!name) return nullptr;
    for (const FPFunctionDef& f : functions)
        if (f.internalName && std::wcscmp(f.internalName, name) == 0) return &f;
    return nullptr;
}

namespace host {

FPInterfaceDesc* FindInterfaceDesc(Interface_ID id) {
    for (FPInterfaceDesc* d : PublishedInterfaces())
        if (d->ID() == id) return d;
    return nullptr;
}

FPInterfaceDesc* FindCoreInterface(const wchar_t* name) {
    if (!name) return nullptr;
    for (FPInterfaceDesc* d : PublishedInterfaces())
        if ((d->Flags() & FP_CORE) != 0 && std::wcscmp(d->InternalName(), name) == 0) return d;
    return nullptr;
}

int InterfaceDescCount() {
    return static_cast<int>(PublishedInterfaces().size());
}

FPStatus InvokeInterface(Interface_ID id, FunctionID fid, TimeValue t, FPValue& result,
                         FPParams* params) {
    FPInterfaceDesc* d = FindInterfaceDesc(id);
    return d ? d->Dispatch(fid, t, result, params) : FPS_NO_SUCH_FUNCTION;
}

}  // namespace host
