#pragma once
// An ordered list of reference targets held as references, so that each item has the
// container among its dependents and the container hears when an item is deleted. The
// items are indirect references: the container lists them without depending on them, so
// the loop test does not pass through it (an item may itself reach the container, as two
// materials listing each other's objects do).
//
// Messages the container sends to its own dependents after an item change:
//   REFMSG_CONTAINER_ITEM_ADDED (640)   InsertItem, AppendItem, SetItem beyond the count
//   REFMSG_CONTAINER_ITEM_REMOVED (641) RemoveItem
//   REFMSG_CONTAINER_ITEM_SET (642)     SetItem of an existing item
//   REFMSG_REF_DELETED (562)            an item's target was deleted; its slot is now empty
// Messages from the items themselves stop at the container.
//
// Undo: the container records no structural undo of its own (the owner's list parameter
// rebuilds it through its table-change callback); while theHold is holding, targets it
// lets go of are kept alive for as long as the undo step lives.

#include <vector>

#include "host/base/max_types.h"
#include "host/ref/reference_target.h"

inline constexpr Class_ID INDIRECT_REFTARG_CONTAINER_CLASS_ID(0x28de7aca, 0x78236a6f);

// The interface plug-ins reach; the host implements it (host::IndirectRefTargContainer).
class IIndirectRefTargContainer : public ReferenceTarget {
public:
    virtual int GetNumItems() const = 0;
    // The item at i, or null outside the list.
    virtual ReferenceTarget* GetItem(int i) const = 0;
    // Answers the new item's index.
    virtual int AppendItem(ReferenceTarget* ref) = 0;
    // Sets item i; an index at or beyond the count first grows the list with empty items.
    // A negative index changes nothing.
    virtual void SetItem(int i, ReferenceTarget* ref) = 0;
    // Inserts before i (i is clamped to 0..count); answers the new item's index.
    virtual int InsertItem(int i, ReferenceTarget* ref) = 0;
    // Removes item i; an index outside the list changes nothing.
    virtual void RemoveItem(int i) = 0;

    SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
    Class_ID ClassID() override { return INDIRECT_REFTARG_CONTAINER_CLASS_ID; }
};

namespace host {

// A new empty container; it is deleted like any target (DeleteThis, or auto-delete when its
// last dependent lets go). Plug-ins make one through CreateInstance with the class id above.
IIndirectRefTargContainer* NewIndirectRefTargContainer();

class IndirectRefTargContainer : public IIndirectRefTargContainer {
public:
    ~IndirectRefTargContainer() override;

    int GetNumItems() const override { return static_cast<int>(items.size()); }
    ReferenceTarget* GetItem(int i) const override;
    int AppendItem(ReferenceTarget* ref) override;
    void SetItem(int i, ReferenceTarget* ref) override;
    int InsertItem(int i, ReferenceTarget* ref) override;
    void RemoveItem(int i) override;

    void GetClassName(MSTR& s) override { s = L"IIndirectRefTargContainer"; }

    int NumRefs() override { return GetNumItems(); }
    BOOL IsRealDependency(ReferenceTarget* /*rtarg*/) override { return FALSE; }
    RefTargetHandle GetReference(int i) override { return GetItem(i); }
    void SetReference(int i, RefTargetHandle rtarg) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    void RefDeleted() override;
    ReferenceTarget* Clone(RemapDir& remap) override;

private:
    IndirectRefTargContainer() = default;
    friend IIndirectRefTargContainer* NewIndirectRefTargContainer();
    void Send(RefMessage message);
    // Points slot i at target through the host (references and dependents in step).
    bool Assign(int i, RefTargetHandle target);

    std::vector<RefTargetHandle> items;
    RefTargetHandle deletedItem = nullptr;  // set by REFMSG_TARGET_DELETED, cleared by RefDeleted
};

}  // namespace host
