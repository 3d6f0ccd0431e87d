#include "host/shade/checker_map.h"

#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/shade/scene_light_desc.h"
#include "host/shade/std_mtl.h"
#include "tests/host/shade/test_shade_context.h"

namespace {

using shade_test::TestShadeContext;

const AColor Black(0.0f, 0.0f, 0.0f, 1.0f);
const AColor White(1.0f, 1.0f, 1.0f, 1.0f);
const AColor None(0.0f, 0.0f, 0.0f, 0.0f);

struct CheckerFixture : ::testing::Test {
    host::CheckerMap* map = host::NewCheckerMap();
    ~CheckerFixture() override { map->DeleteThis(); }
    StdUVGen& Gen() { return *static_cast<StdUVGen*>(map->GetTheUVGen()); }
    AColor At(float u, float v) {
        TestShadeContext sc;
        sc.uvw = Point3(u, v, 0.0f);
        return map->EvalColor(sc);
    }
};

TEST_F(CheckerFixture, TwoByTwoChecksPerTile) {
    struct Case {
        float u, v;
        AColor expected;
    };
    for (const Case& c :
         {Case{0.25f, 0.25f, Black}, Case{0.75f, 0.25f, White}, Case{0.25f, 0.75f, White},
          Case{0.75f, 0.75f, Black}, Case{1.25f, 0.25f, Black}, Case{-0.25f, 0.25f, White}}) {
        SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
        EXPECT_EQ(At(c.u, c.v), c.expected);
    }
    TestShadeContext sc;
    sc.uvw = Point3(0.75f, 0.25f, 0.0f);
    EXPECT_FLOAT_EQ(map->EvalMono(sc), 1.0f);
}

TEST_F(CheckerFixture, GeneratorOffsetTilingAndClip) {
    // Twice the checks along u, about the tile centre: u 0.2 lands on 0.9 of the
    // neighbouring tile, a white check, where it would be black unscaled.
    EXPECT_EQ(At(0.2f, 0.25f), Black);
    Gen().SetUScl(2.0f, 0);
    EXPECT_EQ(At(0.2f, 0.25f), White);
    Gen().SetUScl(1.0f, 0);
    Gen().SetUOffs(0.5f, 0);
    EXPECT_EQ(At(0.25f, 0.25f), White);

    Gen().SetUOffs(0.0f, 0);
    Gen().SetTextureTiling(V_WRAP);  // no u tiling: outside 0..1 is clipped
    EXPECT_EQ(At(1.25f, 0.25f), None);
    Gen().SetClipFlag(FALSE);
    EXPECT_NE(At(1.25f, 0.25f), None);

    Gen().SetTextureTiling(U_MIRROR | V_WRAP);
    EXPECT_EQ(At(1.25f, 0.25f), At(0.75f, 0.25f));
}

TEST_F(CheckerFixture, ScreenEnvironmentMappingReadsScreenPosition) {
    Gen().SetClipFlag(FALSE);
    Gen().InitSlotType(MAPSLOT_ENVIRON);
    Gen().SetCoordMapping(UVMAP_SCREEN_ENV);
    EXPECT_EQ(Gen().GetSlotType(), MAPSLOT_ENVIRON);
    TestShadeContext sc;
    sc.uvw = Point3(0.25f, 0.25f, 0.0f);  // ignored by screen mapping
    sc.screenUV = Point2(0.75f, 0.25f);
    EXPECT_EQ(map->EvalColor(sc), White);
    EXPECT_EQ(map->Requirements(-1) & MTLREQ_UV, 0u);
}

TEST_F(CheckerFixture, HiddenOnBackFacesWhenAsked) {
    TestShadeContext sc;
    sc.uvw = Point3(0.75f, 0.25f, 0.0f);
    sc.backFace = TRUE;
    EXPECT_EQ(map->EvalColor(sc), White);
    Gen().SetHideMapBackFlag(TRUE);
    EXPECT_EQ(map->EvalColor(sc), None);
}

TEST_F(CheckerFixture, BumpPerturbsAcrossAnEdgeOnly) {
    map->SetSoften(0.2f);
    TestShadeContext sc;
    sc.uvw = Point3(0.25f, 0.25f, 0.0f);  // inside a check: flat
    EXPECT_EQ(map->EvalNormalPerturb(sc), Point3(0.0f, 0.0f, 0.0f));
    sc.uvw = Point3(0.5f, 0.25f, 0.0f);  // on the black-to-white edge along u
    Point3 d = map->EvalNormalPerturb(sc);
    EXPECT_GT(std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z), 0.0f);
}

TEST(CheckerMap, RequirementsAndMappingFromGenerator) {
    host::CheckerMap* map = host::NewCheckerMap();
    EXPECT_EQ(map->Requirements(-1), MTLREQ_UV);
    BitArray req(100);
    BitArray bump(100);
    map->MappingsRequired(-1, req, bump);
    EXPECT_EQ(req[1], 1);
    EXPECT_EQ(req.NumberSet(), 1);
    map->DeleteThis();
}

// Many render threads shade one material with a map at the same time; each has its own
// context, and every thread must see what a lone thread sees.
TEST(ConcurrentShading, ThreadsMatchSerialResults) {
    StdMat* mtl = NewDefaultStdMat();
    mtl->SetShinStr(1.0f, 0);
    mtl->SetSubTexmap(host::StandardMtl::DiffuseMapSlot, host::NewCheckerMap());
    host::SceneLight l;
    l.kind = host::LightKind::Omni;
    l.position = Point3(5.0f, 5.0f, 0.0f);
    host::SceneLightDesc light(l);

    constexpr int Points = 2000;
    auto shadePoint = [&](int i) {
        TestShadeContext sc;
        sc.SetLights({&light});
        sc.ambientLight = Color(0.1f, 0.1f, 0.1f);
        sc.uvw = Point3(float(i % 37) / 37.0f * 3.0f, float(i % 53) / 53.0f * 3.0f, 0.0f);
        sc.n = Normalize(Point3(float(i % 7) - 3.0f, float(i % 5) - 2.0f, 4.0f));
        mtl->Shade(sc);
        return sc.out.c;
    };
    std::vector<Color> serial(Points);
    for (int i = 0; i < Points; ++i)
        serial[static_cast<std::size_t>(i)] = shadePoint(i);

    constexpr int Threads = 4;
    std::vector<std::vector<Color>> results(Threads, std::vector<Color>(Points));
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < Points; ++i)
                results[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] = shadePoint(i);
        });
    for (std::thread& w : workers)
        w.join();
    for (int t = 0; t < Threads; ++t)
        EXPECT_EQ(results[static_cast<std::size_t>(t)], serial) << "thread " << t;
    mtl->DeleteThis();
}

}  // namespace
