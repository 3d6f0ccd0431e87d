#pragma once
// A parameter block: the values of one ParamBlockDesc2 for one owner. It is a reference
// target the owner references (usually through MakeAutoParamBlocks); nodes, materials,
// maps and reference targets in it are held as its own references unless the parameter
// says P_NO_REF (plain pointers) or P_OWNERS_REF (the owner's reference ref_no holds
// it; single values only, a table with the flag is held by the block).
//
// A table entry whose target is deleted becomes empty (the count stays); the block then
// reports tab_ref_deleted to the accessor and sends REFMSG_SUBANIM_STRUCTURE_CHANGED and
// REFMSG_REF_DELETED. Every count change reaches the accessor's TabChanged (ResetAll
// reports the old entries deleted and the new ones appended), and the undo or redo of a
// single table entry reports tab_setcount with the unchanged count, so mirrors of a table
// never keep an entry the table lost.
//
// Every set notifies the dependents with REFMSG_CHANGE after recording the parameter in
// LastNotifyParamID. A set that changes a value while theHold is holding puts one undo
// record; table edits are undoable too, and their undo and redo call the accessor's
// TabChanged with the inverse (undo) or the original (redo) change. Values are not
// animated: every read leaves a validity of FOREVER unless the accessor narrows it.
//
// Object values are borrowed pointers; typed reads of nodes, materials and maps are
// templates so that this header needs none of those classes (include the class's header
// where you read one).

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "host/base/geom.h"
#include "host/base/max_types.h"
#include "host/base/tab.h"
#include "host/pb2/param_types.h"
#include "host/plugin/superclass_ids.h"
#include "host/ref/reference_target.h"

class IParamMap2;
class INode;
class Mtl;
class Texmap;
class ParamBlockDesc2;
struct ParamDef;

constexpr Class_ID ParamBlock2ClassID{PARAMETER_BLOCK2_CLASS_ID, 0};

class IParamBlock2 : public ReferenceTarget {
public:
    // Made only by CreateParameterBlock2 (the parameters live in the block's own
    // allocation); the host deletes blocks through DeleteThis.
    ~IParamBlock2() override;
    static void operator delete(void* p);

    // The members the SDK declares pure are the host block's (CreateParameterBlock2); their
    // definitions here are what it answers.
    virtual ParamBlockDesc2* GetDesc() = 0;
    // The descriptor, as the host hands it out to be released again (nothing to release).
    ParamBlockDesc2* GetParamBlockDesc() const { return desc; }
    virtual void ReleaseDesc() = 0;
    virtual BlockID ID() = 0;
    // The owner given at creation (null once it is destroyed); a block made without one
    // (a clone) answers its first dependent, which is the object that took it.
    virtual ReferenceMaker* GetOwner() = 0;
    void SetOwner(ReferenceMaker* newOwner);

    // The parameter map with that id showing this block, or null (host/pb2/param_map2.h).
    IParamMap2* GetMap(MapID id = 0);

    // The parameter of the last change this block reported (-1: none, or the whole block),
    // and the table entry of it (-1 when not an entry).
    ParamID LastNotifyParamID() const { return lastNotifyId; }
    int LastNotifyTabIndex() const { return lastNotifyTabIndex; }

    // Typed reads at time t. FALSE for an unknown id, an entry out of range or a value of
    // another kind; the value and `valid` are then unchanged.
    BOOL GetValue(ParamID id, TimeValue t, int& v, Interval& valid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, float& v, Interval& valid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, Point3& v, Interval& valid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, Color& v, Interval& valid, int tabIndex = 0);
    // Text points into the block; valid until the parameter changes.
    BOOL GetValue(ParamID id, TimeValue t, const MCHAR*& v, Interval& valid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, ReferenceTarget*& v, Interval& valid, int tabIndex = 0);
    BOOL GetValue(ParamID id, TimeValue t, PBBitmap*& v, Interval& valid, int tabIndex = 0);
    // Nodes, materials, maps and other targets, for a parameter of any object type.
    template <class T>
    requires std::is_class_v<T> BOOL GetValue(ParamID id, TimeValue t, T*& v, Interval& valid,
                                              int tabIndex = 0) {
        ReferenceTarget* r = nullptr;
        if (!GetValue(id, t, r, valid, tabIndex)) return FALSE;
        v = static_cast<T*>(r);
        return TRUE;
    }

