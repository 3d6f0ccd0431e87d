#pragma once
// Modifiers: object-space modifiers change an object in its own space, in stack order;
// world-space modifiers change it after the node's transform has taken it into world
// space. Each application of a modifier to a node has a mod context with local data.

#include "host/scene/object.h"

// Per-application data a modifier keeps in its mod context.
class LocalModData {
public:
    virtual ~LocalModData() = default;
    virtual LocalModData* Clone() = 0;
};

// The host owns the context and deletes its local data with it.
class ModContext {
public:
    ModContext() = default;
    ModContext(const ModContext&) = delete;
    ModContext& operator=(const ModContext&) = delete;
    ~ModContext() { delete localData; }

    Matrix3* tm = nullptr;              // not used by the stand-in's stacks
    Box3* box = nullptr;                // not used by the stand-in's stacks
    LocalModData* localData = nullptr;  // owned; set by the modifier with new
};

// The modifier's stack switch. Kept as an animatable flag so that "disabled" reads the
// same through the flag and through IsEnabled.
inline constexpr DWORD A_MOD_DISABLED = 0x00000800;

class Modifier : public ReferenceTarget {
public:
    SClass_ID SuperClassID() override { return OSM_CLASS_ID; }

    // The channels the modifier reads and those it changes (bits of the channel masks).
    virtual ChannelMask ChannelsUsed() { return GEOM_CHANNEL | TOPO_CHANNEL; }
    virtual ChannelMask ChannelsChanged() { return GEOM_CHANNEL; }
    // The class of object the modifier works on (it gets that class or a convertible one).
    virtual Class_ID InputType() { return defObjectClassID; }
    // How long the modifier's own effect stays the same around t.
    virtual Interval LocalValidity(TimeValue /*t*/) { return FOREVER; }
    virtual void ModifyObject(TimeValue t, ModContext& mc, ObjectState* os, INode* node) = 0;
    // Tells the dependents that the changed channels changed over the interval.
    virtual void ForceNotify(Interval& i) { NotifyDependents(i, ChannelsChanged(), REFMSG_CHANGE); }
    virtual BOOL ChangesSelType() { return FALSE; }
    virtual int Display(TimeValue /*t*/, INode* /*node*/, ViewExp* /*vpt*/, int /*flags*/,
                        ModContext* /*mc*/) {
        return 0;
    }
    virtual void GetWorldBoundBox(TimeValue /*t*/, INode* /*node*/, ViewExp* /*vpt*/, Box3& /*box*/,
                                  ModContext* /*mc*/) {}
    virtual const MCHAR* GetObjectName() { return L""; }
    // The local data of one application, written and read by the modifier inside a chunk
    // of the derived object's. Load makes a new record (or leaves it null).
    virtual IOResult SaveLocalData(ISave* /*isave*/, LocalModData* /*ld*/) { return IO_OK; }
    virtual IOResult LoadLocalData(ILoad* /*iload*/, LocalModData** /*pld*/) { return IO_OK; }
    // The host part of the stored data (the stack switch), as plain values inside whatever
    // chunk the class gives it (or as the whole of its data).
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

    BOOL IsEnabled() { return TestAFlag(A_MOD_DISABLED) ? FALSE : TRUE; }
    void EnableMod() { ClearAFlag(A_MOD_DISABLED); }
    void DisableMod() { SetAFlag(A_MOD_DISABLED); }
};

class OSModifier : public Modifier {
public:
    SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
};

class WSModifier : public Modifier {
public:
    SClass_ID SuperClassID() override { return WSM_CLASS_ID; }
};
