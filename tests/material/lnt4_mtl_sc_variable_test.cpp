#include "material/lnt4_mtl_sc_variable.h"

#include <gtest/gtest.h>

#include "host/shade/constant_color_map.h"
#include "host/shade/mtl.h"
#include "host/shade/std_mtl.h"
#include "host/testkit/plain_mtl.h"
#include "tests/material/toon_test_support.h"

namespace {

using host::Owned;
using toon_test::LightAt;
using toon_test::ToonContext;

// Records what the proxy's output held when shading began, and keeps a value in the map
// cache through it.
class OutputProbeMtl : public host::PlainMtl {
public:
    Class_ID ClassID() override { return Class_ID(0x7e57, 3); }
    void Shade(ShadeContext& sc) override {
        seen = sc.out;
        pastCount = sc.out.ElementVal(5);
        mtlNum = sc.mtlNum;
        sc.PutCache(&map, 0.25f);
        hadCache = sc.GetCache(&map, cached) == TRUE;
    }
    ShadeOutput seen;  // the values in use
    AColor pastCount;
    int mtlNum = -1;
    host::ConstantColorMap map;
    bool hadCache = false;
    float cached = 0.0f;
};

TEST(Lnt4MtlSC_Variable, StartsFromTheWrappedOutputInUseAndSharesItsMapCache) {
    ToonContext sc;
    sc.mtlNum = 4;
    sc.ResetOutput(2);
    sc.out.c = Color(0.1f, 0.2f, 0.3f);
    sc.out.t = Color(0.5f, 0.5f, 0.5f);
    sc.out.gbufId = 6;
    sc.out.elementVals[1] = AColor(1.0f, 2.0f, 3.0f, 4.0f);
    // A value past the count, which a copy of the output does not carry.
    sc.out.elementVals[5] = AColor(9.0f, 9.0f, 9.0f, 9.0f);
    OutputProbeMtl probe;
    ShadeWithVariable(probe, sc, 0.5f);

    EXPECT_EQ(probe.mtlNum, 4);
    EXPECT_EQ(probe.seen.c, Color(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(probe.seen.t, Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(probe.seen.gbufId, 6);
    EXPECT_EQ(probe.seen.NElementVals(), 2);
    EXPECT_EQ(probe.seen.ElementVal(1), AColor(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ(probe.pastCount, AColor(0.0f, 0.0f, 0.0f, 0.0f));
    // The cache is the wrapped context's: what the material kept there stays after it.
    EXPECT_TRUE(probe.hadCache);
    EXPECT_EQ(probe.cached, 0.25f);
    float f = 0.0f;
    EXPECT_TRUE(sc.GetCache(&probe.map, f));
    EXPECT_EQ(f, 0.25f);
    // Nothing past the count comes back.
    EXPECT_EQ(sc.out.elementVals[5], AColor(9.0f, 9.0f, 9.0f, 9.0f));
}

// The answers the toon light loop takes in place of asking a light again: what each of the
// first lights answered the Basic Material, unscaled, found only for the same light, normal
// and shadow switch. An unlit answer is kept too; lights past the capacity are not.
TEST(LightAnswers, KeepWhatTheFirstLightsAnsweredTheBasicMaterial) {
    ToonContext sc;
    sc.shadow = TRUE;
    const int count = LightAnswers::Capacity + 1;
    for (int i = 0; i < count; ++i)
        sc.AddLight(LightAt(i == 1 ? -0.5f : 0.1f * static_cast<float>(i + 1)));
    Owned<StdMat> std(NewDefaultStdMat());
    LightAnswers answers;
    ShadeWithVariable(*std, sc, 0.5f, &answers);

    const Point3 n = sc.Normal();
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const LightAnswer* a = answers.Find(i, sc.Light(i), n, TRUE);
        if (i >= LightAnswers::Capacity) {
            EXPECT_EQ(a, nullptr);
            continue;
        }
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->lit, i != 1);
        if (i == 1) continue;
        EXPECT_EQ(a->colour, Color(1.0f, 1.0f, 1.0f));
        EXPECT_NEAR(a->dotNL, 0.1f * static_cast<float>(i + 1), 1e-6f);
        EXPECT_EQ(a->diffuseCoef, a->dotNL);
    }
    EXPECT_EQ(answers.Find(0, sc.Light(2), n, TRUE), nullptr);
    EXPECT_EQ(answers.Find(0, sc.Light(0), Point3(0.0f, 1.0f, 0.0f), TRUE), nullptr);
    EXPECT_EQ(answers.Find(0, sc.Light(0), n, FALSE), nullptr);
    EXPECT_EQ(answers.Find(-1, sc.Light(0), n, TRUE), nullptr);
}

}  // namespace
