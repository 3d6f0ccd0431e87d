#pragma once
// The host's own camera: a field of view, an orthographic switch and a target distance,
// given through CameraObject::EvalCameraState.

#include "host/scene/camera_object.h"

namespace host {

class SimpleCamera : public CameraObject {
public:
    Class_ID ClassID() override { return SIMPLE_CAM_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = L"Camera"; }
    const MCHAR* GetObjectName() override { return L"Camera"; }
    ReferenceTarget* Clone(RemapDir& remap) override;

    // Fills cs and narrows valid; answers REF_SUCCEED. A null cs answers REF_FAIL.
    RefResult EvalCameraState(TimeValue t, Interval& valid, CameraState* cs) override;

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

}  // namespace host
