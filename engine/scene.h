#pragma once
// The engine scene of one frame: the camera record and the render objects, each with its
// lazily computed derived data. An object's position in `objects` is its object index
// everywhere in the engine.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render_object.h"
#include "engine/scene_view.h"

namespace Lnt4Lib {

class Scene {
public:
    Scene() = default;
    // The derived data points back at the scene, so a scene stays where it was made.
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Takes the camera record and the list (copied or moved in), fills empty slots with
    // hidden objects and attaches fresh derived data to every object. Never fails; out of
    // memory throws std::bad_alloc and leaves the scene as it was.
    bool Setup(const SceneView& newView, std::vector<std::shared_ptr<RenderObject>> newObjects);

    SceneView view;
    std::vector<std::shared_ptr<RenderObject>> objects;  // no empty pointer after Setup
    std::int32_t objectCount = 0;                        // objects.size()
};

}  // namespace Lnt4Lib
