/*
 * Builds the benchmarks' frame: a camera view, a torus and a box placed six units in front of the
 * camera, and the settings for one line set that the lines are detected, connected and drawn with.
 * Prepare sets the scene up, then detects and connects its lines on an eight-thread pool. It also
 * totals the strokes of both halves, so timed runs can start from lines that are already
 * connected.
 */
#include "engine/testkit/torus_frame.h"

#include "engine/testkit/scene_maker.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib::TorusFrame {

SceneView MakeView(int width, int height) {
    return SceneMaker::MakeView(
        {.width = width, .height = height, .nearZ = -0.1f, .farZ = -1000.0f});
}

std::vector<std::shared_ptr<RenderObject>> TorusAndBox(std::int64_t triangles) {
    return {SceneMaker::MakeTorus(SceneMaker::BandedTorusOfAbout(triangles),
                                  SceneMaker::Tilted({0, 0, -6})),
            SceneMaker::MakeBox({0.6f, 1.2f, 0.6f}, SceneMaker::Tilted({2, 0, -6}))};
}

LineDetectionSettings MakeDetectSettings(int objectCount, bool intersections) {
    LineDetectionSettings settings;
    // Every object is pointed at line set 0, so one set is enough; the loop gives the visible and
    // hidden halves the same edge kinds.
    settings.lineSetEdgeFlags.resize(1);
    for (EdgeKindFlags* half :
         {&settings.lineSetEdgeFlags[0].visible, &settings.lineSetEdgeFlags[0].hidden}) {
        for (EdgeKind kind :
             {EdgeKind::Outline, EdgeKind::Object, EdgeKind::NormalAngle, EdgeKind::MaterialId})
            half->kindEnabled[static_cast<std::size_t>(kind)] = true;
        half->kindEnabled[static_cast<std::size_t>(EdgeKind::Intersection)] = intersections;
        // 0.5 is the cosine of 60 degrees, the normal-angle threshold.
        half->cosNormalMin = 0.5f;
    }
    // One entry is needed for each scene object; the loop below points each of them at line set 0.
    settings.objectSettings.resize(static_cast<std::size_t>(objectCount));
    for (auto& object : settings.objectSettings)
        object.lineSetIndex = 0;
    return settings;
}

LineConnectionSettings MakeConnectSettings() {
    LineConnectionSettings settings;
    settings.lineSets.resize(1);
    return settings;
}

LineDrawSettings MakeDrawSettings(int overSampling) {
    LineDrawSettings settings;
    settings.lineSets.resize(1);
    settings.lineSets[0].id = 1;
    for (BrushSettings& b : settings.lineSets[0].visibleBrushes)
        b.size = 2.0f;
    for (BrushSettings& b : settings.lineSets[0].hiddenBrushes) {
        b.size = 1.0f;
        b.color = {0.5f, 0.5f, 0.5f, 1.0f};
    }
    settings.overSampling = overSampling;
    return settings;
}

std::unique_ptr<Prepared> Prepare(int width, int height,
                                  std::vector<std::shared_ptr<RenderObject>> objects) {
    auto p = std::make_unique<Prepared>();
    p->scene.Setup(MakeView(width, height), std::move(objects));
    // The pool is released when Prepare returns; connection runs after detection because it reads
    // p->detection.
    auto pool = CreateThreadManager(8);
    DetectLines(p->detection, MakeDetectSettings(p->scene.objectCount), p->scene, *pool, {},
                nullptr);
    ConnectLines(p->connection, MakeConnectSettings(), p->detection, p->scene, *pool, {}, nullptr);
    // The stroke count adds up the lists of both the visible and the hidden half of line set 0.
    for (const auto& list : p->connection.lineSets[0].visible)
        p->strokes += list.Size();
    for (const auto& list : p->connection.lineSets[0].hidden)
        p->strokes += list.Size();
    return p;
}

}  // namespace Lnt4Lib::TorusFrame
