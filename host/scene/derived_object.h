#pragma once
// The derived object: a node's modifier stack over its base object. References: 0 the base
// object, then one per modifier, top of the stack first (index 0 is applied last).
// Evaluation caches the result by the validity of each channel.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "host/base/tab.h"
#include "host/pb2/function_publishing.h"
#include "host/ref/post_load_callback.h"
#include "host/scene/modifier.h"
#include "host/scene/object.h"

// A node's modifier stack as plug-ins see it: the host implements it (host::DerivedObject).
class IDerivedObject : public Object {
public:
    // Puts mod on the stack before index `before` (0 = top), with its own context when mc is
    // null (the stack then owns mc).
    virtual void AddModifier(Modifier* mod, ModContext* mc = nullptr, int before = 0) = 0;
    virtual void DeleteModifier(int index = 0) = 0;
    virtual int NumModifiers() = 0;
    // Null outside 0..NumModifiers()-1; index 0 is the top of the stack.
    virtual Modifier* GetModifier(int index) = 0;
};

namespace host {

class DerivedObject : public IDerivedObject {
public:
    DerivedObject();
    ~DerivedObject() override;

    SClass_ID SuperClassID() override { return GEN_DERIVOB_CLASS_ID; }
    Class_ID ClassID() override { return derivObjClassID; }
    void GetClassName(MSTR& s) override { s = L"Derived Object"; }
    Object* FindBaseObject() override;
    int CanConvertToType(Class_ID obtype) override;
    int IsRenderable() override;
    BOOL IsShapeObject() override;

    int NumRefs() override { return 1 + NumModifiers(); }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle rtarg) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // Scene files: the modifier count (the references that follow need their slots), then
    // each application's local data, which its modifier reads once the stack stands.
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    // A modifier deleted elsewhere leaves the stack.
    void RefDeleted() override { DropEmptySlots(); }

    void AddModifier(Modifier* mod, ModContext* mc = nullptr, int before = 0) override;
    void DeleteModifier(int index = 0) override { RemoveModifier(index); }
    int NumModifiers() override { return static_cast<int>(mods.size()); }
    Modifier* GetModifier(int index) override;

    Object* GetObjRef() { return base; }
    void ReferenceObject(Object* obj);
    ModContext* GetModContext(int index);
    // Inserts at index (0 = top; clamped to the stack) with a context of its own when mc is
    // null. Answers false for null, and then deletes mc.
    bool InsertModifier(Modifier* mod, int index = 0, ModContext* mc = nullptr);
    // False for an index outside the stack.
    bool RemoveModifier(int index);
    // The stack index of mod, or -1.
    int FindModifier(Modifier* mod) const;
    // The modifiers of the stack, top first; with includeDisabled false the disabled ones
    // are left out. Replaces out's contents.
    void GetModifierList(Tab<Modifier*>& out, BOOL includeDisabled);

    // The result of the stack at t for the node (world-space modifiers included), cached
    // while t lies inside every channel's validity and the transform's.
    ObjectState Eval(TimeValue t, INode* node);
    using Object::Eval;
    // Drops the cached result; the next Eval runs the stack again.
    void InvalidateCache();
    // How many times the stack really ran (for the host program's statistics and tests).
    int EvaluationCount() const { return evaluations; }

private:
    struct ObjectDeleter {
        void operator()(Object* o) const;
    };
    struct Entry {
        Modifier* mod = nullptr;
        std::unique_ptr<ModContext> mc;
    };

    void DropEmptySlots();

    // Hands the loaded local data to the modifiers once the file's references are set.
    class LocalDataLoader : public PostLoadCallback {
    public:
        explicit LocalDataLoader(DerivedObject& owner) : owner(owner) {}
        void proc(ILoad* iload) override;
        std::vector<std::pair<int, std::vector<std::uint8_t>>> pending;  // stack index, chunk

    private:
        DerivedObject& owner;
    };

    Object* base = nullptr;
    std::vector<Entry> mods;  // top of the stack first
    // The cached result: the object (owned when the pipeline made it) and its state.
    std::unique_ptr<Object, ObjectDeleter> ownedResult;
    ObjectState cached;
    bool cacheValid = false;
    int evaluations = 0;
    LocalDataLoader localDataLoader{*this};
};

}  // namespace host
