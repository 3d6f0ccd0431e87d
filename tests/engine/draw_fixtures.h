#pragma once
// Small scenes for the drawing tests: boxes in front of a perspective camera, detected and
// connected for real, and helpers that draw them into an engine raster.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/connect_lines.h"
#include "engine/detect_lines.h"
#include "engine/draw_lines.h"
#include "engine/raster.h"
#include "engine/testkit/scene_maker.h"
#include "tests/engine/detection_fixtures.h"

namespace Lnt4Lib::DrawFixtures {

struct DrawScene {
    std::unique_ptr<Scene> scene;
    LineDetectionResult detection;
    LineConnectionResult connection;
};

inline SceneView MakeSmallView(int width, int height) {
    return SceneMaker::MakeView({.width = width, .height = height});
}

// Boxes turned so three faces show; visible outlines and creases (smoothing-group
// borders), hidden outlines and creases too when asked. Every kind goes to brush slot 0.
inline DrawScene MakeBoxScene(int width, int height, int boxCount = 1, bool hidden = true) {
    DrawScene s;
    std::vector<std::shared_ptr<RenderObject>> objects;
    // Each further box lies behind and to the right of the one before, partly hidden.
    for (int i = 0; i < boxCount; ++i) {
        const float x = boxCount == 1 ? 0.0f : -1.0f + 1.8f * static_cast<float>(i);
        objects.push_back(DetectionFixtures::MakeBox(
            {1.3f, 1.3f, 1.3f},
            DetectionFixtures::Pose(0.6f + 0.3f * static_cast<float>(i), 0.45f,
                                    {x, 0.3f * static_cast<float>(i), -6.0f - 3.0f * i})));
    }
    s.scene = std::make_unique<Scene>();
    s.scene->Setup(MakeSmallView(width, height), std::move(objects));
    LineDetectionSettings detect = DetectionFixtures::MakeSettings(
        boxCount, {EdgeKind::Outline, EdgeKind::SmoothingGroup}, true, false);
    if (hidden) {
        auto& kinds = detect.lineSetEdgeFlags[0].hidden.kindEnabled;
        kinds[static_cast<int>(EdgeKind::Outline)] = true;
        kinds[static_cast<int>(EdgeKind::SmoothingGroup)] = true;
    }
    auto pool = CreateThreadManager(1);
    std::string error;
    DetectLines(s.detection, detect, *s.scene, *pool, {}, &error);
    LineConnectionSettings connect;
    connect.lineSets.resize(1);
    ConnectLines(s.connection, connect, s.detection, *s.scene, *pool, {}, &error);
    return s;
}

// A black solid brush of the given width in every slot of both halves.
inline LineDrawSettings MakeDrawSettings(float size = 2.0f) {
    LineDrawSettings settings;
    settings.lineSets.resize(1);
    settings.lineSets[0].id = 1;
    for (BrushSettings& b : settings.lineSets[0].visibleBrushes)
        b.size = size;
    for (BrushSettings& b : settings.lineSets[0].hiddenBrushes)
        b.size = size;
    return settings;
}

inline Raster<ColorFloat> MakeRaster(int width, int height, ColorFloat background) {
    Raster<ColorFloat> raster;
    raster.Resize(width, height);
    raster.Fill(background);
    return raster;
}

struct DrawRun {
    bool ok = false;
    std::string error;
};

inline DrawRun Draw(const DrawScene& s, const LineDrawSettings& settings,
                    Raster<ColorFloat>& raster, int threads = 1,
                    const std::weak_ptr<LineEffectDelegate>& delegate = {},
                    LineEffectDrawDelegate* drawDelegate = nullptr) {
    DrawRun run;
    auto pool = CreateThreadManager(threads);
    LineEffectRasterForColorFloatRaster target(&raster);
    std::shared_ptr<LineEffectWorkBuffer> buffer;
    run.ok = DrawLines(&target, settings, s.connection, *s.scene, *pool, delegate, &run.error,
                       drawDelegate, buffer);
    return run;
}

}  // namespace Lnt4Lib::DrawFixtures
