#include "engine/scene.h"

#include <utility>

#include "engine/render_object_info_ex.h"

namespace Lnt4Lib {

bool Scene::Setup(const SceneView& newView, std::vector<std::shared_ptr<RenderObject>> newObjects) {
    for (auto& object : newObjects) {
        if (!object) {
            object = std::make_shared<RenderObject>();
            object->hidden = true;
        }
    }
    // Build every info first so a failed allocation leaves the objects untouched.
    std::vector<std::shared_ptr<RenderObjectInfoEx>> infos;
    infos.reserve(newObjects.size());
    const SceneView oldView = view;
    view = newView;  // the infos read it for their screen rectangles
    try {
        for (std::size_t i = 0; i < newObjects.size(); ++i) {
            infos.push_back(std::make_shared<RenderObjectInfoEx>(this, newObjects[i].get(),
                                                                 static_cast<std::int32_t>(i)));
        }
    } catch (...) {
        view = oldView;
        throw;
    }
    for (std::size_t i = 0; i < newObjects.size(); ++i)
        newObjects[i]->info = std::move(infos[i]);
    objects = std::move(newObjects);
    objectCount = static_cast<std::int32_t>(objects.size());
    return true;
}

}  // namespace Lnt4Lib
