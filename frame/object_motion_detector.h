#pragma once
// Per render object, how often its camera-space vertices changed from one frame to the
// next. Line effects and toon materials re-randomise only objects that moved.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/geometry.h"

namespace Lnt4Lib {
class RenderObject;
class Scene;
}  // namespace Lnt4Lib

class ObjectMotionDetector {
public:
    // Compares the object's camera-space vertices with those of the last update and
    // counts a change; an empty object changes nothing.
    void Update(const Lnt4Lib::RenderObject& object);

    std::int32_t changeCount = 0;
    std::vector<Lnt4Lib::Point3> snapshot;  // camera space, as seen at the last update
};

using ObjectMotionDetectorList = std::vector<std::shared_ptr<ObjectMotionDetector>>;

// An empty list gets one new detector per render object first. False, with nothing
// changed, when the list does not match the scene's object count.
bool UpdateObjectMotionDetectors(ObjectMotionDetectorList& list, const Lnt4Lib::Scene& scene);
// The change count of detector i; the caller keeps i inside the list.
std::int32_t GetObjectMotionCount(const ObjectMotionDetectorList& list, int index);
// The module's detectors of the render running, one per render object of its frames; the
// render notifications fill and clear them, line effects and toon materials read them.
ObjectMotionDetectorList& GetObjectMotionDetectors();
// Drops every detector; answers true.
bool ClearObjectMotionDetectors(ObjectMotionDetectorList& list);
