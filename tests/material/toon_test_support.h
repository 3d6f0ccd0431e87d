#pragma once
// What the toon shading tests build by hand: zones updated from their blocks, the
// internal shader lit by one directional light so the gradation position is N·L, a
// shading point with the answers the tests set, and a flat Basic Material.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "frame/module_seams.h"
#include "host/render/render_global_context.h"
#include "host/shade/mtl.h"
#include "host/shade/scene_light_desc.h"
#include "host/testkit/owned.h"
#include "host/testkit/plain_mtl.h"
#include "material/lnt4_mtl_shader.h"
#include "material/lnt4_zone.h"
#include "material/toon_mtl_cache.h"
#include "tests/host/shade/test_shade_context.h"

namespace toon_test {

using host::Owned;

// A zone over [minPercent, maxPercent] in Normal mode at full amount.
inline Owned<Lnt4Zone> MakeZone(float minPercent, float maxPercent, const Color& colour,
                                int id = 1) {
    Owned<Lnt4Zone> zone(static_cast<Lnt4Zone*>(GetLnt4ZoneDesc()->Create(FALSE)));
    zone->SetPosMin(minPercent);
    zone->SetPosMax(maxPercent);
    zone->SetZoneColor(colour, 0);
    zone->SetZoneID(id);
    return zone;
}

inline void UpdateZone(Lnt4Zone& zone) {
    Interval valid = FOREVER;
    zone.Update(0, valid);
}

// The internal shader as the material makes it, with a white diffuse colour so that the
// gradation position of a white light is N·L.
inline Owned<Lnt4MtlShader> MakeShader(float specularLevel = 0.0f, float glossiness = 0.1f) {
    Owned<Lnt4MtlShader> shader(static_cast<Lnt4MtlShader*>(GetLnt4MtlShaderDesc()->Create(FALSE)));
    shader->SetSpecularClr(Color(1.0f, 1.0f, 1.0f), 0);
    shader->SetDiffuseClr(Color(1.0f, 1.0f, 1.0f), 0);
    shader->SetSpecularLevel(specularLevel, 0);
    shader->SetGlossiness(glossiness, 0);
    Interval valid = FOREVER;
    shader->Update(0, valid);
    return shader;
}

// A directional light whose N·L with the normal (0, 0, 1) is nl.
inline host::SceneLight LightAt(float nl, const Color& colour = Color(1.0f, 1.0f, 1.0f)) {
    host::SceneLight light;
    light.kind = host::LightKind::Directional;
    light.color = colour;
    light.direction = Point3(-std::sqrt(std::max(0.0f, 1.0f - nl * nl)), 0.0f, -nl);
    return light;
}

// A shading point whose time, node, background and render context a test sets.
class ToonContext : public shade_test::TestShadeContext {
public:
    INode* node = nullptr;
    Color background;
    std::vector<std::unique_ptr<host::SceneLightDesc>> ownLights;

    INode* Node() override { return node; }
    void GetBGColor(Color& bgcol, Color& transp, BOOL /*fogBG*/ = TRUE) override {
        bgcol = background;
        transp = Color(0.0f, 0.0f, 0.0f);
    }
    void AddLight(const host::SceneLight& light, const host::ShadowTester* shadows = nullptr) {
        ownLights.push_back(std::make_unique<host::SceneLightDesc>(light, shadows));
        std::vector<LightDesc*> all;
        for (const auto& l : ownLights)
            all.push_back(l.get());
        SetLights(all);
    }
};

// A Basic Material of one colour and transparency that records what it was shaded with.
class FlatMtl : public host::PlainMtl {
public:
    Color colour{0.5f, 0.5f, 0.5f};
    Color transparency;
    // Seen at the last Shade.
    int calls = 0;
    BOOL shadow = FALSE;
    Color ambient;
    Color light;  // colour light 0 gave, black when none
    bool lit = false;

    Class_ID ClassID() override { return Class_ID(0x7e57, 1); }
    void GetClassName(MSTR& s) override { s = L"Flat"; }
    void Shade(ShadeContext& sc) override {
        ++calls;
        shadow = sc.shadow;
        ambient = sc.ambientLight;
        light = Color();
        lit = false;
        if (LightDesc* l = sc.nLights > 0 ? sc.Light(0) : nullptr) {
            Point3 n = sc.Normal(), dir;
            float nl = 0.0f, k = 0.0f;
            lit = l->Illuminate(sc, n, light, dir, nl, k) != 0;
        }
        sc.out.c = colour * (Color(1.0f, 1.0f, 1.0f) - transparency);
        sc.out.t = transparency;
    }
};

// A cache with zone anti-aliasing off, so zone borders are sharp, and the zones given.
inline ToonMtlCache MakeCache(Mtl* basic, const std::vector<Lnt4Zone*>& zones) {
    ToonMtlCache cache;
    cache.basicMtl = basic;
    cache.shade = 1.0f;
    cache.ex.zoneAntiIntensity = 0.0f;
    cache.zones = zones;
    return cache;
}

inline void ExpectColorNear(const Color& actual, const Color& expected, float tolerance) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}

}  // namespace toon_test
