#pragma once
// A switch point of the perspective camera modifier: where along the camera's view depth
// it lies (a distance beyond the previous switch point, or the depth of a picked object),
// the field of view that applies there, and a twist and an offset.

#include <memory>
#include <span>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class INode;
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

class SWPointRangeMonitor;

class Lnt4PerspectiveSWPoint : public Lnt4BlockObject {
public:
    Lnt4PerspectiveSWPoint();
    ~Lnt4PerspectiveSWPoint() override;

    ReferenceTarget* Clone(RemapDir& remap) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;

    const wchar_t* GetSWPointName();
    void SetSWPointNameFromNumber(int n);
    INode* GetSWPointRangeObject();
    void SetSWPointRangeObject(INode* node);
    // Narrows valid by the block's validity at t; the range object's movement is not part of
    // it (the switch point reports that as a change of its own).
    void GetSWPointValidity(TimeValue t, Interval& valid);

    // Watches the range object (null: none): its moves and its deletion are changes of the
    // switch point, and a deleted range object is forgotten.
    void WatchRangeObject(INode* node);
    void RangeObjectDeleted();

private:
    std::unique_ptr<SWPointRangeMonitor> monitor;  // made on first use
};

// Whether the target is a switch point (superclass and class id, not only the C++ type).
Lnt4PerspectiveSWPoint* AsSWPoint(ReferenceTarget* target);

// Reads one switch point at t, narrowing valid by every read.
void EvaluateSWPoint(Lnt4PerspectiveSWPoint& point, TimeValue t, Interval& valid,
                     SWPointValues& out);

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4PerspectiveSWPointBlockDescs();
