#pragma once
// External references: the object wrapper that stands in for an object of another scene
// file, and the container interface. The stand-in keeps only what identifies them.

#include <string>

#include "host/base/tab.h"
#include "host/pb2/function_publishing.h"
#include "host/scene/asset_user.h"
#include "host/scene/helper_object.h"
#include "host/scene/object.h"

class INode;
class Modifier;

inline constexpr Class_ID XREFOBJ_CLASS_ID(0x92AAB38C, 0);

inline constexpr Interface_ID IID_XREF_OBJECT8(0x470145ad, 0x3daa64e1);

// What an external reference object answers through IID_XREF_OBJECT8.
class IXRefObject8 : public BaseInterface {
public:
    Interface_ID GetID() override { return IID_XREF_OBJECT8; }
    virtual const MaxSDK::AssetManagement::AssetUser& GetActiveFile() const = 0;
    // The wrapped object; with resolveNested, the first source that is not itself a wrapper.
    // With modifiers, that table is filled with the modifiers of the source's stacks met on
    // the way down (each stack top first, disabled ones included).
    virtual Object* GetSourceObject(bool resolveNested = false,
                                    Tab<Modifier*>* modifiers = nullptr) const = 0;
};

namespace host {

// The host's external reference object: it wraps an object of another scene file.
class XRefObject : public Object, public IXRefObject8 {
public:
    SClass_ID SuperClassID() override { return XREF_OBJECT_CLASS_ID; }
    Class_ID ClassID() override { return XREFOBJ_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = L"XRef Object"; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? source : nullptr; }
    void SetReference(int i, RefTargetHandle rtarg) override;

    BaseInterface* GetInterface(Interface_ID id) override;
    using Object::GetInterface;

    Object* GetSourceObject(bool resolveNested = false,
                            Tab<Modifier*>* modifiers = nullptr) const override;
    void SetSourceObject(Object* obj) { ReplaceReference(0, obj); }
    const MaxSDK::AssetManagement::AssetUser& GetActiveFile() const override { return file; }
    void SetFile(const XRefFileRecord& f) { file = MaxSDK::AssetManagement::AssetUser(f); }

private:
    Object* source = nullptr;
    MaxSDK::AssetManagement::AssetUser file;
};

}  // namespace host

inline constexpr Interface_ID IID_CONTAINER(0x5A2C7E10, 0x1E3B4F61);
inline constexpr Class_ID CONTAINER_CLASS_ID(0x5A2C7E11, 0x1E3B4F62);

class IContainerObject : public BaseInterface {
public:
    Interface_ID GetID() override { return IID_CONTAINER; }
    // Whether node lies in the container's content; with nested, content of containers
    // inside the content counts too.
    virtual bool IsNodeInContent(INode* node, bool nested) const = 0;
    virtual MaxSDK::AssetManagement::AssetUser GetLocalDefinitionFileName() const = 0;
    virtual MaxSDK::AssetManagement::AssetUser GetSourceDefinitionFileName() const = 0;
};

namespace host {
// The container helper (the host's own class: plug-ins reach it through IContainerObject):
// its content is the subtree under its node.
class ContainerObject : public HelperObject, public IContainerObject {
public:
    Class_ID ClassID() override { return CONTAINER_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = L"Container"; }
    BaseInterface* GetInterface(Interface_ID id) override;
    using HelperObject::GetInterface;

    bool IsNodeInContent(INode* node, bool nested) const override;
    MaxSDK::AssetManagement::AssetUser GetLocalDefinitionFileName() const override {
        return MaxSDK::AssetManagement::AssetUser(localFile);
    }
    MaxSDK::AssetManagement::AssetUser GetSourceDefinitionFileName() const override {
        return MaxSDK::AssetManagement::AssetUser(sourceFile);
    }
    void SetDefinitionFiles(const XRefFileRecord& local, const XRefFileRecord& src) {
        localFile = local, sourceFile = src;
    }

private:
    XRefFileRecord localFile;
    XRefFileRecord sourceFile;
};

// The container interface of an object (or of the base object of its stack), or null.
IContainerObject* GetContainerInterface(Object* obj);
}  // namespace host
