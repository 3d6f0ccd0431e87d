#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "frame/module_seams.h"
#include "host/scene/scene_node.h"
#include "host/shade/scene_light_desc.h"
#include "host/testkit/owned.h"
#include "material/lnt4_mtl_ex.h"
#include "material/lnt4_mtl_shader.h"
#include "material/zw_polygon_ctrl.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/host/shade/test_shade_context.h"
#include "tests/material/split_over_threads.h"

namespace lnt4mtlshaderthreadtest {

using host::Owned;

// Occludes a fixed share of every light.
class PartShadow : public host::ShadowTester {
public:
    float Transmission(ShadeContext&, const Point3&, const Point3&, float) const override {
        return 0.25f;
    }
};

struct Shaded {
    float level = 0.0f;
    Color specular;
    float ratio = 0.0f;
    bool operator==(const Shaded&) const = default;
};

// Render threads shade points of one frame with the same shader, advanced settings
// (listed light strengths, a designed highlight) and lights; the light strength table is
// built by whichever thread comes first.
class ShaderThreads : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        shader.reset(static_cast<Lnt4MtlShader*>(GetLnt4MtlShaderDesc()->Create(FALSE)));
        advanced.reset(static_cast<Lnt4MtlEx*>(GetLnt4MtlExDesc()->Create(FALSE)));
        shape.reset(static_cast<ZWPolygonCtrl*>(GetZWPolygonCtrlDesc()->Create(FALSE)));
        PolygonNode node = shape->GetPolygonNode(1);
        node.radius = 1.8f;
        shape->SetPolygonNode(1, node);
        Interval valid = FOREVER;
        shape->Update(0, valid);
        advanced->AddLights({&lightNode});
        advanced->SetLightStrengths({60.0f});
        values.specificLightsEnable = 1;
        values.hiDesignEnable = 1;
        values.hiDesignAmount = 0.8f;
        values.hiDesignShape = shape.get();
        shader->SetAdvancedMaterial(advanced.get());
        shader->SetHighlightValues(ToonHighlightValues::FromPercent(40, 10, 50, 30));
        for (Color& c : ip.channels)
            c = Color(1, 1, 1);
        ip.channels[4].r = 1.2f;
        ip.channels[5].r = 0.4f;
        ip.channels[6].r = 0.5f;
        ip.channels[7].r = 0.1f;
        host::SceneLight light;
        light.kind = host::LightKind::Directional;
        light.direction = Point3(-0.3f, -0.2f, -1.0f);
        light.castShadows = true;
        key = std::make_unique<host::SceneLightDesc>(light, &shadow, &lightNode);
    }

    Shaded ShadePoint(int i) {
        shade_test::TestShadeContext sc;
        sc.n = Normalize(Point3(0.02f * (i % 9) - 0.08f, 0.03f * (i % 5) - 0.06f, 1.0f));
        sc.SetLights({key.get()});
        IllumParams local = ip;
        ToonLightResult r;
        r.highlightNormal = i % 2 ? sc.n : Normalize(sc.n + Point3(0.05f, 0, 0));
        IlluminateToonLights(*shader, sc, local, r);
        Color out;
        return {r.lightLevel, local.specIllumOut, ShadowRatio(sc, out, advanced.get())};
    }

    std::vector<Shaded> ShadeFrame(int workerCount) {
        advanced->SetValues(values);  // a new frame: the table is built again
        return material_test::SplitOverThreads(workerCount, PointCount,
                                               [&](int i) { return ShadePoint(i); });
    }

    static constexpr int PointCount = 256;
    Owned<Lnt4MtlShader> shader;
    Owned<Lnt4MtlEx> advanced;
    Owned<ZWPolygonCtrl> shape;
    host::SceneNode lightNode;
    PartShadow shadow;
    std::unique_ptr<host::SceneLightDesc> key;
    MtlExValues values;
    IllumParams ip;
};

TEST_P(ShaderThreads, SameLightingForAnyWorkerCount) {
    const std::vector<Shaded> one = ShadeFrame(1);
    ASSERT_GT(one[0].specular.r, 0.0f);
    EXPECT_EQ(ShadeFrame(GetParam()), one);
}

INSTANTIATE_TEST_SUITE_P(Workers, ShaderThreads, ::testing::Values(2, 3, 8));

}  // namespace lnt4mtlshaderthreadtest
