#include "host/ref/reference_maker.h"

#include <algorithm>
#include <unordered_set>

#include "host/ref/hold.h"
#include "host/ref/ref_internal.h"
#include "host/ref/reference_target.h"

namespace host::detail {

void AddDependent(ReferenceTarget* target, ReferenceMaker* maker, int slot) {
    target->DependentLinks().Add(maker, slot);
    maker->Host().targets.Add(target, slot);
}

bool RemoveDependent(ReferenceTarget* target, ReferenceMaker* maker) {
    // A raw reference the host never registered has no entry.
    if (!target->DependentLinks().RemoveOne(maker)) return false;
    maker->Host().targets.RemoveOne(target);
    return true;
}

void RemoveAllDependency(ReferenceTarget* target, ReferenceMaker* maker) {
    target->DependentLinks().RemoveAll(maker);
    maker->Host().targets.RemoveAll(target);
}

namespace {

// Scratch of a walk below a target, reused from walk to walk so that the check made on
// every ReplaceReference allocates nothing. Most walks meet a handful of makers, which a
// scan of `seen` tells apart quicker than a set; a longer walk moves on to a set.
struct DependencyWalk {
    std::vector<ReferenceMaker*> stack;
    std::vector<ReferenceMaker*> seen;
    bool busy = false;  // a maker's GetReference may start another walk
};

constexpr std::size_t SeenScanLimit = 32;

bool Walk(DependencyWalk& w, ReferenceTarget* target, ReferenceMaker* maker) {
    w.stack.assign(1, target);
    w.seen.assign(1, target);
    std::unordered_set<ReferenceMaker*> seenSet;  // allocates only when used
    const auto firstVisit = [&](ReferenceMaker* r) {
        if (w.seen.size() < SeenScanLimit) {
            if (std::find(w.seen.begin(), w.seen.end(), r) != w.seen.end()) return false;
            w.seen.push_back(r);
            return true;
        }
        if (seenSet.empty()) seenSet.insert(w.seen.begin(), w.seen.end());
        return seenSet.insert(r).second;
    };
    while (!w.stack.empty()) {
        ReferenceMaker* m = w.stack.back();
        w.stack.pop_back();
        if (m == maker) return true;
        const int n = m->NumRefs();
        for (int i = 0; i < n; ++i) {
            ReferenceTarget* r = m->GetReference(i);
            if (r != nullptr && m->IsRealDependency(r) && firstVisit(r)) w.stack.push_back(r);
        }
    }
    return false;
}

}  // namespace

bool DependsOn(ReferenceTarget* target, ReferenceMaker* maker) {
    thread_local DependencyWalk reused;
    if (reused.busy) {
        DependencyWalk own;
        return Walk(own, target, maker);
    }
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(reused.busy);
    return Walk(reused, target, maker);
}

}  // namespace host::detail

namespace {

// Points reference i of the maker from oldTarget to newTarget, keeping dependents in step.
// Answers whether the old reference was one the host had registered.
bool SwapReference(ReferenceMaker* maker, int i, ReferenceTarget* oldTarget,
                   ReferenceTarget* newTarget) {
    if (newTarget != nullptr) host::detail::AddDependent(newTarget, maker, i);
    maker->SetReference(i, newTarget);
    return oldTarget != nullptr && host::detail::RemoveDependent(oldTarget, maker);
}

// Undo of one reference change, keyed by the reference's index.
class RefChangeRestore : public RestoreObj {
public:
    RefChangeRestore(ReferenceMaker* maker, int which, ReferenceTarget* oldTarget,
                     ReferenceTarget* newTarget)
        : maker(maker),
          token(maker->Host().Token()),
          which(which),
          oldTarget(oldTarget),
          newTarget(newTarget) {}

    void Restore(int /*isUndo*/) override { Point(oldTarget.Get()); }
    void Redo() override { Point(newTarget.Get()); }
    std::wstring Description() override { return L"Reference change"; }

private:
    void Point(ReferenceTarget* to) {
        if (token.expired() || which >= maker->NumRefs()) return;
        ReferenceTarget* current = maker->GetReference(which);
        if (current == to) return;
        const bool released = SwapReference(maker, which, current, to);
        if (to == nullptr) maker->RefDeletedUndoRedo();
        if (released) current->MaybeAutoDelete();
    }

    ReferenceMaker* maker;
    std::weak_ptr<int> token;
    int which;
    host::TargetKeepAlive oldTarget;
    host::TargetKeepAlive newTarget;
};

}  // namespace

ReferenceMaker::ReferenceMaker() = default;

ReferenceMaker::~ReferenceMaker() {
    hostState.token.reset();
    const std::vector<ReferenceTarget*> held = hostState.targets.Items();
    // Keep them all until every dependency is gone: deleting one may cascade to another.
    std::vector<host::TargetKeepAlive> keep(held.begin(), held.end());
    for (ReferenceTarget* t : held)
        host::detail::RemoveAllDependency(t, this);
    keep.clear();
}

RefResult ReferenceMaker::ReplaceReference(int which, RefTargetHandle newtarg, BOOL delOld) {
    if (which < 0 || which >= NumRefs()) return REF_FAIL;
    ReferenceTarget* old = GetReference(which);
    if (old == newtarg) return REF_SUCCEED;
    if (newtarg != nullptr && IsRealDependency(newtarg) && host::detail::DependsOn(newtarg, this))
        return REF_FAIL;
    if (theHold.Holding()) theHold.Put(new RefChangeRestore(this, which, old, newtarg));
    // A raw reference (set without the host) may be shared with others the host does not
    // know of, so only a registered one can make the old target unreferenced.
    const bool released = SwapReference(this, which, old, newtarg);
    if (newtarg == nullptr) RefDeleted();
    if (released && delOld) old->MaybeAutoDelete();
    return REF_SUCCEED;
}

RefResult ReferenceMaker::DeleteAllRefs() {
    for (int i = 0; i < NumRefs(); ++i)
        if (GetReference(i) != nullptr) DeleteReference(i);
    return REF_SUCCEED;
}

int ReferenceMaker::FindRef(RefTargetHandle rtarg) {
    const int n = NumRefs();
    for (int i = 0; i < n; ++i)
        if (GetReference(i) == rtarg) return i;
    return -1;
}

RefResult ReferenceMaker::NotifyRefChanged(const Interval& /*changeInt*/,
                                           RefTargetHandle /*hTarget*/, PartID& /*partID*/,
                                           RefMessage /*message*/, BOOL /*propagate*/) {
    return REF_SUCCEED;
}
