#pragma once
// What the line benchmarks put in a scene: the plug-in loaded once per process, a render
// camera, a light, and a line effect with one line set over the given nodes.

#include <numbers>

#include "frame/module_entry.h"
#include "frame/module_seams.h"
#include "host/base/tab.h"
#include "host/core/interface.h"
#include "host/res/module_image.h"
#include "host/scene/camera_object.h"
#include "host/scene/light_object.h"
#include "host/scene/scene.h"
#include "line/lnt4_line.h"
#include "line/lnt4_lineset.h"

namespace benchsupport {

inline void LoadPluginOnce() {
    static const bool loaded = [] {
        DllMain(Lnt4ModuleImage(), 1, nullptr);
        LibInitialize();
        return true;
    }();
    (void)loaded;
}

// A camera of 45 degrees at eye looking at target, made the render camera.
inline void AddCamera(const Point3& eye, const Point3& target) {
    auto* camera = new CameraObject();  // the node's reference owns it
    camera->SetFOV(45.0f * std::numbers::pi_v<float> / 180.0f);
    camera->SetTDist(Length(target - eye));
    INode* node = host::CreateNode(L"Camera");
    node->SetObjectRef(camera);
    node->SetNodeTM(0, host::LookAtTM(eye, target));
    host::SetRenderCameraNode(node);
}

inline void AddLight(const Point3& position) {
    INode* light = host::CreateNode(L"Light");
    light->SetObjectRef(new LightObject(LightKind::Omni));
    light->SetNodeTM(0, TransMatrix(position));
}

// A line effect whose one line set lists the nodes; answers the line set.
inline Lnt4Lineset* AddLineEffect(Tab<INode*>& nodes) {
    auto* line = static_cast<Lnt4Line*>(GetLnt4LineDesc()->Create(FALSE));
    GetCOREInterface()->AddEffect(line);  // the effect list holds it
    auto* lineset = static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE));
    Tab<ReferenceTarget*> linesets;
    ReferenceTarget* entry = lineset;
    linesets.Append(1, &entry);
    line->SetLinesets(linesets);
    lineset->AddObjects(nodes);
    return lineset;
}

}  // namespace benchsupport
