#pragma once
// A switch point of the perspective camera modifier: where along the camera's view depth
// it lies (a distance beyond the previous switch point, or the depth of a picked object),
// the field of view that applies there, and a twist and an offset.

#include <memory>
#include <span>

#include <IIndirectRefMaker.h>
#include <IRefTargMonitor.h>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class INode;
class Lnt4PerspectiveSWPointDlgProc;
class ParamBlockDesc2;
struct SWPointValues;

// Parameter ids of block "basic".
enum SWPointParamId : int {
    swpoint_name = 0,
    swpoint_fov = 1,
    swpoint_fovOrtho = 2,
    swpoint_rangeType = 3,
    swpoint_rangeValue = 4,
    swpoint_rangeObject = 5,
    swpoint_twist = 6,
    swpoint_offsetHorizontal = 7,
    swpoint_offsetVartical = 8,
    swpoint_fovInitial = 9,
    swpoint_fovInvert = 10,
};

inline constexpr Class_ID SWPointClassID(0x14c01f8e, 0x7dd77591);

class CDescLnt4PerspectiveSWPoint : public Lnt4ClassDesc {
public:
    CDescLnt4PerspectiveSWPoint();
    void* Create(BOOL loading) override;
};

// The range node is the switch point's indirect reference 0: a monitor watches it, so the
// host knows of it (clones, saves and undoes it, and clears it when the node goes) without
// the switch point referencing it.
class Lnt4PerspectiveSWPoint : public Lnt4BlockObject,
                               public IRefTargMonitor,
                               public IIndirectReferenceMaker {
public:
    Lnt4PerspectiveSWPoint();
    ~Lnt4PerspectiveSWPoint() override;

    using Lnt4BlockObject::GetInterface;
    void* GetInterface(ULONG id) override;
    ReferenceTarget* Clone(RemapDir& remap) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;

    // A move or the deletion of the range node is a change of the switch point.
    RefResult ProcessRefTargMonitorMsg(const Interval& changeInt, RefTargetHandle hTarget,
                                       PartID& partID, RefMessage message, bool fromMonitoredTarget,
                                       bool propagate, RefTargMonitorRefMaker* caller) override;

    int NumIndirectRefs() override { return 1; }
    RefTargetHandle GetIndirectReference(int i) override;
    void SetIndirectReference(int i, RefTargetHandle target) override;
    BOOL ShouldPersistIndirectRef(RefTargetHandle target) override { return target != nullptr; }

    const wchar_t* GetSWPointName();
    void SetSWPointNameFromNumber(int n);
    INode* GetSWPointRangeObject();
    // Sets "rangeObject". Any node may be the range object, the switch point's own camera and
    // the objects its camera deforms included: the switch point only watches it.
    void SetSWPointRangeObject(INode* node);
    // Narrows valid by the block's validity at t; the range object's movement is not part of
    // it (the switch point reports that as a change of its own).
    void GetSWPointValidity(TimeValue t, Interval& valid);

    // Points indirect reference 0 at the node (null: none), undoably while the hold holds.
    void WatchRangeObject(INode* node);
    // Tells the dependents and the open rollout that the range node changed (undo, redo).
    void RangeObjectChanged();
    // This switch point's rollout when it is open on it, else null.
    Lnt4PerspectiveSWPointDlgProc* OpenRollout();

private:
    std::unique_ptr<RefTargMonitorRefMaker> monitor;  // made on first use
    // Set while a message of the range node is passed on. The change the switch point sends
    // reaches its camera node and the objects the camera deforms, so when one of them is the
    // range node the message comes back here; it ends instead of recursing.
    bool forwarding = false;
};

// Whether the target is a switch point (superclass and class id, not only the C++ type).
Lnt4PerspectiveSWPoint* AsSWPoint(ReferenceTarget* target);

// Reads one switch point at t, narrowing valid by every read.
void EvaluateSWPoint(Lnt4PerspectiveSWPoint& point, TimeValue t, Interval& valid,
                     SWPointValues& out);

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4PerspectiveSWPointBlockDescs();
