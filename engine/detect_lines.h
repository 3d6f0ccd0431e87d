#pragma once
// The detection pass behind LineEffect::Detect.

#include <memory>
#include <string>

#include "engine/detection_result.h"
#include "engine/detection_settings.h"
#include "engine/line_effect_delegate.h"
#include "engine/scene.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {

// How the pass spreads its work; the result is the same either way.
struct DetectionOptions {
    // Cut the jobs of large objects and pairs, and the face trees of large objects, into
    // parts that run on several workers. Off, each runs on one worker.
    bool splitLargeJobs = true;
    // When given, set to how many rectangles and object pairs the search for pairs that may
    // intersect tested: for tests of its cost, which grows with the objects and the pairs
    // whose rectangles overlap, not with the square of the objects.
    std::int64_t* pairSearchTests = nullptr;
    // When given, set to how many object rectangles, listed candidate nodes and candidate
    // walks of occluder and masker tests the edges' visibility took: for tests of its cost,
    // which grows with the edges and what overlaps each sample, not with the objects that
    // overlap each edge.
    std::int64_t* visibilityWork = nullptr;
    // When given, set to how many faces the occluder and masker tests looked at: the
    // per-sample part of that cost.
    std::int64_t* visibilityFaceTests = nullptr;
};

// Fills the empty result with the scene's edge pieces. True on success; false with a
// text in *error (when error is given) on failure; false with no text when the host
// delegate aborted the pass.
bool DetectLines(LineDetectionResult& result, const LineDetectionSettings& settings,
                 const Scene& scene, ThreadManager& threadManager,
                 const std::weak_ptr<LineEffectDelegate>& delegate, std::string* error,
                 const DetectionOptions& options = {});

}  // namespace Lnt4Lib
