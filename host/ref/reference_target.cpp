#include "host/ref/reference_target.h"

#include <algorithm>

#include "host/ref/cust_attrib.h"
#include "host/ref/indirect_reference.h"
#include "host/ref/ref_internal.h"
#include "host/ref/ref_message_suspend.h"
#include "host/ref/remap_dir.h"

ReferenceTarget::~ReferenceTarget() {
    // Dependents that still point here would dangle: clear their references raw.
    for (ReferenceMaker* maker : dependents.Items()) {
        const int n = maker->NumRefs();
        for (int i = 0; i < n; ++i)
            if (maker->GetReference(i) == this) maker->SetReference(i, nullptr);
        host::detail::RemoveAllDependency(this, maker);
    }
}

RefResult ReferenceTarget::NotifyDependents(const Interval& changeInt, PartID partMask,
                                            RefMessage message, SClass_ID sclass, BOOL propagate,
                                            RefTargetHandle hTarg, int option) {
    if (RefMsgsDisabled() && message != REFMSG_TARGET_DELETED) return REF_SUCCEED;
    if (dependents.Empty()) return REF_SUCCEED;
    const std::vector<ReferenceMaker*> snapshot = dependents.Items();

    // A handler may drop the last reference to this target; deletion waits until the
    // whole message has been delivered.
    host::TargetKeepAlive self(this);
    for (ReferenceMaker* maker : snapshot) {
        if (dependents.Find(maker) == nullptr) continue;  // dropped by an earlier handler
        if (sclass != NOTIFY_ALL && maker->SuperClassID() != sclass) continue;
        PartID part = partMask;
        RefResult r = maker->NotifyRefChanged(changeInt, hTarg != nullptr ? hTarg : this, part,
                                              message, propagate);
        if (r != REF_SUCCEED || !propagate || !maker->IsRefTarget()) continue;
        if (auto* up = dynamic_cast<ReferenceTarget*>(maker))
            up->NotifyDependents(changeInt, part, message, NOTIFY_ALL, propagate, nullptr, option);
    }
    return REF_SUCCEED;
}

BOOL ReferenceTarget::HasDependents() {
    return dependents.Empty() ? FALSE : TRUE;
}

RefResult ReferenceTarget::TestForLoop(const Interval& /*refInterval*/, RefMakerHandle hmaker) {
    if (hmaker == nullptr) return REF_SUCCEED;
    return host::detail::DependsOn(this, hmaker) ? REF_FAIL : REF_SUCCEED;
}

namespace {

void CloneIndirectReferences(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {
    auto* source =
        static_cast<IIndirectReferenceMaker*>(from->GetInterface(IID_IINDIRECTREFERENCEMAKER));
    auto* target =
        static_cast<IIndirectReferenceMaker*>(to->GetInterface(IID_IINDIRECTREFERENCEMAKER));
    if (!source || !target) return;
    const int n = std::min(source->NumIndirectRefs(), target->NumIndirectRefs());
    for (int i = 0; i < n; ++i) {
        RefTargetHandle r = source->GetIndirectReference(i);
        RefTargetHandle cloned = r ? remap.FindMapping(r) : nullptr;
        target->SetIndirectReference(i, cloned ? cloned : r);
    }
}

}  // namespace

void ReferenceTarget::BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {
    if (!from || !to || from == to) return;
    CloneIndirectReferences(from, to, remap);
    // The clone carries clones of the source's attributes, and only those: attributes its
    // constructor attached already are replaced, so a clone never ends up with two.
    ICustAttribContainer* source = from->GetCustAttribContainer();
    ICustAttribContainer* target = to->GetCustAttribContainer();
    if (target)
        while (target->GetNumCustAttribs() > 0)
            target->RemoveCustAttrib(target->GetNumCustAttribs() - 1);
    if (!source || source->GetNumCustAttribs() == 0) return;
    to->AllocCustAttribContainer();
    target = to->GetCustAttribContainer();
    for (int i = 0; i < source->GetNumCustAttribs(); ++i) {
        auto* copy = static_cast<CustAttrib*>(remap.CloneRef(source->GetCustAttrib(i)));
        if (copy) target->AppendCustAttrib(copy);
    }
}

namespace {

// Targets inside their DeleteThis. Kept outside the object so that a class whose
// DeleteThis keeps the object (a static instance) can be released again later.
std::vector<const ReferenceTarget*>& BeingDeleted() {
    static thread_local std::vector<const ReferenceTarget*> list;
    return list;
}

bool IsBeingDeleted(const ReferenceTarget* t) {
    const auto& list = BeingDeleted();
    return std::find(list.begin(), list.end(), t) != list.end();
}

}  // namespace

BOOL ReferenceTarget::MaybeAutoDelete() {
    if (IsBeingDeleted(this) || !dependents.Empty() || keepAlive > 0) return FALSE;
    BeingDeleted().push_back(this);
    DeleteThis();
    auto& list = BeingDeleted();
    list.erase(std::find(list.begin(), list.end(), this));
    return TRUE;
}

RefResult ReferenceTarget::DeleteMe() {
    if (IsBeingDeleted(this)) return REF_FAIL;
    host::TargetKeepAlive self(this);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_TARGET_DELETED, NOTIFY_ALL, FALSE);
    while (DependentList::Entry* front = dependents.Front())
        ClearReferencesOf(front->item);
    self.Reset();  // deletes this target unless an undo record keeps it
    return REF_SUCCEED;
}

void ReferenceTarget::ClearReferencesOf(ReferenceMaker* maker) {
    // A maker holding many targets (a table of nodes) must not be scanned whole for each
    // one deleted: the slot of the latest reference is tried first, and a scan stops once
    // every registered reference is cleared.
    const DependentList::Entry* entry = dependents.Find(maker);
    const int slot = entry->slot;
    if (entry->count == 1 && slot >= 0 && slot < maker->NumRefs() &&
        maker->GetReference(slot) == this) {
        maker->ReplaceReference(slot, nullptr, FALSE);
    } else {
        for (int i = 0; i < maker->NumRefs(); ++i) {
            if (maker->GetReference(i) != this) continue;
            maker->ReplaceReference(i, nullptr, FALSE);
            if (dependents.Find(maker) == nullptr) break;
        }
    }
    // A handler may have moved the maker's references while they were cleared (a table
    // closing the gap of an emptied entry), so the scan above can miss some; look again
    // from the start, once for each registered reference left.
    entry = dependents.Find(maker);
    for (int left = entry != nullptr ? entry->count : 0; left > 0; --left) {
        const int i = maker->FindRef(this);
        if (i < 0) break;
        maker->ReplaceReference(i, nullptr, FALSE);
    }
    if (dependents.Find(maker) == nullptr) return;
    // References the host never registered leave the entry behind; drop it.
    host::detail::RemoveAllDependency(this, maker);
}

DependentIterator::DependentIterator(ReferenceTarget* target) : makers(host::Dependents(target)) {}

ReferenceMaker* DependentIterator::Next() {
    return next < makers.size() ? makers[next++] : nullptr;
}

namespace host {

std::vector<ReferenceMaker*> Dependents(ReferenceTarget* target) {
    if (target == nullptr) return {};
    return target->DependentLinks().Items();
}

TargetKeepAlive::TargetKeepAlive(ReferenceTarget* t) : target(t) {
    if (target != nullptr) ++target->KeepAliveCount();
}

void TargetKeepAlive::Reset() {
    ReferenceTarget* t = target;
    target = nullptr;
    if (t != nullptr && --t->KeepAliveCount() == 0) t->MaybeAutoDelete();
}

}  // namespace host
