#pragma once
// The scene of the scene-data benchmarks: torus meshes made in code, 8 units in front of a
// 1920 x 1080 camera and tilted towards it.

#include <cstdint>
#include <memory>

#include "engine/scene.h"
#include "engine/testkit/scene_maker.h"

namespace Lnt4Lib::TorusScene {

// A torus of about `triangles` triangles, `offsetX` to the side; roughly half its faces face
// away and are culled.
inline std::shared_ptr<RenderObject> MakeTorus(std::int64_t triangles, float offsetX) {
    SceneMaker::TorusShape shape = SceneMaker::TorusOfAbout(triangles);
    shape.winding = SceneMaker::TorusWinding::RingFirst;
    return SceneMaker::MakeTorus(shape, SceneMaker::Tilted({offsetX, 0, -8}));
}

inline SceneView MakeView() {
    return SceneMaker::MakeView({.width = 1920,
                                 .height = 1080,
                                 .scale = 1500.0f,
                                 .nearZ = -0.1f,
                                 .farZ = SceneView{}.farZ});
}

}  // namespace Lnt4Lib::TorusScene
