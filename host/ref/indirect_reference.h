#pragma once
// Indirect references and reference-target monitors.
//
// An indirect reference is a target a maker uses without referencing it: the host asks the
// maker for it (through GetInterface) when it clones or saves the maker, so the target
// travels with it. A monitor is a small reference maker that watches one target for an
// owner that must not reference it (a reference would make a loop, or keep it alive) and
// hands every message of that target to the owner.

#include "host/base/max_types.h"
#include "host/ref/ref_types.h"
#include "host/ref/reference_maker.h"

// GetInterface(ULONG) ids of the two interfaces.
inline constexpr ULONG IID_IINDIRECTREFERENCEMAKER = 0x18f81902;
inline constexpr ULONG IID_IREFTARGMONITOR = 0x3070552c;

class IIndirectReferenceMaker {
public:
    virtual ~IIndirectReferenceMaker() = default;
    virtual int NumIndirectRefs() = 0;
    virtual RefTargetHandle GetIndirectReference(int i) = 0;
    // Set by the host when it clones or loads the maker.
    virtual void SetIndirectReference(int i, RefTargetHandle target) = 0;
    // Whether the host saves this target as one of the maker's indirect references.
    virtual BOOL ShouldPersistIndirectRef(RefTargetHandle target) = 0;
};

class RefTargMonitorRefMaker;

class IRefTargMonitor {
public:
    virtual ~IRefTargMonitor() = default;
    // A message of the monitored target (fromMonitoredTarget) or of another target the
    // monitor heard from.
    virtual RefResult ProcessRefTargMonitorMsg(const Interval& changeInt, RefTargetHandle hTarget,
                                               PartID& partID, RefMessage message,
                                               bool fromMonitoredTarget, bool propagate,
                                               RefTargMonitorRefMaker* caller) = 0;
};

// Watches one target for an IRefTargMonitor. The owner deletes it (through DeleteThis or
// delete); when the target is deleted the owner hears REFMSG_TARGET_DELETED and the
// reference is cleared.
class RefTargMonitorRefMaker : public ReferenceMaker {
public:
    explicit RefTargMonitorRefMaker(IRefTargMonitor& owner, RefTargetHandle target = nullptr);
    ~RefTargMonitorRefMaker() override;

    // ReplaceReference rules: undoable while theHold holds. Watching is no dependency, so it
    // never makes a loop: the owner may watch a target that depends on the owner itself.
    void SetRef(RefTargetHandle target) { ReplaceReference(0, target, FALSE); }
    RefTargetHandle GetRef() { return ref; }

    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? ref : nullptr; }
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) ref = target;
    }
    BOOL IsRealDependency(ReferenceTarget* /*rtarg*/) override { return FALSE; }
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    void GetClassName(MSTR& s) override { s = L"RefTargMonitorRefMaker"; }

private:
    IRefTargMonitor& owner;
    RefTargetHandle ref = nullptr;
};
