#pragma once
// Scenes the line benchmarks render in the plug-in's process (loaded once): a camera, a
// light, meshes on nodes sharing one material, and a line effect with one line set over the
// listed nodes.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include "frame/module_entry.h"
#include "frame/module_seams.h"
#include "host/base/tab.h"
#include "host/core/interface.h"
#include "host/core/render_state.h"
#include "host/res/module_image.h"
#include "host/scene/camera_object.h"
#include "host/scene/light_object.h"
#include "host/scene/scene.h"
#include "host/scene/simple_camera.h"
#include "host/scene/simple_object.h"
#include "host/scene/tri_object.h"
#include "host/shade/std_mtl.h"
#include "line/lnt4_line.h"
#include "line/lnt4_lineset.h"

namespace benchsupport {

inline INode* AddMeshNode(const std::wstring& name, Mesh mesh, Mtl* mtl, const Point3& at) {
    TriObject* object = CreateNewTriObject();  // the node's reference owns it
    object->mesh = std::move(mesh);
    auto* node = host::CreateNode(name.c_str());
    node->SetObjectRef(object);
    node->SetMtl(mtl);
    node->SetNodeTM(0, TransMatrix(at));
    return node;
}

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
    auto* camera = new host::SimpleCamera();  // the node's reference owns it
    camera->SetFOV(45.0f * std::numbers::pi_v<float> / 180.0f);
    camera->SetTDist(Length(target - eye));
    auto* node = host::CreateNode(L"Camera");
    node->SetObjectRef(camera);
    node->SetNodeTM(0, host::LookAtTM(eye, target));
    host::SetRenderCameraNode(node);
}

inline void AddLight(const Point3& position) {
    auto* light = host::CreateNode(L"Light");
    light->SetObjectRef(new LightObject(LightKind::Omni));  // the node's reference owns it
    light->SetNodeTM(0, TransMatrix(position));
}

inline void AddCameraAndLight(const Point3& eye, const Point3& target, const Point3& light) {
    AddCamera(eye, target);
    AddLight(light);
}

// A line effect in the effect list with one line set (its default edge kinds) over nodes;
// answers the line set.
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

// A square grid of boxes of varied height sharing one material, a camera that sees them
// all, one light, and a line effect with one line set over every box, listed in the order
// they were made or shuffled.
inline void BuildCity(int boxCount, bool shuffledList = false) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(boxCount))));
    Mtl* shared = NewDefaultStdMat();
    Tab<INode*> boxes;
    for (int k = 0; k < boxCount; ++k) {
        const float height = 10.0f + static_cast<float>((k * 7919) % 23);
        const float x = static_cast<float>(k % side - side / 2) * 20.0f;
        const float y = static_cast<float>(k / side - side / 2) * 20.0f;
        INode* node = AddMeshNode(L"Box" + std::to_wstring(k),
                                  host::BuildBoxMesh(12.0f, 12.0f, height), shared, {x, y, 0.0f});
        boxes.Append(1, &node);
    }
    const float extent = static_cast<float>(side) * 20.0f;
    AddCameraAndLight({0.0f, -1.6f * extent, 0.9f * extent}, {0.0f, 0.0f, 0.0f},
                      {-extent, -extent, extent});
    if (shuffledList) std::shuffle(boxes.begin(), boxes.end(), std::mt19937(12345));
    AddLineEffect(boxes);
}

inline void CleanUpScene() {
    host::ResetScene();
    host::ResetRenderState();
}

}  // namespace benchsupport