    // Typed sets (explicit: the accessor's Set runs first). Ranges are not enforced.
    // FALSE for an unknown id, an entry out of range or a value of another kind.
    virtual BOOL SetValue(ParamID id, TimeValue t, int v, int tabIndex = 0) = 0;
    virtual BOOL SetValue(ParamID id, TimeValue t, float v, int tabIndex = 0) = 0;
    virtual BOOL SetValue(ParamID id, TimeValue t, Point3& v, int tabIndex = 0) = 0;
    virtual BOOL SetValue(ParamID id, TimeValue t, Color& v, int tabIndex = 0) = 0;
    BOOL SetValue(ParamID id, TimeValue t, const MCHAR* v, int tabIndex = 0);
    BOOL SetValue(ParamID id, TimeValue t, ReferenceTarget* v, int tabIndex = 0);
    BOOL SetValue(ParamID id, TimeValue t, PBBitmap* v, int tabIndex = 0);

    // Conveniences; a failed read answers 0, black, empty or null.
    int GetInt(ParamID id, TimeValue t = 0, int tabIndex = 0);
    int GetInt(ParamID id, TimeValue t, Interval& valid, int tabIndex = 0);
    float GetFloat(ParamID id, TimeValue t = 0, int tabIndex = 0);
    float GetFloat(ParamID id, TimeValue t, Interval& valid, int tabIndex = 0);
    Color GetColor(ParamID id, TimeValue t = 0, int tabIndex = 0);
    Color GetColor(ParamID id, TimeValue t, Interval& valid, int tabIndex = 0);
    Point3 GetPoint3(ParamID id, TimeValue t = 0, int tabIndex = 0);
    Point3 GetPoint3(ParamID id, TimeValue t, Interval& valid, int tabIndex = 0);
    // Points into the block; valid until the parameter changes.
    const MCHAR* GetStr(ParamID id, TimeValue t = 0, int tabIndex = 0);
    const MCHAR* GetStr(ParamID id, TimeValue t, Interval& valid, int tabIndex = 0);
    ReferenceTarget* GetReferenceTarget(ParamID id, TimeValue t = 0, int tabIndex = 0);
    ReferenceTarget* GetReferenceTarget(ParamID id, TimeValue t, Interval& valid, int tabIndex = 0);
    PBBitmap* GetBitmap(ParamID id, TimeValue t = 0, int tabIndex = 0);
    template <class T = INode>
    T* GetINode(ParamID id, TimeValue t = 0, int tabIndex = 0) {
        return static_cast<T*>(GetReferenceTarget(id, t, tabIndex));
    }
    template <class T = INode>
    T* GetINode(ParamID id, TimeValue t, Interval& valid, int tabIndex = 0) {
        return static_cast<T*>(GetReferenceTarget(id, t, valid, tabIndex));
    }
    template <class T = Mtl>
    T* GetMtl(ParamID id, TimeValue t = 0, int tabIndex = 0) {
        return static_cast<T*>(GetReferenceTarget(id, t, tabIndex));
    }
    template <class T = Texmap>
    T* GetTexmap(ParamID id, TimeValue t = 0, int tabIndex = 0) {
        return static_cast<T*>(GetReferenceTarget(id, t, tabIndex));
    }

    // Keys. The stand-in keeps one value per parameter, so a key here is a mark that the
    // parameter is keyed at a time, which controls show as key brackets: a set of an
    // animatable parameter while the host's animate mode is on marks its time. Marks are
    // neither saved, cloned nor undone. The parameter's accessor may answer a key too.
    BOOL KeyFrameAtTime(ParamID id, TimeValue t);

    // Tables. Count answers 0 for an unknown id or a parameter that is not a table.
    int Count(ParamID id);
    // New entries take the parameter's default; dropped entries let their objects go.
    // Answers the new count, or -1 for an unknown id or a parameter that is not a table.
    int SetCount(ParamID id, int n);
    // Inserts n entries before `at` (0..count); null values insert defaults (so does
    // InsertValues with an empty list). Answers `at`, or -1 (nothing changed) for a bad
    // id, position or count.
    int Insert(ParamID id, int at, int n, const int* values);
    int Insert(ParamID id, int at, int n, const float* values);
    int Insert(ParamID id, int at, int n, const Point3* values);
    int Insert(ParamID id, int at, int n, const Color* values);
    int Insert(ParamID id, int at, int n, const wchar_t* const* values);
    int Insert(ParamID id, int at, int n, ReferenceTarget* const* values);
    template <class T>
    requires std::is_class_v<T>
    int Insert(ParamID id, int at, int n, T* const* values) {
        const std::vector<ReferenceTarget*> refs = ToRefs(n, values);
        return Insert(id, at, n, values ? refs.data() : nullptr);
    }
    // Appends n entries; answers the index of the first, or -1. allocExtra is room the
    // caller expects to append into later; the host's tables grow as they need, so it
    // changes nothing.
    int Append(ParamID id, int n, const int* values);
    virtual int Append(ParamID id, int n, float* values, int allocExtra = 0) = 0;
    int Append(ParamID id, int n, const Point3* values);
    int Append(ParamID id, int n, const Color* values);
    int Append(ParamID id, int n, const wchar_t* const* values);
    int Append(ParamID id, int n, ReferenceTarget* const* values);
    template <class T>
    requires std::is_class_v<T>
    int Append(ParamID id, int n, T* const* values) {
        const std::vector<ReferenceTarget*> refs = ToRefs(n, values);
        return Append(id, n, values ? refs.data() : nullptr);
    }
    // Deletes n entries from `at`; answers the number deleted, or -1 (nothing changed)
    // for a bad id or range.
    int Delete(ParamID id, int at, int n);

