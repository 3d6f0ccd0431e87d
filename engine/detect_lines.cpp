#include "engine/detect_lines.h"

#include <cstddef>
#include <exception>

#include "engine/line_effect_thread_manager_delegate.h"

namespace Lnt4Lib {

// TODO: the edge search waits for the face trees and the visibility sampling; until then
// the pass checks its input and sizes the result, which holds no edges.
bool DetectLines(LineDetectionResult& result, const LineDetectionSettings& settings,
                 const Scene& scene, ThreadManager& /*threadManager*/,
                 const std::weak_ptr<LineEffectDelegate>& delegate, std::string* error) {
    try {
        if (settings.objectSettings.size() != static_cast<std::size_t>(scene.objectCount)) {
            if (error) *error = "invalid LineDetectionSettings.";
            return false;
        }
        result.lineSets.resize(settings.lineSetEdgeFlags.size());
        for (LineSetEdges& lineSet : result.lineSets) {
            lineSet.visible.resize(static_cast<std::size_t>(scene.objectCount));
            lineSet.hidden.resize(static_cast<std::size_t>(scene.objectCount));
        }
        return !IsHostAborted(delegate);
    } catch (...) {
        if (error) *error = FailureText(std::current_exception());
        return false;
    }
}

}  // namespace Lnt4Lib
