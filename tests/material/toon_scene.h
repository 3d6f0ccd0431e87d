#pragma once
// Toon-material scenes shared by the toon render tests and the shading benchmark: a sphere
// (or a grid of them) in front of a camera, lit by one directional light, wearing a toon
// material made from a list of zones over a Standard Basic Material.

#include <vector>

#include "host/base/geom.h"
#include "host/scene/scene_node.h"

class Lnt4Mtl;
class Mtl;

namespace toonscene {

struct ZoneSpec {
    float posMin = 0.0f;  // percent of the gradation, 0..100
    float posMax = 100.0f;
    Color color;
    int id = 1;         // 1..8
    int blendMode = 0;  // 0 Normal
};

// Dark, middle and light bands split at 30 and 70.
std::vector<ZoneSpec> ThreeZones();

// A toon material with exactly these zones; its Basic Material is a Standard material of
// the given diffuse colour. The caller's scene (or a reference it holds) owns it.
Lnt4Mtl* MakeToonMtl(const std::vector<ZoneSpec>& zones, Color basicDiffuse = Color(1, 1, 1));

// Gives the material's zones these positions (same count), without moving neighbours.
void MoveZones(Lnt4Mtl& mtl, const std::vector<ZoneSpec>& zones);

struct SphereScene {
    host::SceneNode* sphere = nullptr;
    host::SceneNode* light = nullptr;
    host::SceneNode* camera = nullptr;
};

constexpr float SphereRadius = 50.0f;

// A smooth sphere of SphereRadius at the origin wearing mtl, a camera on +Y looking at it
// (the sphere fills most of a square view) and a white directional light travelling
// towards -toLight (world space, unit length), casting shadows when asked. The camera is
// the render camera.
SphereScene BuildSphereScene(Mtl* mtl, const Point3& toLight, bool shadows = false);

// A box between the light and the part of the sphere nearest to the light, so that its
// shadow falls on the sphere's lit side.
INode* AddOccluder(const Point3& toLight);

// cols x rows spheres wearing mtl filling a 16:9 view from a camera on +Y, lit by one
// directional light from the camera's upper left.
void BuildSphereGrid(Mtl* mtl, int cols, int rows);

}  // namespace toonscene
