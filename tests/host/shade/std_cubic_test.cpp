#include "host/shade/std_cubic.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "host/base/matrix3.h"
#include "host/render/bitmap.h"
#include "host/render/render_maps_context.h"
#include "host/scenefile/chunk_io.h"
#include "host/testkit/stub_maps_context.h"
#include "tests/host/shade/test_shade_context.h"

namespace {

using shade_test::TestShadeContext;

// Renders each view as a flat colour that names the view's world direction, or, for
// the +x view, a gradient of the pixel position; can fail at the k-th render.
class FakeMapsContext : public host::StubMapsContext {
public:
    int failAt = -1;
    std::vector<ViewParams> views;
    std::vector<SubRendParams> params;

    int NodeRenderID() override { return 3; }
    int Render(Bitmap* bm, ViewParams& vp, SubRendParams& srp, Point4*, int) override {
        if (static_cast<int>(views.size()) == failAt) return 0;
        views.push_back(vp);
        params.push_back(srp);
        Point3 look = -Inverse(vp.affineTM).GetRow(2);
        for (int y = 0; y < bm->Height(); ++y)
            for (int x = 0; x < bm->Width(); ++x) {
                BMM_Color_fl c{look.x, look.y, look.z, 1.0f};
                if (look.x > 0.5f) c = BMM_Color_fl{float(x), float(y), 0.0f, 1.0f};
                bm->PutPixels(x, y, 1, &c);
            }
        return 1;
    }
};

AColor LookUp(StdCubic& map, const Point3& worldDir, int nodeId = 3) {
    // A mirror facing the reflection direction: the reflected view is worldDir.
    TestShadeContext sc;
    sc.nodeId = nodeId;
    Point3 r = Normalize(worldDir);
    sc.view = Point3(r.x, r.y, -r.z);
    sc.n = Point3(0.0f, 0.0f, 1.0f);
    return map.EvalColor(sc);
}

TEST(StdCubic, RendersSixSquareViewsAlongTheAxes) {
    StdCubic* map = NewDefaultStdCubic();
    map->SetSize(8, 0);
    FakeMapsContext rmc;
    ASSERT_EQ(map->BuildMaps(0, rmc), 1);
    ASSERT_EQ(rmc.views.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const ViewParams& vp = rmc.views[static_cast<std::size_t>(i)];
        Point3 look = -Inverse(vp.affineTM).GetRow(2);
        Point3 want = StdCubic::FaceDirection(i);
        EXPECT_NEAR(look.x, want.x, 1e-6f);
        EXPECT_NEAR(look.y, want.y, 1e-6f);
        EXPECT_NEAR(look.z, want.z, 1e-6f);
        EXPECT_NEAR(vp.fov, 1.5707963f, 1e-6f);
        EXPECT_EQ(rmc.params[static_cast<std::size_t>(i)].devWidth, 8);
        EXPECT_EQ(rmc.params[static_cast<std::size_t>(i)].devHeight, 8);
        EXPECT_FALSE(rmc.params[static_cast<std::size_t>(i)].doingMirror);
        EXPECT_NE(map->FaceBitmap(3, i), nullptr);
    }
    EXPECT_TRUE(map->HandleOwnViewPerturb());
    EXPECT_EQ(map->ClassID(), Class_ID(0x260, 0));
    map->DeleteThis();
}

TEST(StdCubic, ReflectionLooksUpTheFaceItPointsAt) {
    StdCubic* map = NewDefaultStdCubic();
    map->SetSize(8, 0);
    FakeMapsContext rmc;
    ASSERT_EQ(map->BuildMaps(0, rmc), 1);
    for (int i = 1; i < 6; ++i) {
        SCOPED_TRACE(i);
        Point3 d = StdCubic::FaceDirection(i);
        AColor c = LookUp(*map, d + Point3(0.01f, 0.02f, 0.03f) * 0.1f);
        EXPECT_NEAR(c.r, d.x, 1e-6f);
        EXPECT_NEAR(c.g, d.y, 1e-6f);
        EXPECT_NEAR(c.b, d.z, 1e-6f);
    }
    // +x: its right is -y and its up +z; (1, -0.5, 0.5) lands at 3/4 across, 1/4 down.
    AColor c = LookUp(*map, Point3(1.0f, -0.5f, 0.5f));
    EXPECT_EQ(c.r, 6.0f);
    EXPECT_EQ(c.g, 2.0f);
    // Another node's maps were never built.
    EXPECT_EQ(LookUp(*map, Point3(1.0f, 0.0f, 0.0f), 4), AColor(0.0f, 0.0f, 0.0f, 0.0f));
    map->DeleteThis();
}

TEST(StdCubic, FailedRenderFailsTheBuildAndKeepsNoMaps) {
    StdCubic* map = NewDefaultStdCubic();
    FakeMapsContext rmc;
    rmc.failAt = 2;
    EXPECT_EQ(map->BuildMaps(0, rmc), 0);
    EXPECT_EQ(map->FaceBitmap(3, 0), nullptr);
    EXPECT_EQ(LookUp(*map, Point3(1.0f, 0.0f, 0.0f)), AColor(0.0f, 0.0f, 0.0f, 0.0f));
    map->DeleteThis();
}

TEST(StdCubic, EveryNthFrameKeepsTheMapsInBetween) {
    StdCubic* map = NewDefaultStdCubic();
    map->SetDoNth(TRUE);
    map->SetNth(2);
    FakeMapsContext rmc;
    const TimeValue frame = 4800 / 30;
    map->BuildMaps(0, rmc);
    map->BuildMaps(frame, rmc);
    EXPECT_EQ(rmc.views.size(), 6u);
    map->BuildMaps(2 * frame, rmc);
    EXPECT_EQ(rmc.views.size(), 12u);
    map->DeleteThis();
}

// A face is a render: a stored size beyond any picture's side (a damaged or hostile file)
// fails the map's load instead of sizing six renders of it.
TEST(StdCubic, StoredSizeBeyondAPictureFailsTheLoad) {
    StdCubic saved;
    saved.SetSize(64, 0);
    host::ChunkSave save;
    ASSERT_EQ(saved.Save(&save), IO_OK);
    const std::vector<std::uint8_t> good = save.Bytes();
    // The values chunk (0x1001) follows the host part's; the size is its first value.
    std::size_t at = 0;
    while (at + 6 <= good.size() && (good[at] | (good[at + 1] << 8)) != 0x1001)
        at += good[at + 2] | (good[at + 3] << 8) | (good[at + 4] << 16) | (good[at + 5] << 24);
    ASSERT_LT(at + 10, good.size());
    struct Case {
        std::int32_t size;
        IOResult expected;
    };
    for (const Case c : {Case{1 << 20, IO_ERROR}, Case{0x7fffffff, IO_ERROR}, Case{0, IO_ERROR},
                         Case{-1, IO_ERROR}, Case{StdCubic::MaxSize + 1, IO_ERROR},
                         Case{StdCubic::MaxSize, IO_OK}, Case{1, IO_OK}}) {
        SCOPED_TRACE(c.size);
        std::vector<std::uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + 6 + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(c.size) >> (8 * i));
        StdCubic loaded;
        host::ChunkLoad load(bytes);
        EXPECT_EQ(loaded.Load(&load), c.expected);
        if (c.expected == IO_OK) {
            EXPECT_EQ(loaded.GetSize(0), c.size);
        }
    }
}

}  // namespace
