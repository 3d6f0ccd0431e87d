#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/base/matrix3.h"
#include "host/base/tab.h"
#include "host/scene/scene_node.h"
#include "host/shade/constant_color_map.h"
#include "host/shade/std_mtl.h"
#include "material/lnt4_mtl_ex.h"
#include "material/toon_shading.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/material/split_over_threads.h"
#include "tests/material/toon_test_support.h"

namespace toon_shading_thread_test {

using namespace toon_test;

class QuarterShadow : public host::ShadowTester {
public:
    float Transmission(ShadeContext&, const Point3&, const Point3&, float) const override {
        return 0.25f;
    }
};

struct Shaded {
    Color c, t;
    bool operator==(const Shaded&) const = default;
};

// Render threads shade points of one frame with the same toon material: a Standard Basic
// Material through the Shade-amount proxy, zones with a map and a stroke, anti-aliased
// borders, shadow blend, light colour and listed light strengths, whose table the first
// thread builds.
class ToonShadingThreads : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        basic.reset(NewDefaultStdMat());
        basic->SetDiffuse(Color(0.3f, 0.6f, 0.9f), 0);
        const Color colours[3] = {Color(0.1f, 0.1f, 0.4f), Color(0.2f, 0.7f, 0.3f),
                                  Color(1.0f, 0.9f, 0.8f)};
        for (int z = 0; z < 3; ++z)
            zones.push_back(
                MakeZone(z * 33.0f, z == 2 ? 100.0f : (z + 1) * 33.0f, colours[z], z + 1));
        zones[1]->SetZoneSubTexmap(0, new host::ConstantColorMap(AColor(0.5f, 0.2f, 0.1f, 0.6f)));
        Tab<ReferenceTarget*> strokes;
        ReferenceTarget* stroke = new host::ConstantColorMap(AColor(0.3f, 0.1f, 0.0f, 0.4f));
        strokes.Append(1, &stroke);
        zones[0]->SetStrokeList(strokes);
        std::vector<Lnt4Zone*> inUse;
        for (auto& z : zones) {
            UpdateZone(*z);
            inUse.push_back(z.get());
        }

        advanced.reset(static_cast<Lnt4MtlEx*>(GetLnt4MtlExDesc()->Create(FALSE)));
        advanced->AddLights({&lightNode});
        advanced->SetLightStrengths({60.0f});
        values.specificLightsEnable = 1;
        values.sblendEnable = 1;
        values.sblendColor = Color(0.2f, 0.0f, 0.3f);
        values.lightColEnable = 1;
        values.lightcolAmount = 0.5f;
        shader = MakeShader(1.5f, 0.3f);
        shader->SetAdvancedMaterial(advanced.get());

        cache = MakeCache(basic.get(), inUse);
        cache.shade = 0.4f;
        cache.hiLevel = 0.8f;
        cache.hiSharp = 0.5f;
        cache.advanced = advanced.get();
        cache.ex = values;
        cache.ex.zoneAntiIntensity = 0.75f;

        host::SceneLight key = LightAt(0.6f, Color(1.0f, 0.8f, 0.6f));
        key.castShadows = true;
        light = std::make_unique<host::SceneLightDesc>(key, &shadow, &lightNode);
    }

    Shaded ShadePoint(int i) {
        ToonContext sc;
        sc.n = Normalize(Point3(0.1f * (i % 11) - 0.5f, 0.07f * (i % 7) - 0.2f, 1.0f));
        sc.backFace = i % 3 == 0;
        sc.shadow = i % 2 == 0;
        sc.ambientLight = Color(0.1f, 0.1f, 0.1f);
        sc.SetLights({light.get()});
        ShadeToonMaterial(self, cache, shader.get(), table, sc);
        return {sc.out.c, sc.out.t};
    }

    std::vector<Shaded> ShadeFrame(int workerCount) {
        advanced->SetValues(values);  // a new frame: the strength table is built again
        return material_test::SplitOverThreads(workerCount, PointCount,
                                               [&](int i) { return ShadePoint(i); });
    }

    static constexpr int PointCount = 256;
    Owned<StdMat> basic;
    FlatMtl self;
    std::vector<Owned<Lnt4Zone>> zones;
    Owned<Lnt4MtlEx> advanced;
    Owned<Lnt4MtlShader> shader;
    host::SceneNode lightNode;
    QuarterShadow shadow;
    std::unique_ptr<host::SceneLightDesc> light;
    MtlExValues values;
    ToonMtlCache cache;
    SpecificTranspTable table;
};

TEST_P(ToonShadingThreads, SameColoursForAnyWorkerCount) {
    const std::vector<Shaded> one = ShadeFrame(1);
    // The points spread over more than one colour.
    ASSERT_FALSE(one[0] == one[5]);
    EXPECT_EQ(ShadeFrame(GetParam()), one);
}

// The update plans whether the listed strengths apply; a planned frame must still use them.
TEST_F(ToonShadingThreads, PlannedFrameKeepsTheListedLightStrengths) {
    const std::vector<Shaded> unplanned = ShadeFrame(1);
    cache.plan = PlanToonSamples(cache);
    EXPECT_FALSE(cache.plan.unitLightStrengths);
    EXPECT_EQ(ShadeFrame(1), unplanned);

    // Without specific lights the colours differ: the frames above did use the strengths.
    values.specificLightsEnable = cache.ex.specificLightsEnable = 0;
    cache.plan = PlanToonSamples(cache);
    EXPECT_TRUE(cache.plan.unitLightStrengths);
    EXPECT_NE(ShadeFrame(1), unplanned);
}

INSTANTIATE_TEST_SUITE_P(Workers, ToonShadingThreads, ::testing::Values(2, 3, 8));

}  // namespace toon_shading_thread_test
