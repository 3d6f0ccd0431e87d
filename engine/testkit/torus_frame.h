#pragma once
// The engine benchmarks' frame: a banded torus (10^3 to 10^6 triangles) with a box cutting
// through it, the settings its lines are detected, connected and drawn with, and the frame
// detected and connected once for the benchmarks that time what comes after.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/connect_lines.h"
#include "engine/detect_lines.h"
#include "engine/draw_lines.h"
#include "engine/render_object.h"
#include "engine/scene.h"
#include "engine/scene_view.h"

namespace Lnt4Lib::TorusFrame {

// SceneMaker's framing, depths from 0.1 to 1000.
SceneView MakeView(int width = 1920, int height = 1080);

// A banded torus of about `triangles` triangles at (0, 0, -6) and a box through it.
std::vector<std::shared_ptr<RenderObject>> TorusAndBox(std::int64_t triangles);

// One line set holding every object: outline, object, normal-angle (60 degrees), material
// and (when asked) intersection edges in both halves.
LineDetectionSettings MakeDetectSettings(int objectCount, bool intersections = true);
LineConnectionSettings MakeConnectSettings();
// Solid brushes: visible black 2 px, hidden grey 1 px.
LineDrawSettings MakeDrawSettings(int overSampling = 1);

// A scene detected and connected once.
struct Prepared {
    Scene scene;
    LineDetectionResult detection;
    LineConnectionResult connection;
    std::size_t strokes = 0;  // in both halves
};

std::unique_ptr<Prepared> Prepare(int width, int height,
                                  std::vector<std::shared_ptr<RenderObject>> objects);

}  // namespace Lnt4Lib::TorusFrame
