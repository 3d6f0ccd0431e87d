#include "host/render/host_render_context.h"

#include <algorithm>
#include <cmath>

namespace host {

RenderInstance* HostRenderContext::GetRenderInstance(int i) {
    return Instance(i);
}

HostRenderInstance* HostRenderContext::Instance(int i) {
    return i >= 0 && i < NumRenderInstances() ? instances[static_cast<std::size_t>(i)].get()
                                              : nullptr;
}

void HostRenderContext::SetCamera(const CameraSetup& camera, int width, int height,
                                  float pixelAspect) {
    devWidth = std::max(width, 1);
    devHeight = std::max(height, 1);
    devAspect = pixelAspect > 0.0f ? pixelAspect : 1.0f;
    worldToCam = camera.worldToCam;
    camToWorld = Inverse(camera.worldToCam);
    projType = camera.parallel ? 1 : 0;
    const float w = static_cast<float>(devWidth);
    viewParams = ViewParams{};
    viewParams.affineTM = camera.worldToCam;
    viewParams.prevAffineTM = camera.worldToCam;
    viewParams.projType = projType;
    viewParams.hither = camera.hither;
    viewParams.yon = camera.yon;
    viewParams.distance = camera.targetDistance;
    viewParams.fov = camera.fov;
    if (camera.parallel) {
        // A parallel view is 400 x zoom world units wide.
        viewParams.zoom = camera.orthoWidth / 400.0f;
        xscale = 0.0025f / viewParams.zoom * w;
    } else {
        viewParams.zoom = 1.0f;
        xscale = static_cast<float>(1.0 / std::tan(camera.fov * 0.5)) * w * -0.5f;
    }
    yscale = -(xscale * devAspect);
    xc = w * 0.5f;
    yc = static_cast<float>(devHeight) * 0.5f;
    nearRange = camera.hither;
    farRange = camera.yon;
}

HostRenderInstance& HostRenderContext::AddInstance(std::unique_ptr<HostRenderInstance> instance) {
    instances.push_back(std::move(instance));
    return *instances.back();
}

}  // namespace host
