#pragma once
// The drawing pass behind both LineEffect::Draw operations.

#include <memory>
#include <string>

#include "engine/connection_result.h"
#include "engine/draw_settings.h"
#include "engine/line_effect_delegate.h"
#include "engine/line_effect_draw_delegate.h"
#include "engine/line_effect_raster.h"
#include "engine/line_effect_work_buffer.h"
#include "engine/scene.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {

// Paints the strokes into the raster and the settings' render-element rasters, or hands
// them to the draw delegate when one is given. True when every output was drawn or there
// was nothing to draw; false with a text in *error (when error is given) on failure; false
// with no text when the host delegate aborted. An empty work buffer is replaced by a new
// one, which the caller may keep for the next call. A null raster counts as 0 x 0.
bool DrawLines(LineEffectRasterInterface* raster, const LineDrawSettings& settings,
               const LineConnectionResult& connection, const Scene& scene,
               ThreadManager& threadManager, const std::weak_ptr<LineEffectDelegate>& delegate,
               std::string* error, LineEffectDrawDelegate* drawDelegate,
               std::shared_ptr<LineEffectWorkBuffer>& workBuffer);

}  // namespace Lnt4Lib
