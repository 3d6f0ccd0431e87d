#pragma once
// The camera: a field of view, an orthographic switch and a target distance. It looks
// down its node's -Z axis.

#include "host/scene/object.h"

inline constexpr Class_ID SIMPLE_CAM_CLASS_ID(0x00001001, 0);

struct CameraState {
    BOOL isOrtho = FALSE;
    float fov = 0.7853982f;  // horizontal, radians
    float tdist = 160.0f;    // target distance, scene units
    float nearRange = 0.0f;
    float farRange = 1000.0f;
};

class CameraObject : public Object {
public:
    SClass_ID SuperClassID() override { return CAMERA_CLASS_ID; }
    Class_ID ClassID() override { return SIMPLE_CAM_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = L"Camera"; }
    const MCHAR* GetObjectName() override { return L"Camera"; }
    ReferenceTarget* Clone(RemapDir& remap) override;

    // Fills cs and narrows valid; answers REF_SUCCEED. A null cs answers REF_FAIL.
    virtual RefResult EvalCameraState(TimeValue t, Interval& valid, CameraState* cs);

    // fov in radians; values outside (0, pi) are refused (false, nothing changes).
    bool SetFOV(float radians);
    float GetFOV() const { return state.fov; }
    void SetOrtho(bool ortho) { state.isOrtho = ortho ? TRUE : FALSE; }
    bool IsOrtho() const { return state.isOrtho != FALSE; }
    // Distances below 0 are refused.
    bool SetTDist(float distance);
    float GetTDist() const { return state.tdist; }

private:
    CameraState state;
};

namespace host {
// The transform of a camera or light at eye looking at target: its -Z axis points at the
// target and its Y axis leans toward world +Z (world +Y when looking straight up or down).
// eye == target gives a transform that looks down world -Z.
Matrix3 LookAtTM(const Point3& eye, const Point3& target);
}  // namespace host
