#include "host/render/render_global_context.h"

#include "host/render/render_element.h"

Point2 RenderGlobalContext::MapToScreen(Point3 p) {
    if (projType == 0) {
        if (p.z == 0.0f) return {xc, yc};
        return {xc + xscale * p.x / p.z, yc + yscale * p.y / p.z};
    }
    return {xc + xscale * p.x, yc + yscale * p.y};
}

int RenderGlobalContext::NRenderElements() {
    return renderElementMgr ? renderElementMgr->NumRenderElements() : 0;
}

IRenderElement* RenderGlobalContext::GetRenderElement(int n) {
    return renderElementMgr ? renderElementMgr->GetRenderElement(n) : nullptr;
}
