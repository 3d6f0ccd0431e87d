#include "host/shade/shade_output.h"

#include <gtest/gtest.h>

namespace {

TEST(ShadeOutput, CopyStaysWithinElementCapacity) {
    struct Case {
        int storedCount;
        int expected;
    };
    for (const Case& c : {Case{3, 3}, Case{N_MAX_RENDER_ELEMENTS, N_MAX_RENDER_ELEMENTS},
                          Case{N_MAX_RENDER_ELEMENTS + 50, N_MAX_RENDER_ELEMENTS}, Case{-4, 0}}) {
        SCOPED_TRACE(c.storedCount);
        ShadeOutput src(N_MAX_RENDER_ELEMENTS);
        for (int i = 0; i < N_MAX_RENDER_ELEMENTS; ++i)
            src.elementVals[i] = AColor(float(i), 0.0f, 0.0f, 1.0f);
        src.nElements = c.storedCount;  // a caller wrote a count of its own

        ShadeOutput dst;
        dst = src;
        EXPECT_EQ(dst.nElements, c.expected);
        EXPECT_EQ(dst.NElementVals(), c.expected);
        for (int i = 0; i < c.expected; ++i)
            EXPECT_EQ(dst.elementVals[i].r, float(i));
        ShadeOutput constructed(src);
        EXPECT_EQ(constructed.nElements, c.expected);
    }
}

TEST(ShadeOutput, NewElementValStopsAtCapacity) {
    ShadeOutput o(N_MAX_RENDER_ELEMENTS - 1);
    EXPECT_EQ(o.NewElementVal(), N_MAX_RENDER_ELEMENTS - 1);
    EXPECT_EQ(o.NewElementVal(), -1);
    EXPECT_EQ(o.nElements, N_MAX_RENDER_ELEMENTS);
    // Out-of-range writes are dropped, reads give transparent black.
    o.SetElementVal(N_MAX_RENDER_ELEMENTS, AColor(1.0f, 1.0f, 1.0f, 1.0f));
    o.AccumElementVal(-1, AColor(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(o.ElementVal(N_MAX_RENDER_ELEMENTS), AColor(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST(ShadeOutput, ResetClearsAndKeepsOrSetsCount) {
    ShadeOutput o(2);
    o.c = Color(1.0f, 1.0f, 1.0f);
    o.t = Color(1.0f, 1.0f, 1.0f);
    o.ior = 2.0f;
    o.gbufId = 5;
    o.elementVals[1] = AColor(1.0f, 1.0f, 1.0f, 1.0f);
    o.Reset();
    EXPECT_EQ(o.nElements, 2);
    EXPECT_EQ(o.elementVals[1], AColor(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(o.c, Color());
    EXPECT_EQ(o.t, Color());
    EXPECT_EQ(o.ior, 1.0f);
    EXPECT_EQ(o.gbufId, 0);
    o.Reset(1000);
    EXPECT_EQ(o.nElements, N_MAX_RENDER_ELEMENTS);
}

TEST(ShadeOutput, ProductAndSumCoverColourTransparencyAndElements) {
    ShadeOutput a(1);
    a.c = Color(0.5f, 1.0f, 0.25f);
    a.t = Color(1.0f, 1.0f, 1.0f);
    a.elementVals[0] = AColor(1.0f, 1.0f, 1.0f, 1.0f);
    a *= Color(0.5f, 0.25f, 0.0f);
    EXPECT_EQ(a.c, Color(0.25f, 0.25f, 0.0f));
    EXPECT_EQ(a.t, Color(0.5f, 0.25f, 0.0f));
    EXPECT_EQ(a.elementVals[0], AColor(0.5f, 0.25f, 0.0f, 0.25f));

    ShadeOutput b(1);
    b.c = Color(0.25f, 0.25f, 0.25f);
    b.elementVals[0] = AColor(0.5f, 0.5f, 0.5f, 0.5f);
    a.Sum(&b);
    EXPECT_EQ(a.c, Color(0.5f, 0.5f, 0.25f));
    EXPECT_EQ(a.elementVals[0], AColor(1.0f, 0.75f, 0.5f, 0.75f));
    a.Sum(nullptr);
    EXPECT_EQ(a.c, Color(0.5f, 0.5f, 0.25f));
}

TEST(ShadeOutput, ScaleMultipliesEveryChannelOfTheElementsToo) {
    ShadeOutput a(1);
    a.c = Color(0.5f, 1.0f, 0.25f);
    a.t = Color(1.0f, 0.5f, 1.0f);
    a.elementVals[0] = AColor(1.0f, 0.5f, 0.25f, 1.0f);
    a.Scale(0.5f);
    EXPECT_EQ(a.c, Color(0.25f, 0.5f, 0.125f));
    EXPECT_EQ(a.t, Color(0.5f, 0.25f, 0.5f));
    EXPECT_EQ(a.elementVals[0], AColor(0.5f, 0.25f, 0.125f, 0.5f));
}

}  // namespace
