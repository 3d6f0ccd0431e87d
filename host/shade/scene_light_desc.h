#pragma once
// The renderer's light descriptions: an omni light at a point or a directional light,
// both in camera space, with an optional shadow test the renderer supplies.

#include "host/base/geom.h"
#include "host/shade/light_desc.h"

class ShadeContext;

namespace host {

// The renderer's occlusion test for shadows. Called on render threads concurrently.
class ShadowTester {
public:
    virtual ~ShadowTester() = default;
    // How much light passes from p towards the light (direction toLight, normalised)
    // over distance maxDistance: 1 unblocked, 0 fully blocked.
    virtual float Transmission(ShadeContext& sc, const Point3& p, const Point3& toLight,
                               float maxDistance) const = 0;
};

enum class LightKind : int { Omni = 0, Directional = 1 };

// Everything a scene light contributes to shading, in camera space.
struct SceneLight {
    LightKind kind = LightKind::Omni;
    Color color{1.0f, 1.0f, 1.0f};        // colour × multiplier
    Point3 position;                      // omni: where the light is
    Point3 direction{0.0f, 0.0f, -1.0f};  // directional: the way the light travels
    bool castShadows = false;
    bool affectDiffuse = true;
    bool affectSpecular = true;
    bool ambientOnly = false;
    // The scene node the light belongs to (borrowed); materials look listed lights up by it.
    INode* node = nullptr;
};

class SceneLightDesc : public ObjLightDesc {
public:
    // The descriptor's node is the light's own, or node when that is given.
    explicit SceneLightDesc(const SceneLight& light, const ShadowTester* shadows = nullptr,
                            INode* node = nullptr);

    // Ambient-only lights answer their colour with N·L and the coefficient 1 and no
    // direction. Otherwise no light arrives from behind the surface (N·L <= 0). The
    // diffuse coefficient is N·L, or 0 when the light does not affect diffuse; with
    // sc.shadow set and the light casting shadows, the colour is scaled by the
    // shadow test's transmission.
    BOOL Illuminate(ShadeContext& sc, Point3& normal, Color& color, Point3& dir, float& dot_nl,
                    float& diffuseCoef) override;
    Point3 LightPosition() override;

    const SceneLight& Light() const { return light; }

private:
    SceneLight light;
    const ShadowTester* shadows;
};

}  // namespace host
