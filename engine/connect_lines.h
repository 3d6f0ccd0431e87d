#pragma once
// The connection pass behind LineEffect::Connect.

#include <memory>
#include <string>

#include "engine/connection_result.h"
#include "engine/connection_settings.h"
#include "engine/detection_result.h"
#include "engine/line_effect_delegate.h"
#include "engine/scene.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {

// Chains the detected pieces into the empty result's strokes, writing the pieces' next and
// previous links into the detection result. True on success; false with a text in *error
// (when error is given) on failure; false with no text when the host delegate aborted.
bool ConnectLines(LineConnectionResult& result, const LineConnectionSettings& settings,
                  LineDetectionResult& detection, const Scene& scene, ThreadManager& threadManager,
                  const std::weak_ptr<LineEffectDelegate>& delegate, std::string* error);

}  // namespace Lnt4Lib
