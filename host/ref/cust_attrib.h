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

class ICustAttribContainer : public ReferenceTarget {
public:
    // Made by Animatable::AllocCustAttribContainer; deleted with its owner.
    explicit ICustAttribContainer(Animatable* owner) : owner(owner) {}
    ~ICustAttribContainer() override;

    int GetNumCustAttribs() const { return static_cast<int>(attribs.size()); }
    // Null outside the list.
    CustAttrib* GetCustAttrib(int i) const;
    // A null attribute, or one already in the list, changes nothing.
    void AppendCustAttrib(CustAttrib* attribute);
    // Inserts before i (clamped to 0..count).
    void InsertCustAttrib(int i, CustAttrib* attribute);
    // Removes attribute i; it is deleted when nothing else references it.
    void RemoveCustAttrib(int i);
    // The object carrying the container.
    Animatable* GetOwner() const { return owner; }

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
