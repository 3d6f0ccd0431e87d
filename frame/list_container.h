#pragma once
// Keeping a host reference-target container in step with a list parameter, and the
// one-call "this object changed" message.

#include <iparamb2.h>
#include <tab.h>

class IIndirectRefTargContainer;
class IParamBlock2;
class ReferenceMaker;
class ReferenceTarget;

// Mixin of an owner that mirrors list parameters in reference-target containers.
class Param2IRefTargContainerUser {
public:
    virtual ~Param2IRefTargContainerUser() = default;
    // The container that mirrors the list parameter `id`, or null when it has none.
    virtual IIndirectRefTargContainer* GetContainer(ParamID id) = 0;
};

// Parameter accessor base that replays every insertion, append and deletion of a list
// parameter on the owner's container. Derived accessors call TabChanged from their own.
class Param2IRefTargContainerAccessor : public PBAccessor {
public:
    // `tab` is the list after the change; positions in the container are those of the
    // list. Owners without the mixin, parameters without a container, other change kinds
    // and counts below 1 change nothing.
    void TabChanged(tab_changes change, Tab<PB2Value>* tab, ReferenceMaker* owner, ParamID id,
                    int tabIndex, int count) override;

protected:
    // Brings the container to the table's count and entries: count changes (also those undo
    // and redo report after putting entries back) are not replayed by TabChanged. A target
    // the container refuses (one that references the owner, which would close a reference
    // loop) leaves an empty entry, so the table never keeps a pointer nobody references.
    static void Align(Tab<PB2Value>* tab, IIndirectRefTargContainer* container);
};

// Accessor of a list whose entries the owner's container references (the block keeps plain
// pointers): reads and writes go through the container, and every table change is replayed
// on it and aligned. ListChanged follows each write and table change.
class ContainerListAccessor : public Param2IRefTargContainerAccessor {
public:
    void Get(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t,
             Interval& valid) override;
    void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override;
    void TabChanged(tab_changes change, Tab<PB2Value>* tab, ReferenceMaker* owner, ParamID id,
                    int tabIndex, int count) override;

protected:
    virtual void ListChanged(ReferenceMaker* /*owner*/, ParamID /*id*/) {}

private:
    static IIndirectRefTargContainer* ContainerOf(ReferenceMaker* owner, ParamID id);
};

// Clears the entries of list `id` whose target the container lost (deleted targets), without
// an undo record, which must not keep the old pointer; then tells the owner's dependents.
void DropDeletedEntries(IParamBlock2* block, ParamID id, IIndirectRefTargContainer* container,
                        ReferenceTarget* owner);

// Tells the object's dependents that it changed (REFMSG_CHANGE over all time, all parts).
void NotifyChanged(ReferenceTarget* object);
