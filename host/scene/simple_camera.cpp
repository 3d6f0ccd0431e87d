#include "host/scene/simple_camera.h"

#include <cmath>
#include <numbers>

namespace host {

ReferenceTarget* SimpleCamera::Clone(RemapDir& remap) {
    auto* copy = new SimpleCamera();  // owned by whoever references the clone
    copy->state = state;
    BaseClone(this, copy, remap);
    return copy;
}

RefResult SimpleCamera::EvalCameraState(TimeValue t, Interval& valid, CameraState* cs) {
    if (cs == nullptr) return REF_FAIL;
    *cs = state;
    valid &= ObjectValidity(t);
    return REF_SUCCEED;
}

bool SimpleCamera::SetFOV(float radians) {
    if (!(radians > 0.0f && radians < std::numbers::pi_v<float>)) return false;
    state.fov = radians;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    return true;
}

bool SimpleCamera::SetTDist(float distance) {
    if (!(distance >= 0.0f) || !std::isfinite(distance)) return false;
    state.tdist = distance;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    return true;
}

}  // namespace host
