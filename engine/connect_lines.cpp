#include "engine/connect_lines.h"

#include <exception>

#include "engine/line_effect_thread_manager_delegate.h"

namespace Lnt4Lib {

// TODO: chaining and far connect wait for the edge search; until then the pass checks its
// input and sizes the result, which holds no strokes.
bool ConnectLines(LineConnectionResult& result, const LineConnectionSettings& settings,
                  LineDetectionResult& detection, const Scene& /*scene*/,
                  ThreadManager& /*threadManager*/,
                  const std::weak_ptr<LineEffectDelegate>& delegate, std::string* error) {
    try {
        if (detection.lineSets.size() != settings.lineSets.size()) {
            if (error) *error = "invalid settings or detection results.";
            return false;
        }
        result.lineSets.resize(settings.lineSets.size());
        return !IsHostAborted(delegate);
    } catch (...) {
        if (error) *error = FailureText(std::current_exception());
        return false;
    }
}

}  // namespace Lnt4Lib
