#include "host/scene/camera_object.h"

#include <cmath>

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
