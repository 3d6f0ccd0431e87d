#pragma once
// The camera object's interface and the state it gives: a field of view, an orthographic
// switch and a target distance. A camera looks down its node's -Z axis.

#include "host/scene/object.h"

inline constexpr Class_ID SIMPLE_CAM_CLASS_ID(0x00001001, 0);

struct CameraState {
    BOOL isOrtho = FALSE;
    float fov = 0.7853982f;  // horizontal, radians
    float tdist = 160.0f;    // target distance, scene units
    float nearRange = 0.0f;
    float farRange = 1000.0f;
};

// A camera as the plug-in sees it: the host's cameras implement it (host::SimpleCamera).
class CameraObject : public Object {
public:
    SClass_ID SuperClassID() override { return CAMERA_CLASS_ID; }

    // Fills cs and narrows valid; answers whether the state could be given.
    virtual RefResult EvalCameraState(TimeValue t, Interval& valid, CameraState* cs) = 0;
};

namespace host {
// The transform of a camera or light at eye looking at target: its -Z axis points at the
// target and its Y axis leans toward world +Z (world +Y when looking straight up or down).
// eye == target gives a transform that looks down world -Z.
Matrix3 LookAtTM(const Point3& eye, const Point3& target);
}  // namespace host
