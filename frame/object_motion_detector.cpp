#include "frame/object_motion_detector.h"

#include <cassert>

#include "engine/render_object.h"
#include "engine/render_object_info_ex.h"
#include "engine/scene.h"

namespace {

bool IsEmptyObject(const Lnt4Lib::RenderObject& object) {
    return object.vertices.empty() && object.faces.empty();
}

// Differs only where a coordinate is strictly smaller or greater, so NaN in both frames
// is no change.
bool Differs(const Lnt4Lib::Point3& a, const Lnt4Lib::Point3& b) {
    return a.x < b.x || a.x > b.x || a.y < b.y || a.y > b.y || a.z < b.z || a.z > b.z;
}

}  // namespace

void ObjectMotionDetector::Update(const Lnt4Lib::RenderObject& object) {
    if (IsEmptyObject(object)) return;
    std::vector<Lnt4Lib::Point3> fresh;
    if (const std::shared_ptr<Lnt4Lib::RenderObjectInfoEx> info = object.GetInfo()) {
        // Shared with the engine, computed once.
        const auto& camera = info->cameraVertices.Get();
        fresh.assign(camera.begin(), camera.end());
    } else {
        fresh.reserve(object.vertices.size());
        for (const Lnt4Lib::Point3& p : object.vertices)
            fresh.push_back(Lnt4Lib::TransformPoint(object.objectToCamera, p));
    }
    bool changed = fresh.size() != snapshot.size();
    for (std::size_t i = 0; !changed && i < fresh.size(); ++i)
        changed = Differs(fresh[i], snapshot[i]);
    if (changed) ++changeCount;
    snapshot = std::move(fresh);
}

bool UpdateObjectMotionDetectors(ObjectMotionDetectorList& list, const Lnt4Lib::Scene& scene) {
    const std::size_t count = scene.objects.size();
    if (list.empty()) {
        list.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            list.push_back(std::make_shared<ObjectMotionDetector>());
    }
    if (list.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (scene.objects[i]) list[i]->Update(*scene.objects[i]);
    }
    return true;
}

std::int32_t GetObjectMotionCount(const ObjectMotionDetectorList& list, int index) {
    assert(index >= 0 && static_cast<std::size_t>(index) < list.size());
    return list[static_cast<std::size_t>(index)]->changeCount;
}

bool ClearObjectMotionDetectors(ObjectMotionDetectorList& list) {
    list.clear();
    return true;
}

ObjectMotionDetectorList& GetObjectMotionDetectors() {
    static ObjectMotionDetectorList detectors;
    return detectors;
}
