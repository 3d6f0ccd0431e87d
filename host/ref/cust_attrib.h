#pragma once
// Custom attributes: extra parameter sets a host object carries in its custom-attribute
// container. Any animatable can have a container (Animatable::AllocCustAttribContainer);
// it holds the attributes as its references and goes with the object. Cloning an object
// (BaseClone) gives the clone the remap's clones of the source's attributes.
//
// The container's edits are not undoable on their own: objects attach attributes while
// they are built, and an undo of the building removes the object as a whole.

#include <string>
#include <vector>

#include "host/base/max_types.h"
#include "host/plugin/superclass_ids.h"
#include "host/ref/reference_target.h"

class IMtlParams;
class ParamDlg;

class CustAttrib : public ReferenceTarget {
public:
    SClass_ID SuperClassID() override { return CUST_ATTRIB_CLASS_ID; }
    // The name the host shows for the attribute.
    virtual const MCHAR* GetName() { return L"Custom Attribute"; }
    // The attribute's pages in the material editor; none by default.
    virtual ParamDlg* CreateParamDlg(HWND /*hwMtlEdit*/, IMtlParams* /*imp*/) { return nullptr; }
};

inline constexpr Class_ID CUSTATTRIB_CONTAINER_CLASS_ID(0x5ddb3626, 0x23b708db);

// The custom attributes of an object as plug-ins see them: the host implements it
// (host::CustAttribContainer).
class ICustAttribContainer : public ReferenceTarget {
public:
    virtual int GetNumCustAttribs() = 0;
    // Null outside the list.
    virtual CustAttrib* GetCustAttrib(int i) = 0;
    // A null attribute, or one already in the list, changes nothing.
    virtual void AppendCustAttrib(CustAttrib* attribute) = 0;
    // Inserts before i (clamped to 0..count).
    virtual void InsertCustAttrib(int i, CustAttrib* attribute) = 0;
    // Removes attribute i; it is deleted when nothing else references it.
    virtual void RemoveCustAttrib(int i) = 0;
    // The object carrying the container.
    virtual Animatable* GetOwner() = 0;
};

namespace host {

class CustAttribContainer : public ICustAttribContainer {
public:
    // Made by Animatable::AllocCustAttribContainer; deleted with its owner.
    explicit CustAttribContainer(Animatable* owner) : owner(owner) {}
    ~CustAttribContainer() override;

    int GetNumCustAttribs() override { return static_cast<int>(attribs.size()); }
    CustAttrib* GetCustAttrib(int i) override;
    void AppendCustAttrib(CustAttrib* attribute) override;
    void InsertCustAttrib(int i, CustAttrib* attribute) override;
    void RemoveCustAttrib(int i) override;
    Animatable* GetOwner() override { return owner; }

    Class_ID ClassID() override { return CUSTATTRIB_CONTAINER_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = L"CustAttribContainer"; }
    int NumRefs() override { return GetNumCustAttribs(); }
    RefTargetHandle GetReference(int i) override { return GetCustAttrib(i); }
    void SetReference(int i, RefTargetHandle rtarg) override;
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
    void RefDeleted() override;

private:
    Animatable* owner;
    std::vector<CustAttrib*> attribs;
    bool editing = false;  // our own reference shifts, not a deleted attribute
};

}  // namespace host