    // Every parameter back to its reset default, tables to their declared size; parameters
    // held in the owner's references are kept. Accessors' Set is not called: a reset is
    // not an explicit set.
    void ResetAll(BOOL updateUI = TRUE, BOOL callSetHandlers = TRUE);
    // One parameter back to its reset default.
    BOOL Reset(ParamID id);

    // The scene loader's way in: the parameter's entries replaced by stored values (the
    // count included) without accessors, messages or undo. FALSE for an unknown id, or
    // other than one value for a parameter that is not a table.
    BOOL LoadStoredValues(ParamID id, const std::vector<PB2Value>& values);
    // The scene writer's way in: the parameter's entries as stored (one for a value that is
    // not a table), without accessors; none for an unknown id.
    std::vector<PB2Value> StoredValues(ParamID id);

    // Core of the typed operations, on the stored form of a value.
    BOOL GetPB2Value(ParamID id, TimeValue t, PB2Value& v, Interval& valid, int tabIndex = 0);
    BOOL SetPB2Value(ParamID id, TimeValue t, const PB2Value& v, int tabIndex = 0);
    int InsertValues(ParamID id, int at, int n, const std::vector<PB2Value>& values);
    int AppendValues(ParamID id, int n, const std::vector<PB2Value>& values);
    // The table of a table parameter; null for a value that is not a table or an unknown id.
    Tab<PB2Value>* GetTab(ParamID id);

    // Reference target.
    Class_ID ClassID() override { return ParamBlock2ClassID; }
    SClass_ID SuperClassID() override { return PARAMETER_BLOCK2_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = L"ParamBlock2"; }
    int NumRefs() override;
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle rtarg) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    void RefDeleted() override;
    // A block of the same descriptor with the same values; materials, maps and targets held
    // as references are the remap's clones, nodes and plain pointers stay. It has no owner
    // of its own until SetOwner; until then it answers its first dependent.
    ReferenceTarget* Clone(RemapDir& remap) override;

    struct Param;  // one parameter's storage

protected:
    // Made only as the host's block, by CreateParameterBlock2.
    IParamBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner);
    // The block and its parameters in one allocation: a scene has hundreds of thousands of
    // blocks, and a separate array cost each an allocation.
    static void* operator new(std::size_t size, int paramCount);
    static void operator delete(void* p, int paramCount);

private:
    template <class T>
    static std::vector<ReferenceTarget*> ToRefs(int n, T* const* values) {
        std::vector<ReferenceTarget*> out(n > 0 && values ? static_cast<std::size_t>(n) : 0);
        for (std::size_t k = 0; k < out.size(); ++k)
            out[k] = values[k];
        return out;
    }
    Param* Find(ParamID id);
    // The definition of a parameter of this block (descriptors outlive their blocks).
    ParamDef* DefOf(const Param& p) const;
    void NotifyChange(ParamID id, int tabIndex);
    friend struct ParamBlockAccess;

    ParamBlockDesc2* desc;
    ReferenceMaker* owner;
    std::weak_ptr<int> ownerToken;  // expires with the owner
    std::span<Param> params;        // in declaration order, just after the block
    struct KeyMark {
        ParamID id;
        TimeValue t;
    };
    ParamID lastNotifyId = -1;
    int lastNotifyTabIndex = -1;
    struct PendingDeleted {
        ParamID id;
        int tabIndex;
    };
    // Where each target sits in the tables, once they hold many references.
    struct EntryIndex;
    // What few blocks ever need, made when first needed: a scene has hundreds of thousands
    // of blocks.
    struct Rare;
    Rare& Extra();
    std::unique_ptr<Rare> rare;
};

namespace host {
// The animate mode (off at start): while on, sets of animatable parameters mark keys.
void SetAnimateMode(bool on);
bool AnimateMode();
}  // namespace host

// A block of `desc`'s parameters at their defaults for `owner`. The block has no
// dependents yet: the owner references it (ReplaceReference) to keep it.
IParamBlock2* CreateParameterBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner);
