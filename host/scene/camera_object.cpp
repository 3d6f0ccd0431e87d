#include "host/scene/camera_object.h"

#include <cmath>
#include <numbers>

ReferenceTarget* CameraObject::Clone(RemapDir& remap) {
    auto* copy = new CameraObject();  // owned by whoever references the clone
    copy->state = state;
    BaseClone(this, copy, remap);
    return copy;
}

RefResult CameraObject::EvalCameraState(TimeValue t, Interval& valid, CameraState* cs) {
    if (cs == nullptr) return REF_FAIL;
    *cs = state;
    valid &= ObjectValidity(t);
    return REF_SUCCEED;
}

bool CameraObject::SetFOV(float radians) {
    if (!(radians > 0.0f && radians < std::numbers::pi_v<float>)) return false;
    state.fov = radians;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    return true;
}

bool CameraObject::SetTDist(float distance) {
    if (!(distance >= 0.0f) || !std::isfinite(distance)) return false;
    state.tdist = distance;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    return true;
}

namespace host {

Matrix3 LookAtTM(const Point3& eye, const Point3& target) {
    Point3 forward = Normalize(target - eye);
    if (Length(forward) == 0.0f) forward = {0, 0, -1};
    Point3 up{0, 0, 1};
    if (Length(CrossProd(forward, up)) < 1e-6f) up = {0, 1, 0};
    Point3 x = Normalize(CrossProd(forward, up));
    Point3 z = -forward;
    Point3 y = CrossProd(z, x);
    return Matrix3(x, y, z, eye);
}

}  // namespace host
