#include "host/scene/host_viewport.h"

namespace host {

Point3 HostViewport::SnapPoint(const IPoint2& in, IPoint2& out, Matrix3* /*plane2d*/,
                               DWORD /*flags*/) {
    out = in;
    return Point3(static_cast<float>(in.x), static_cast<float>(in.y), 0.0f) * Inverse(gw.View());
}

}  // namespace host
