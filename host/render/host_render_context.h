#pragma once
// The render global context the host's render loop hands out: it owns the frame's
// render instances and the view parameters. Tests build one by hand to render a known
// scene without the scene tree.

#include <memory>
#include <vector>

#include "host/render/host_render_instance.h"
#include "host/render/render_global_context.h"
#include "host/render/view_params.h"

namespace host {

// How the camera looks at the scene.
struct CameraSetup {
    Matrix3 worldToCam;  // camera looks down its -Z axis
    bool parallel = false;
    float fov = 0.7853982f;     // horizontal, radians (perspective)
    float orthoWidth = 100.0f;  // world units across the image (parallel)
    float hither = 0.001f;
    float yon = 1.0e30f;
    float targetDistance = 160.0f;
};

class HostRenderContext : public RenderGlobalContext {
public:
    HostRenderContext() = default;
    HostRenderContext(const HostRenderContext&) = delete;
    HostRenderContext& operator=(const HostRenderContext&) = delete;

    int NumRenderInstances() override { return static_cast<int>(instances.size()); }
    RenderInstance* GetRenderInstance(int i) override;
    ViewParams* GetViewParams() override { return &viewParams; }

    // Sets the image size and the camera fields (scales, centre, matrices) and the view
    // parameters. A size below 1 is raised to 1.
    void SetCamera(const CameraSetup& camera, int width, int height, float pixelAspect = 1.0f);
    // Appends an instance; its index is its NodeID.
    HostRenderInstance& AddInstance(std::unique_ptr<HostRenderInstance> instance);
    // The instance at i as the renderer built it, or null.
    HostRenderInstance* Instance(int i);
    void ClearInstances() { instances.clear(); }

    ViewParams viewParams;

private:
    std::vector<std::unique_ptr<HostRenderInstance>> instances;
};

}  // namespace host
