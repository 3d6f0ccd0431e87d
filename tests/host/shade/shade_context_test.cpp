#include "host/shade/shade_context.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "host/base/matrix3.h"
#include "host/shade/constant_color_map.h"
#include "host/shade/default_shade_context.h"
#include "host/testkit/plain_mtl.h"
#include "tests/host/shade/test_shade_context.h"

namespace {

using shade_test::TestShadeContext;

// More maps than the cache has slots.
constexpr int CacheTestMaps = 12;

TEST(ShadeContext, HostDefaults) {
    host::DefaultShadeContext sc;
    EXPECT_EQ(sc.ClassID(), Class_ID(0, 0));
    EXPECT_TRUE(sc.shadow);
    EXPECT_EQ(sc.mode, SCMODE_NORMAL);
    EXPECT_EQ(sc.globContext, nullptr);
    EXPECT_EQ(sc.out.nElements, 0);
    EXPECT_FALSE(sc.InMtlEditor());
    EXPECT_EQ(sc.NodeID(), -1);
    EXPECT_EQ(sc.Light(0), nullptr);
    EXPECT_EQ(sc.NRenderElements(), 0);
    EXPECT_EQ(sc.GetRenderElement(0), nullptr);
    EXPECT_EQ(sc.EvalEnvironMap(nullptr, Point3(0.0f, 0.0f, 1.0f)), AColor(0.0f, 0.0f, 0.0f, 0.0f));
    sc.SetGBufferID(7);
    EXPECT_EQ(sc.out.gbufId, 7);
}

TEST(ShadeContext, PublicStateCopiesAsValue) {
    host::DefaultShadeContext a;
    a.mode = SCMODE_SHADOW;
    a.mtlNum = 3;
    a.backFace = TRUE;
    a.ambientLight = Color(0.5f, 0.5f, 0.5f);
    a.nLights = 2;
    a.rayLevel = 1;
    a.xshadeID = 9;
    a.out.Reset(2);
    a.out.elementVals[1] = AColor(1.0f, 2.0f, 3.0f, 4.0f);
    host::DefaultShadeContext b(a);
    EXPECT_EQ(b.mode, SCMODE_SHADOW);
    EXPECT_EQ(b.mtlNum, 3);
    EXPECT_TRUE(b.backFace);
    EXPECT_EQ(b.ambientLight, Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(b.nLights, 2);
    EXPECT_EQ(b.rayLevel, 1);
    EXPECT_EQ(b.xshadeID, 9);
    EXPECT_EQ(b.out.nElements, 2);
    EXPECT_EQ(b.out.elementVals[1], AColor(1.0f, 2.0f, 3.0f, 4.0f));
}

TEST(ShadeContext, ReflectAndRefractVectors) {
    TestShadeContext sc;
    const float s = std::sqrt(0.5f);
    sc.view = Point3(s, 0.0f, -s);  // 45 degrees onto a +Z normal
    Point3 r = sc.ReflectVector();
    EXPECT_NEAR(r.x, s, 1e-6f);
    EXPECT_NEAR(r.z, s, 1e-6f);

    // Index 1 passes straight through.
    Point3 t = sc.RefractVector(1.0f);
    EXPECT_NEAR(t.x, s, 1e-6f);
    EXPECT_NEAR(t.z, -s, 1e-6f);

    // Entering glass bends towards the normal: sin(out) = sin(45) / 1.5.
    t = sc.RefractVector(1.5f);
    EXPECT_NEAR(t.x, s / 1.5f, 1e-5f);
    EXPECT_NEAR(Length(t), 1.0f, 1e-5f);

    // Leaving glass past the critical angle reflects.
    sc.backFace = TRUE;
    t = sc.RefractVector(1.5f);
    EXPECT_NEAR(t.z, s, 1e-5f);
}

TEST(ShadeContext, CacheKeepsValuesPerMapAndKind) {
    host::DefaultShadeContext sc;
    host::ConstantColorMap a;
    host::ConstantColorMap b;
    AColor c;
    float f = 0.0f;
    Point3 p;
    EXPECT_FALSE(sc.GetCache(&a, c));
    sc.PutCache(&a, AColor(1.0f, 2.0f, 3.0f, 4.0f));
    sc.PutCache(&a, 0.5f);
    sc.PutCache(&b, Point3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(sc.GetCache(&a, c));
    EXPECT_EQ(c, AColor(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_TRUE(sc.GetCache(&a, f));
    EXPECT_EQ(f, 0.5f);
    EXPECT_FALSE(sc.GetCache(&a, p));
    EXPECT_TRUE(sc.GetCache(&b, p));
    EXPECT_FALSE(sc.GetCache(&b, c));

    sc.TossCache(&a);
    EXPECT_FALSE(sc.GetCache(&a, c));
    EXPECT_FALSE(sc.GetCache(&a, f));
    EXPECT_TRUE(sc.GetCache(&b, p));

    // Another context, such as another render thread's, has its own cache.
    host::DefaultShadeContext other;
    EXPECT_FALSE(other.GetCache(&b, p));
}

TEST(ShadeContext, CacheReusesSlotsWhenFull) {
    host::DefaultShadeContext sc;
    std::vector<host::ConstantColorMap> maps(20);
    for (int i = 0; i < 20; ++i)
        sc.PutCache(&maps[static_cast<std::size_t>(i)], float(i));
    float f = -1.0f;
    EXPECT_TRUE(sc.GetCache(&maps[19], f));
    EXPECT_EQ(f, 19.0f);
    EXPECT_FALSE(sc.GetCache(&maps[0], f));
    sc.ClearCache();
    EXPECT_FALSE(sc.GetCache(&maps[19], f));
}

TEST(ShadeContext, ClearedCacheForgetsEverySlotWrittenBefore) {
    host::DefaultShadeContext sc;
    std::vector<host::ConstantColorMap> maps(CacheTestMaps);
    for (int i = 0; i < CacheTestMaps; ++i)
        sc.PutCache(&maps[static_cast<std::size_t>(i)], float(i));
    sc.ClearCache();
    // The first slot is written again; the later ones still hold the old maps.
    sc.PutCache(&maps[0], 10.0f);
    float f = -1.0f;
    EXPECT_TRUE(sc.GetCache(&maps[0], f));
    EXPECT_EQ(f, 10.0f);
    for (int i = 1; i < CacheTestMaps; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(sc.GetCache(&maps[static_cast<std::size_t>(i)], f));
    }
}

TEST(ShadeContext, CopyKeepsTheCache) {
    host::DefaultShadeContext a;
    a.mtlNum = 3;
    a.out.Reset(2);
    a.out.elementVals[1] = AColor(1.0f, 2.0f, 3.0f, 4.0f);
    host::ConstantColorMap map;
    a.PutCache(&map, AColor(1.0f, 0.0f, 0.0f, 1.0f));
    a.PutCache(&map, 0.5f);

    host::DefaultShadeContext copy(a);
    AColor c;
    float f = 0.0f;
    EXPECT_TRUE(copy.GetCache(&map, c));
    EXPECT_EQ(c, AColor(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(copy.GetCache(&map, f));
    EXPECT_EQ(f, 0.5f);
    host::DefaultShadeContext assigned;
    assigned = a;
    EXPECT_TRUE(assigned.GetCache(&map, f));
}

TEST(ShadeContext, EnvironMapSeesTheGivenViewAndPutsItBack) {
    // A map that reports the view it was evaluated with.
    class ViewMap : public host::PlainTexmap {
    public:
        AColor EvalColor(ShadeContext& sc) override {
            Point3 v = sc.V();
            return AColor(v.x, v.y, v.z, 1.0f);
        }
    } map;
    TestShadeContext sc;
    AColor c = sc.EvalEnvironMap(&map, Point3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(c, AColor(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(sc.V(), Point3(0.0f, 0.0f, -1.0f));
}

}  // namespace
