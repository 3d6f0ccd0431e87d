#pragma once
// The one object through which the host drives the line engine for a scene: detection,
// connection and drawing. It keeps the results of its last successful passes with the
// settings that produced them and reuses each while new settings compare equal. Failures
// never leave as exceptions: an operation answers false and writes one debug trace line.

#include <memory>
#include <string>

#include "engine/connection_result.h"
#include "engine/connection_settings.h"
#include "engine/detection_result.h"
#include "engine/detection_settings.h"
#include "engine/draw_settings.h"
#include "engine/geometry.h"
#include "engine/line_effect_delegate.h"
#include "engine/line_effect_draw_delegate.h"
#include "engine/line_effect_raster.h"
#include "engine/line_effect_work_buffer.h"
#include "engine/raster.h"
#include "engine/scene.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {

// Used by one thread at a time; every operation blocks until its pass is done.
class LineEffect {
public:
    // The scene is borrowed: the host keeps it alive while this object is used.
    LineEffect(const Scene* scene, std::weak_ptr<LineEffectDelegate> delegate);
    LineEffect(const LineEffect&) = delete;
    LineEffect& operator=(const LineEffect&) = delete;

    // Reuses the cached result while the settings compare equal. A new detection drops the
    // connection result, whose strokes point into the old edges.
    bool Detect(const LineDetectionSettings& settings,
                std::shared_ptr<ThreadManager> threadManager);
    // Reuses the cached result while the settings compare equal.
    bool Connect(const LineConnectionSettings& settings,
                 std::shared_ptr<ThreadManager> threadManager);
    // Composites the connected strokes into the raster and the settings' render-element
    // rasters. Keeps both results, also on failure. Without a work buffer it uses a fresh
    // one for the call.
    bool Draw(LineEffectRasterInterface* raster, const LineDrawSettings& settings,
              std::shared_ptr<ThreadManager> threadManager,
              std::shared_ptr<LineEffectWorkBuffer> workBuffer);
    // Hands the connected strokes to the draw delegate, on a pool of its own with one
    // worker so that the delegate sees every stroke once.
    bool Draw(LineEffectDrawDelegate& drawDelegate, const LineDrawSettings& settings);

    // The host installs its own delegate for a render and puts the default one back.
    void SetDelegate(std::weak_ptr<LineEffectDelegate> newDelegate) {
        delegate = std::move(newDelegate);
    }
    const std::weak_ptr<LineEffectDelegate>& GetDelegate() const { return delegate; }

    // The cached results; null when there is none.
    const LineDetectionResult* GetDetectionResult() const { return detectionResult.get(); }
    const LineConnectionResult* GetConnectionResult() const { return connectionResult.get(); }

    // Why the last operation failed; empty when it succeeded or was aborted.
    const std::string& LastError() const { return lastError; }

private:
    const Scene* scene;
    std::weak_ptr<LineEffectDelegate> delegate;
    std::unique_ptr<LineDetectionResult> detectionResult;
    std::unique_ptr<LineConnectionResult> connectionResult;
    LineDetectionSettings detectionSettings;    // produced detectionResult
    LineConnectionSettings connectionSettings;  // produced connectionResult
    std::string lastError;
};

// Draws one sample stroke (a sine wave across the middle of the raster) with the brush, as
// the brush dialogs show it. False for a raster smaller than 1 x 1 or when a pass fails.
bool DrawBrushPreview(Raster<ColorFloat>& raster, float strokeSplitAngle, float linkLength,
                      const BrushSettings& brush);

}  // namespace Lnt4Lib
