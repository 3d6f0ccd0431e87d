#pragma once
// Small reference targets for the reference-system tests. Each reports its deletion and
// the messages it receives to a shared Journal, so tests never touch a deleted object.

#include <functional>
#include <string>
#include <vector>

#include "host/ref/ref_types.h"
#include "host/ref/reference_target.h"
#include "host/ref/remap_dir.h"

namespace reftest {

struct Journal {
    std::vector<std::string> deleted;   // names, in order of deletion
    std::vector<std::string> messages;  // "<receiver> <message> from <sender>"
    int clones = 0;
};

class Obj : public ReferenceTarget {
public:
    Obj(Journal& journal, std::string name, int refCount = 2, SClass_ID sclass = 0x9000)
        : journal(journal), name(std::move(name)), refs(refCount, nullptr), sclass(sclass) {}
    ~Obj() override {
        DeleteAllRefs();
        journal.deleted.push_back(name);
    }

    const std::string& Name() const { return name; }
    RefTargetHandle Ref(int i) const { return refs[static_cast<std::size_t>(i)]; }

    SClass_ID SuperClassID() override { return sclass; }
    int NumRefs() override { return static_cast<int>(refs.size()); }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < NumRefs() ? refs[static_cast<std::size_t>(i)] : nullptr;
    }
    void SetReference(int i, RefTargetHandle r) override {
        if (i >= 0 && i < NumRefs()) refs[static_cast<std::size_t>(i)] = r;
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                               RefMessage message, BOOL) override {
        auto* sender = dynamic_cast<Obj*>(hTarget);
        journal.messages.push_back(name + " " + std::to_string(message) + " from " +
                                   (sender != nullptr ? sender->Name() : std::string("?")));
        if (onMessage) onMessage(message);
        return answer;
    }
    void RefDeleted() override { ++refDeletedCalls; }
    void RefDeletedUndoRedo() override { ++refDeletedUndoRedoCalls; }
    ReferenceTarget* Clone(RemapDir& remap) override {
        auto* c = new Obj(journal, name + "'", NumRefs(), sclass);
        ++journal.clones;
        for (int i = 0; i < NumRefs(); ++i)
            c->ReplaceReference(i, remap.CloneRef(Ref(i)));
        BaseClone(this, c, remap);
        return c;
    }

    // Stack objects are released by the host like any other but must not be deleted.
    void DeleteThis() override {
        if (heap) delete this;
    }

    bool heap = true;
    RefResult answer = REF_SUCCEED;
    std::function<void(RefMessage)> onMessage;
    int refDeletedCalls = 0;
    int refDeletedUndoRedoCalls = 0;

private:
    Journal& journal;
    std::string name;
    std::vector<RefTargetHandle> refs;
    SClass_ID sclass;
};

inline bool Deleted(const Journal& j, const std::string& name) {
    for (const auto& n : j.deleted)
        if (n == name) return true;
    return false;
}

}  // namespace reftest
