#include "engine/line_effect.h"

#include <cmath>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "engine/connect_lines.h"
#include "engine/debug_trace.h"
#include "engine/detect_lines.h"
#include "engine/draw_lines.h"

namespace Lnt4Lib {
namespace {

constexpr const char* NoThreadManager = "threadManager is null.";
constexpr const char* NoScene = "scene is null.";

// A pass answers false with no text when the host aborted it.
void TraceFailure(const char* operation, const std::string& error) {
    if (error.empty())
        DebugTrace("LineEffect::%s aborted.", operation);
    else
        DebugTrace("LineEffect::%s error : %s", operation, error.c_str());
}

}  // namespace

LineEffect::LineEffect(const Scene* scene, std::weak_ptr<LineEffectDelegate> delegate)
    : scene(scene), delegate(std::move(delegate)) {}

bool LineEffect::Detect(const LineDetectionSettings& settings,
                        std::shared_ptr<ThreadManager> threadManager) {
    std::string& error = lastError;
    error.clear();
    try {
        if (!(detectionSettings == settings)) detectionResult.reset();
        if (detectionResult) return true;
        if (!threadManager) {
            error = NoThreadManager;
        } else if (!scene) {
            error = NoScene;
        } else {
            detectionResult = std::make_unique<LineDetectionResult>();
            connectionResult.reset();
            detectionSettings = LineDetectionSettings{};
            if (DetectLines(*detectionResult, settings, *scene, *threadManager, delegate, &error)) {
                detectionSettings = settings;
                return true;
            }
            if (error.empty()) {
                TraceFailure("Detect", error);
                detectionResult.reset();
                return false;
            }
        }
    } catch (...) {
        error = FailureText(std::current_exception());
    }
    TraceFailure("Detect", error);
    detectionResult.reset();
    connectionResult.reset();
    return false;
}

bool LineEffect::Connect(const LineConnectionSettings& settings,
                         std::shared_ptr<ThreadManager> threadManager) {
    std::string& error = lastError;
    error.clear();
    try {
        if (!(connectionSettings == settings)) connectionResult.reset();
        if (connectionResult) return true;
        if (!threadManager) {
            error = NoThreadManager;
        } else if (!detectionResult) {
            error = "invalid detection result.";
        } else if (!scene) {
            error = NoScene;
        } else {
            connectionResult = std::make_unique<LineConnectionResult>();
            if (ConnectLines(*connectionResult, settings, *detectionResult, *scene, *threadManager,
                             delegate, &error)) {
                connectionSettings = settings;
                return true;
            }
            if (error.empty()) {
                TraceFailure("Connect", error);
                connectionResult.reset();
                return false;
            }
        }
    } catch (...) {
        error = FailureText(std::current_exception());
    }
    TraceFailure("Connect", error);
    detectionResult.reset();
    connectionResult.reset();
    return false;
}

bool LineEffect::Draw(LineEffectRasterInterface* raster, const LineDrawSettings& settings,
                      std::shared_ptr<ThreadManager> threadManager,
                      std::shared_ptr<LineEffectWorkBuffer> workBuffer) {
    std::string& error = lastError;
    error.clear();
    try {
        if (!threadManager) {
            error = NoThreadManager;
        } else if (!detectionResult || !connectionResult) {
            error = "invalid connection result.";
        } else if (!scene) {
            error = NoScene;
        } else if (DrawLines(raster, settings, *connectionResult, *scene, *threadManager, delegate,
                             &error, nullptr, workBuffer)) {
            return true;
        }
    } catch (...) {
        error = FailureText(std::current_exception());
    }
    TraceFailure("Draw", error);
    return false;
}

bool LineEffect::Draw(LineEffectDrawDelegate& drawDelegate, const LineDrawSettings& settings) {
    std::string& error = lastError;
    error.clear();
    try {
        if (!detectionResult || !connectionResult) {
            error = "invalid connection result.";
        } else if (!scene) {
            error = NoScene;
        } else {
            // Nothing is composited into this raster; every worker would hand each stroke
            // to the delegate, hence one worker.
            Raster<ColorFloat> pixel;
            pixel.Resize(1, 1);
            LineEffectRasterForColorFloatRaster target(&pixel);
            std::shared_ptr<ThreadManager> pool = CreateThreadManager(1);
            std::shared_ptr<LineEffectWorkBuffer> workBuffer;
            if (DrawLines(&target, settings, *connectionResult, *scene, *pool, delegate, &error,
                          &drawDelegate, workBuffer))
                return true;
        }
    } catch (...) {
        error = FailureText(std::current_exception());
    }
    TraceFailure("Draw", error);
    return false;
}

namespace {

// One and an eighth periods of a sine with amplitude 0.3 h across the middle 80 percent of
// the width; 3.7699113341105632 is 1.2 pi.
Point2 PreviewPoint(double t, int width, int height) {
    return {static_cast<float>((t * 0.8 + 0.1) * width),
            static_cast<float>((0.5 - std::sin(2.0 * t * 3.7699113341105632) * 0.3) * height)};
}

constexpr int PreviewPieceCount = 15;

}  // namespace

bool DrawBrushPreview(Raster<ColorFloat>& raster, float strokeSplitAngle, float linkLength,
                      const BrushSettings& brush) {
    const int width = raster.width;
    const int height = raster.height;
    if (width < 1 || height < 1) return false;
    try {
        SceneView view;
        view.scale = {0.0f, 0.0f};
        view.nearZ = 0.0f;
        view.farZ = 0.0f;
        Scene scene;
        scene.Setup(view, {std::make_shared<RenderObject>()});

        LineDetectionResult detection;
        detection.lineSets.resize(1);
        detection.lineSets[0].visible.resize(1);
        detection.lineSets[0].hidden.resize(1);
        auto& outlines =
            detection.lineSets[0].visible[0].edges[static_cast<int>(EdgeKind::Outline)];
        for (int k = 0; k < PreviewPieceCount; ++k) {
            DetectedEdge& edge = outlines.Append();
            edge = DetectedEdge{};
            edge.kind = EdgeKind::Outline;
            edge.start = PreviewPoint(k / 16.0, width, height);
            edge.end = PreviewPoint((k + 1) / 16.0, width, height);
            const Point2 d = edge.end - edge.start;
            edge.length = std::sqrt(Dot(d, d));
            edge.direction = edge.length > 0.0f ? d * (1.0f / edge.length) : Point2{1.0f, 0.0f};
        }

        std::shared_ptr<ThreadManager> pool = CreateThreadManager(1);
        LineConnectionSettings connectSettings;
        connectSettings.lineSets.resize(1);
        connectSettings.lineSets[0].visibleBrushLinks[0] = {strokeSplitAngle, linkLength};
        LineConnectionResult connection;
        const std::weak_ptr<LineEffectDelegate> noDelegate;
        if (!ConnectLines(connection, connectSettings, detection, scene, *pool, noDelegate,
                          nullptr))
            return false;

        LineDrawSettings drawSettings;
        drawSettings.lineSets.resize(1);
        BrushSettings& previewBrush = drawSettings.lineSets[0].visibleBrushes[0];
        previewBrush = brush;
        previewBrush.size = 10.0f;
        previewBrush.colorMap.reset();
        previewBrush.sizeMap.reset();
        previewBrush.noiseMap.reset();
        LineEffectRasterForColorFloatRaster target(&raster);
        std::shared_ptr<LineEffectWorkBuffer> workBuffer;
        return DrawLines(&target, drawSettings, connection, scene, *pool, noDelegate, nullptr,
                         nullptr, workBuffer);
    } catch (...) {
        return false;
    }
}

}  // namespace Lnt4Lib
