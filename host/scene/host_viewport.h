#pragma once
// The host's viewport: its graphics window and the node its last pick found. A pick mode's
// click (host/ui/pick_mode.h) makes one with the picked node as its closest hit.

#include "host/scene/host_graphics_window.h"

namespace host {

class HostViewport : public ViewExp {
public:
    explicit HostViewport(INode* hit = nullptr) : hit(hit) {}

    HostGraphicsWindow* getGW() override { return &gw; }
    // The world point under the screen point at screen depth 0 (on the ground plane for a
    // view from the top); there are no snaps, so `out` is the point itself.
    Point3 SnapPoint(const IPoint2& in, IPoint2& out, Matrix3* plane2d = nullptr,
                     DWORD flags = 0) override;
    INode* GetClosestHit() override { return hit; }

private:
    HostGraphicsWindow gw;
    INode* hit;
};

}  // namespace host
