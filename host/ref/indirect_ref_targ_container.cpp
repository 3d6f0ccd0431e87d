#include "host/ref/indirect_ref_targ_container.h"

#include <algorithm>

#include "host/ref/hold.h"
#include "host/ref/remap_dir.h"

namespace {

// Keeps the targets of an item change alive while the undo step lives, so that the
// owner's own undo can bring them back into the list.
class ItemKeepAliveRestore : public RestoreObj {
public:
    ItemKeepAliveRestore(ReferenceTarget* oldTarget, ReferenceTarget* newTarget)
        : oldTarget(oldTarget), newTarget(newTarget) {}
    void Restore(int /*isUndo*/) override {}
    void Redo() override {}
    std::wstring Description() override { return L"Container item"; }

private:
    host::TargetKeepAlive oldTarget;
    host::TargetKeepAlive newTarget;
};

}  // namespace

namespace host {

IIndirectRefTargContainer* NewIndirectRefTargContainer() {
    return new IndirectRefTargContainer();  // deleted through DeleteThis
}

IndirectRefTargContainer::~IndirectRefTargContainer() {
    // Nothing can undo into a container that is gone.
    theHold.Suspend();
    DeleteAllRefs();
    theHold.Resume();
}

RefTargetHandle IndirectRefTargContainer::GetItem(int i) const {
    return i >= 0 && i < GetNumItems() ? items[static_cast<std::size_t>(i)] : nullptr;
}

void IndirectRefTargContainer::SetReference(int i, RefTargetHandle rtarg) {
    if (i >= 0 && i < GetNumItems()) items[static_cast<std::size_t>(i)] = rtarg;
}

bool IndirectRefTargContainer::Assign(int i, RefTargetHandle target) {
    RefTargetHandle old = GetItem(i);
    if (old == target) return true;
    // Slot indices move with inserts and removals, so an index-keyed reference record
    // would restore the wrong slot; see the class comment.
    theHold.Suspend();
    RefResult r = ReplaceReference(i, target, FALSE);
    theHold.Resume();
    if (r != REF_SUCCEED) return false;
    if (theHold.Holding()) theHold.Put(new ItemKeepAliveRestore(old, target));
    if (old != nullptr) old->MaybeAutoDelete();
    return true;
}

void IndirectRefTargContainer::SetItem(int i, RefTargetHandle target) {
    if (i < 0) return;
    const bool grows = i >= GetNumItems();
    if (!grows && GetItem(i) == target) return;
    if (grows) items.resize(static_cast<std::size_t>(i) + 1, nullptr);
    Assign(i, target);
    Send(grows ? REFMSG_CONTAINER_ITEM_ADDED : REFMSG_CONTAINER_ITEM_SET);
}

int IndirectRefTargContainer::InsertItem(int i, RefTargetHandle target) {
    i = std::clamp(i, 0, GetNumItems());
    items.insert(items.begin() + i, nullptr);
    Assign(i, target);
    Send(REFMSG_CONTAINER_ITEM_ADDED);
    return i;
}

int IndirectRefTargContainer::AppendItem(RefTargetHandle target) {
    return InsertItem(GetNumItems(), target);
}

void IndirectRefTargContainer::RemoveItem(int i) {
    if (i < 0 || i >= GetNumItems()) return;
    Assign(i, nullptr);
    items.erase(items.begin() + i);
    Send(REFMSG_CONTAINER_ITEM_REMOVED);
}

RefResult IndirectRefTargContainer::NotifyRefChanged(const Interval& /*changeInt*/,
                                                     RefTargetHandle hTarget, PartID& /*partID*/,
                                                     RefMessage message, BOOL /*propagate*/) {
    if (message == REFMSG_TARGET_DELETED) deletedItem = hTarget;
    return REF_DONTCARE;
}

void IndirectRefTargContainer::RefDeleted() {
    // A deleted target clears its slots one by one; tell the owner once all are empty.
    if (deletedItem == nullptr) return;
    if (std::find(items.begin(), items.end(), deletedItem) != items.end()) return;
    deletedItem = nullptr;
    Send(REFMSG_REF_DELETED);
}

ReferenceTarget* IndirectRefTargContainer::Clone(RemapDir& remap) {
    // The clone lists the same items, or their clones when they were cloned alongside.
    IIndirectRefTargContainer* c = NewIndirectRefTargContainer();
    for (RefTargetHandle item : items) {
        RefTargetHandle mapped = item != nullptr ? remap.FindMapping(item) : nullptr;
        c->AppendItem(mapped != nullptr ? mapped : item);
    }
    BaseClone(this, c, remap);
    return c;
}

void IndirectRefTargContainer::Send(RefMessage message) {
    NotifyDependents(FOREVER, PART_ALL, message);
}

}  // namespace host
