#pragma once
// A reference target: something makers can reference. It knows its dependents, sends
// them messages, clones itself through a remap directory and is deleted by the host
// when the last reference to it goes and nothing keeps it alive.

#include <cstddef>
#include <utility>
#include <vector>

#include "host/base/max_types.h"
#include "host/ref/ref_link_list.h"
#include "host/ref/ref_types.h"
#include "host/ref/reference_maker.h"

class RemapDir;

class ReferenceTarget : public ReferenceMaker {
public:
    ReferenceTarget() = default;
    // Any dependent still referencing this target has that reference cleared (raw, no
    // message); DeleteMe is the orderly way to delete a referenced target.
    ~ReferenceTarget() override;

    SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
    BOOL IsRefTarget() override { return TRUE; }

    // Tells every dependent, in the order their first reference was made, through
    // NotifyRefChanged. sclass other than NOTIFY_ALL picks only the direct dependents of
    // that superclass. A dependent that answers REF_SUCCEED (with propagate on) passes the
    // message on to its own dependents, without the superclass filter; any other answer
    // stops it at that dependent only. hTarg is the target named to the dependents (this
    // target when null). While reference messages are disabled nothing is sent, except
    // REFMSG_TARGET_DELETED. Answers REF_SUCCEED.
    // Virtual, so a target can act on a message it sends itself before its dependents
    // hear of it (a name change refreshing the target's own editors).
    virtual RefResult NotifyDependents(const Interval& changeInt, PartID partMask,
                                       RefMessage message, SClass_ID sclass = NOTIFY_ALL,
                                       BOOL propagate = TRUE, RefTargetHandle hTarg = nullptr,
                                       int option = 0);

    BOOL HasDependents();
    // REF_FAIL when referencing this target from the maker would make a loop: the maker is
    // this target or something this target depends on through its references. Monitors and
    // indirect-reference containers are no dependencies, so the walk does not pass them.
    RefResult TestForLoop(const Interval& refInterval, RefMakerHandle hmaker);

    // Makes a copy whose references are the remap's clones of this target's references.
    // The default makes none.
    virtual ReferenceTarget* Clone(RemapDir& /*remap*/) { return nullptr; }
    // Copies the state the host keeps for every target from one object to its clone;
    // a class's Clone calls it once the clone's own state is set. The clone's custom
    // attributes become the remap's clones of the source's (host/ref/cust_attrib.h), and
    // its indirect references the source's: the remap's clone where this remap cloned the
    // target, else the target itself (host/ref/indirect_reference.h).
    virtual void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap);

    // Deletes this target when it has no dependents and nothing keeps it alive.
    // Answers TRUE when it was deleted (the pointer is then dangling).
    BOOL MaybeAutoDelete();
    // Deletes a target that may still be referenced: sends REFMSG_TARGET_DELETED to the
    // dependents, clears their references to it (each one's RefDeleted is called), then
    // deletes it unless an undo record or another holder keeps it alive.
    RefResult DeleteMe();

    // Host bookkeeping, reached through host::Dependents and host::TargetKeepAlive. An
    // entry's count is how many of the maker's references point here.
    using DependentList = host::RefLinkList<ReferenceMaker>;
    DependentList& DependentLinks() { return dependents; }
    int& KeepAliveCount() { return keepAlive; }

private:
    void ClearReferencesOf(ReferenceMaker* maker);

    DependentList dependents;  // in order of each maker's first reference
    int keepAlive = 0;
};

// Walks the dependents of a target in order; Next() answers null at the end.
class DependentIterator {
public:
    explicit DependentIterator(ReferenceTarget* target);
    ReferenceMaker* Next();
    void Reset() { next = 0; }

private:
    std::vector<ReferenceMaker*> makers;
    std::size_t next = 0;
};

namespace host {
// The dependents of a target in order (each maker once).
std::vector<ReferenceMaker*> Dependents(ReferenceTarget* target);

// Keeps a target from being auto-deleted while it lives; on release the target is deleted
// if it has no dependents and nothing else keeps it. Undo records use it for the targets
// they may bring back.
class TargetKeepAlive {
public:
    TargetKeepAlive() = default;
    explicit TargetKeepAlive(ReferenceTarget* target);
    TargetKeepAlive(const TargetKeepAlive& o) : TargetKeepAlive(o.target) {}
    TargetKeepAlive(TargetKeepAlive&& o) noexcept : target(o.target) { o.target = nullptr; }
    TargetKeepAlive& operator=(TargetKeepAlive o) noexcept {
        std::swap(target, o.target);
        return *this;
    }
    ~TargetKeepAlive() { Reset(); }
    void Reset();
    ReferenceTarget* Get() const { return target; }

private:
    ReferenceTarget* target = nullptr;
};
}  // namespace host
