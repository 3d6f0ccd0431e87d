#pragma once
// A reference maker holds numbered references to targets. The host keeps each target's
// list of dependents in step with the references made through ReplaceReference.

#include <memory>
#include <vector>

#include "host/base/max_types.h"
#include "host/ref/animatable.h"
#include "host/ref/ref_link_list.h"
#include "host/ref/ref_types.h"

class ISave;  // host/scenefile
class ReferenceTarget;
class ILoad;  // host/scenefile

class ReferenceMaker : public Animatable {
public:
    ReferenceMaker();
    // Unregisters from every target still referenced (a safety net: makers should release
    // their references before they die); a target left without dependents is auto-deleted.
    ~ReferenceMaker() override;

    SClass_ID SuperClassID() override { return REF_MAKER_CLASS_ID; }

    virtual int NumRefs() { return 0; }
    virtual RefTargetHandle GetReference(int /*i*/) { return nullptr; }
    // Raw assignment of reference i; no message is sent from here and no dependents
    // are updated. Only the host's reference operations call it.
    virtual void SetReference(int /*i*/, RefTargetHandle /*rtarg*/) {}

    // Whether the reference to the target is a dependency: one the loop test follows. A
    // maker that only watches or lists its targets without depending on them (a monitor, an
    // indirect-reference container) answers FALSE, so a chain through it makes no loop.
    virtual BOOL IsRealDependency(ReferenceTarget* /*rtarg*/) { return TRUE; }

    // Makes, replaces or releases reference i.
    // - Fails (REF_FAIL, nothing changed) for an index outside 0..NumRefs()-1 or when the
    //   new target is a real dependency of this maker and is this maker or depends on it
    //   through any chain of real dependencies (IsRealDependency).
    // - While theHold is holding, puts a record that restores the old target on undo and
    //   keeps both targets alive as long as the record lives.
    // - With delOld, an old target that has no dependents left and that nothing keeps alive
    //   is deleted through DeleteThis.
    // - RefDeleted() is called when the reference went from a target to none.
    RefResult ReplaceReference(int which, RefTargetHandle newtarg, BOOL delOld = TRUE);
    RefResult DeleteReference(int i) { return ReplaceReference(i, nullptr); }
    RefResult DeleteAllRefs();
    // Index of the first reference to the target, or -1.
    int FindRef(RefTargetHandle rtarg);

    // A target this maker references sent a message. Answering REF_SUCCEED lets a change
    // travel on to this maker's own dependents (when it is a target).
    virtual RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget,
                                       PartID& partID, RefMessage message, BOOL propagate);
    // Called after one of this maker's references was deleted (set from a target to none),
    // and after a deleted target cleared it.
    virtual void RefDeleted() {}
    // The same, when an undo or redo cleared the reference.
    virtual void RefDeletedUndoRedo() {}

    virtual BOOL IsRefTarget() { return FALSE; }
    virtual BOOL IsRefMaker() { return TRUE; }

    virtual IOResult Save(ISave* /*isave*/) { return IO_OK; }
    virtual IOResult Load(ILoad* /*iload*/) { return IO_OK; }

    // Host internals. Records and the target's bookkeeping reach the maker through these.
    // They live in the maker itself: a scene holds hundreds of thousands of makers (every
    // parameter block is one), and state of their own on the heap cost each an allocation.
    struct HostState {
        // The targets this maker references through the host, each with its count of
        // references, so the destructor can unregister without asking the
        // already-destroyed subclass for its references.
        host::RefLinkList<ReferenceTarget> targets;
        // Expires with the maker; undo records and blocks check it before touching the
        // maker. Made when first asked for: most makers are never asked.
        std::weak_ptr<int> Token() {
            if (!token) token = std::make_shared<int>(0);
            return token;
        }
        std::shared_ptr<int> token;
    };
    HostState& Host() { return hostState; }

private:
    HostState hostState;
};
