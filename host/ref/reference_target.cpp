#include "host/ref/reference_target.h"

#include <algorithm>

#include "host/ref/cust_attrib.h"
#include "host/ref/ref_internal.h"
#include "host/ref/ref_message_suspend.h"
#include "host/ref/remap_dir.h"

ReferenceTarget::~ReferenceTarget() {
    // Dependents that still point here would dangle: clear their references raw.
    const std::vector<DependentEntry> left = dependents;
    for (const DependentEntry& e : left) {
        const int n = e.maker->NumRefs();
        for (int i = 0; i < n; ++i)
            if (e.maker->GetReference(i) == this) e.maker->SetReference(i, nullptr);
        host::detail::RemoveAllDependency(this, e.maker);
    }
}

RefResult ReferenceTarget::NotifyDependents(const Interval& changeInt, PartID partMask,
                                            RefMessage message, SClass_ID sclass, BOOL propagate,
                                            RefTargetHandle hTarg, int option) {
    if (RefMsgsDisabled() && message != REFMSG_TARGET_DELETED) return REF_SUCCEED;
    if (dependents.empty()) return REF_SUCCEED;
    std::vector<ReferenceMaker*> snapshot;
    snapshot.reserve(dependents.size());
    for (const DependentEntry& e : dependents)
        snapshot.push_back(e.maker);

    // A handler may drop the last reference to this target; deletion waits until the
    // whole message has been delivered.
    host::TargetKeepAlive self(this);
    for (ReferenceMaker* maker : snapshot) {
        auto still = std::find_if(dependents.begin(), dependents.end(),
                                  [&](const DependentEntry& e) { return e.maker == maker; });
        if (still == dependents.end()) continue;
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
    return dependents.empty() ? FALSE : TRUE;
}

void ReferenceTarget::BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {
    if (!from || !to || from == to) return;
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
    if (IsBeingDeleted(this) || !dependents.empty() || keepAlive > 0) return FALSE;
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
    while (!dependents.empty()) {
        ReferenceMaker* maker = dependents.front().maker;
        // The scan stops once every registered reference is cleared, so a maker holding
        // many targets (a table of nodes) is not scanned whole for each one deleted.
        int registered = dependents.front().refCount;
        for (int i = 0; registered > 0 && i < maker->NumRefs(); ++i) {
            if (maker->GetReference(i) != this) continue;
            maker->ReplaceReference(i, nullptr, FALSE);
            if (dependents.empty() || dependents.front().maker != maker) break;
            registered = dependents.front().refCount;
        }
        // References the host never registered leave the entry behind; drop it.
        if (!dependents.empty() && dependents.front().maker == maker)
            host::detail::RemoveAllDependency(this, maker);
    }
    self.Reset();  // deletes this target unless an undo record keeps it
    return REF_SUCCEED;
}

DependentIterator::DependentIterator(ReferenceTarget* target) : makers(host::Dependents(target)) {}

ReferenceMaker* DependentIterator::Next() {
    return next < makers.size() ? makers[next++] : nullptr;
}

namespace host {

std::vector<ReferenceMaker*> Dependents(ReferenceTarget* target) {
    std::vector<ReferenceMaker*> out;
    if (target == nullptr) return out;
    for (const auto& e : target->DependentEntries())
        out.push_back(e.maker);
    return out;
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
