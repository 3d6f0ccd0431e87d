#pragma once
// The host program's built-in scene: objects that between them show every edge kind.
// - "Sphere": a smooth primitive (silhouettes only), one material.
// - "Box": a box that cuts into the sphere (intersection lines), each side its own
//   smoothing group (crease edges).
// - "TwoMaterials": a polygon cylinder whose caps and side differ in material id and
//   smoothing group (material and smoothing boundaries), with a multi-material.
// - "Camera" looking at the group from the front and above, "Light" an omni light.

#include "host/scene/scene_material.h"
#include "host/scene/scene_node.h"

namespace host {

struct DemoScene {
    host::SceneNode* sphere = nullptr;
    host::SceneNode* box = nullptr;
    host::SceneNode* twoMaterials = nullptr;
    host::SceneNode* camera = nullptr;
    host::SceneNode* light = nullptr;
};

// Adds the demo objects under the scene root and makes "Camera" the render camera. The
// maker gives each object its material (standard materials when empty).
DemoScene BuildDemoScene(const SceneMaterialMaker& maker = {});

}  // namespace host
