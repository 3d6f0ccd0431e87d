#include "host/render/render_global_context.h"

#include <cmath>

#include "host/render/render_element.h"

Point2 RenderGlobalContext::MapToScreen(Point3 p) {
    if (projType == 0) {
        // A point on the camera's own plane has no projection: it is taken a hair in front
        // of the camera (which looks down -z), so it lands far off screen on its own side,
        // finite, rather than at the centre.
        constexpr float NearestDepth = 1e-6f;
        const float z = std::fabs(p.z) < NearestDepth ? -NearestDepth : p.z;
        return {xc + xscale * p.x / z, yc + yscale * p.y / z};
    }
    return {xc + xscale * p.x, yc + yscale * p.y};
}

int RenderGlobalContext::NRenderElements() {
    return renderElementMgr ? renderElementMgr->NumRenderElements() : 0;
}

IRenderElement* RenderGlobalContext::GetRenderElement(int n) {
    return renderElementMgr ? renderElementMgr->GetRenderElement(n) : nullptr;
}
