#pragma once
// How the scene builders (demo scene, OBJ files) ask for materials: they describe what
// they need and a maker turns the description into a host material.

#include <functional>
#include <string>
#include <vector>

#include "host/base/geom.h"

class Mtl;

namespace host {

struct SceneMaterialSpec {
    std::wstring name;
    Color diffuse{0.7f, 0.7f, 0.7f};
    Color specular{0.9f, 0.9f, 0.9f};
    float glossiness = 0.25f;  // 0..1
    // Not empty: a multi-material whose sub-material i serves material id i.
    std::vector<SceneMaterialSpec> subs;
};

// Makes a fresh material (no dependents; the node that references it owns it), or null
// for a node without material.
using SceneMaterialMaker = std::function<Mtl*(const SceneMaterialSpec&)>;

// The default maker: a standard material, or a multi-material of standard materials.
Mtl* MakeStandardSceneMaterial(const SceneMaterialSpec& spec);

}  // namespace host
