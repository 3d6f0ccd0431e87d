// Stroke maps on a toon zone through the stand-in renderer: a white sphere filling the view
// with one zone carrying one stroke map of black bars. The bars' angle is measured with the
// image's structure tensor, their spacing by the autocorrelation of profiles across them and
// their width by the dark share of the picture; frames and thread counts are compared.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "frame/module_seams.h"
#include "host/base/matrix3.h"
#include "host/pb2/iparam_block2.h"
#include "host/ref/single_ref_maker.h"
#include "host/render/render_loop.h"
#include "host/scene/inode.h"
#include "host/scene/scene.h"
#include "host/testkit/host_fixture.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_stroke.h"
#include "material/lnt4_zone.h"
#include "tests/material/toon_scene.h"

namespace strokerendertest {
namespace {

constexpr int Size = 192;                 // square image, pixels
constexpr int Window = 64;                // measured square around the centre, on the sphere
constexpr float UnitsPerHeight = 480.0f;  // pattern units per image height

class StrokeRenderTest : public host::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        toon = toonscene::MakeToonMtl({{0.0f, 100.0f, Color(1, 1, 1)}});
        holder.SetRef(toon);
        toon->GetParamBlock(0)->SetValue(mtl_hiLevel, 0, 0.0f);
        stroke = static_cast<Lnt4Stroke*>(GetLnt4StrokeDesc()->Create(FALSE));
        Tab<ReferenceTarget*> list;
        ReferenceTarget* r = stroke;
        list.Append(1, &r);
        toon->GetZone(0)->SetStrokeList(list);
        Set(stroke_length, 1000.0f);
        Set(stroke_size, 4.0f);
        Set(stroke_vSpace, 28.0f);
        Set(stroke_hSpace, 0.0f);
        scene = toonscene::BuildSphereScene(toon, Normalize(Point3(0.0f, -1.0f, 0.0f)));
    }
    void TearDown() override {
        host::ResetScene();
        holder.SetRef(nullptr);
        HostFixture::TearDown();
    }
    void Set(ParamID id, float v) { stroke->GetParamBlock(1)->SetValue(id, 0, v); }

    std::unique_ptr<Bitmap> Render(int threads, TimeValue t = 0) {
        host::RenderOptions options;
        options.width = Size;
        options.height = Size;
        options.threadCount = threads;
        options.start = options.end = t;
        host::RenderResult result = host::RenderScene(options);
        EXPECT_TRUE(result.completed) << result.error;
        return std::move(result.output);
    }

    // Grey level of the window, row-major, y downwards.
    static std::vector<double> Grey(const Bitmap& image) {
        std::vector<double> g;
        const int o = (Size - Window) / 2;
        for (int y = 0; y < Window; ++y)
            for (int x = 0; x < Window; ++x) {
                const BMM_Color_fl c = image.Pixel(o + x, o + y);
                g.push_back((c.r + c.g + c.b) / 3.0);
            }
        return g;
    }

    SingleRefMaker holder;
    Lnt4Mtl* toon = nullptr;
    Lnt4Stroke* stroke = nullptr;
    toonscene::SphereScene scene;
};

// Direction of the bars in degrees, counterclockwise from the image's x axis, 0..180.
double BarAngle(const std::vector<double>& g) {
    double jxx = 0, jyy = 0, jxy = 0;
    for (int y = 1; y + 1 < Window; ++y)
        for (int x = 1; x + 1 < Window; ++x) {
            const double gx = (g[y * Window + x + 1] - g[y * Window + x - 1]) * 0.5;
            const double gy = -(g[(y + 1) * Window + x] - g[(y - 1) * Window + x]) * 0.5;
            jxx += gx * gx;
            jyy += gy * gy;
            jxy += gx * gy;
        }
    const double gradient = 0.5 * std::atan2(2 * jxy, jxx - jyy) * 180.0 / std::numbers::pi;
    return std::fmod(gradient + 90.0 + 360.0, 180.0);
}

// The lag in pixels of the first autocorrelation peak of profiles across the bars.
double Spacing(const std::vector<double>& g, double angleDeg) {
    const double a = (angleDeg + 90.0) * std::numbers::pi / 180.0;
    const double nx = std::cos(a), ny = -std::sin(a);
    const int length = Window;
    std::vector<double> corr(length, 0.0);
    for (int start = -8; start <= 8; ++start) {
        std::vector<double> profile;
        const double cx = Window / 2 + start * ny, cy = Window / 2 - start * nx;
        for (int i = -length; i < length; ++i) {
            const int x = static_cast<int>(std::lround(cx + i * nx * 0.5));
            const int y = static_cast<int>(std::lround(cy + i * ny * 0.5));
            if (x < 0 || y < 0 || x >= Window || y >= Window) continue;
            profile.push_back(g[y * Window + x]);
        }
        double mean = 0;
        for (double v : profile)
            mean += v;
        mean /= static_cast<double>(profile.size());
        for (int lag = 0; lag < length && lag < static_cast<int>(profile.size()); ++lag)
            for (std::size_t i = 0; i + lag < profile.size(); ++i)
                corr[lag] += (profile[i] - mean) * (profile[i + lag] - mean);
    }
    for (int lag = 4; lag + 1 < length; ++lag)
        if (corr[lag] > corr[lag - 1] && corr[lag] >= corr[lag + 1] && corr[lag] > 0)
            return lag * 0.5;  // profile samples are half a pixel apart
    return 0.0;
}

TEST_F(StrokeRenderTest, AngleSpacingAndWidthFollowTheSettings) {
    struct Case {
        float angle;
        float size;
        float vSpace;
    };
    for (const Case& c : {Case{0, 4, 28}, Case{30, 4, 28}, Case{-45, 3, 40}, Case{70, 6, 20}}) {
        SCOPED_TRACE(c.angle);
        Set(stroke_angle, c.angle);
        Set(stroke_size, c.size);
        Set(stroke_vSpace, c.vSpace);
        auto image = Render(2);
        ASSERT_NE(image, nullptr);
        const std::vector<double> g = Grey(*image);
        const double angle = BarAngle(g);
        double off = std::fabs(angle - std::fmod(c.angle + 180.0, 180.0));
        off = std::min(off, 180.0 - off);
        // Central differences over thin aliased bars lean a few degrees towards the diagonals.
        EXPECT_LT(off, 6.0) << "measured " << angle;
        const double cellHeight = 2 * c.size + c.vSpace;
        EXPECT_NEAR(Spacing(g, angle), cellHeight * Size / UnitsPerHeight, 1.0);
        // A bar covers fully out to 0.9 of its half width and fades over the rest.
        double dark = 0;
        for (double v : g)
            dark += 1.0 - v;
        EXPECT_NEAR(dark / static_cast<double>(g.size()), 2 * c.size * 0.95 / cellHeight, 0.04);
    }
}

TEST_F(StrokeRenderTest, ColourFollowsTheStrokeColour) {
    Color colour(1.0f, 0.0f, 0.0f);
    stroke->GetParamBlock(1)->SetValue(stroke_color, 0, colour);
    auto image = Render(1);
    ASSERT_NE(image, nullptr);
    const int o = (Size - Window) / 2;
    double minG = 1.0, maxR = 0.0;
    for (int y = 0; y < Window; ++y)
        for (int x = 0; x < Window; ++x) {
            const BMM_Color_fl c = image->Pixel(o + x, o + y);
            minG = std::min<double>(minG, c.g);
            maxR = std::max<double>(maxR, c.r);
        }
    // Bar centres are pure red over the white zone.
    EXPECT_LT(minG, 0.02);
    EXPECT_GT(maxR, 0.98);
}

// Fully covered pixels show a bar's own colour: green and blue as set, red spread by the range.
TEST_F(StrokeRenderTest, ColourRangeSpreadsTheBarsWithinItsAmount) {
    Color colour(0.5f, 0.5f, 0.5f);
    stroke->GetParamBlock(1)->SetValue(stroke_color, 0, colour);
    Set(stroke_length, 20.0f);
    Set(stroke_hSpace, 10.0f);
    stroke->GetParamBlock(4)->SetValue(stroke_colorRangeR, 0, 40.0f);
    auto image = Render(2);
    ASSERT_NE(image, nullptr);
    const int o = (Size - Window) / 2;
    double low = 1.0, high = 0.0;
    int full = 0;
    for (int y = 0; y < Window; ++y)
        for (int x = 0; x < Window; ++x) {
            const BMM_Color_fl c = image->Pixel(o + x, o + y);
            if (std::fabs(c.g - 0.5f) > 1e-3f || std::fabs(c.b - 0.5f) > 1e-3f) continue;
            ++full;
            low = std::min<double>(low, c.r);
            high = std::max<double>(high, c.r);
        }
    EXPECT_GT(full, Window * Window / 10);
    EXPECT_GE(low, 0.1 - 1e-3);
    EXPECT_LE(high, 0.9 + 1e-3);
    EXPECT_GT(high - low, 0.3);
}

TEST_F(StrokeRenderTest, SameImageForOneAndEightThreads) {
    Set(stroke_angle, 20.0f);
    Set(stroke_length, 30.0f);
    Set(stroke_sizeRnd, 50.0f);
    Set(stroke_angleRnd, 30.0f);
    stroke->GetParamBlock(4)->SetValue(stroke_colorRangeR, 0, 50.0f);
    auto one = Render(1);
    auto eight = Render(8);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(eight, nullptr);
    int differ = 0;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const BMM_Color_fl a = one->Pixel(x, y), b = eight->Pixel(x, y);
            if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) ++differ;
        }
    EXPECT_EQ(differ, 0);
}

// With animation by frame on, each frame moves the pattern by its random offset; with it off
// the frames are the same.
TEST_F(StrokeRenderTest, AnimationByFrameChangesThePattern) {
    stroke->GetParamBlock(0)->SetValue(stroke_randomU, 0, 0.05f);
    stroke->GetParamBlock(0)->SetValue(stroke_randomV, 0, 0.05f);
    auto differing = [&] {
        auto a = Render(2, 0);
        auto b = Render(2, 160);  // the next frame at 30 frames per second
        int n = 0;
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x)
                if (a->Pixel(x, y).r != b->Pixel(x, y).r) ++n;
        return n;
    };
    EXPECT_EQ(differing(), 0);
    toon->GetParamBlock(0)->SetValue(mtl_strokeAnimationEnable, 0, 1);
    EXPECT_GT(differing(), Size * Size / 20);
}

// With animation by object motion, the pattern of a sphere that stays put is the same in
// every frame, and changes in a frame where the sphere moved.
TEST_F(StrokeRenderTest, AnimationByMotionChangesThePatternOnlyWhenTheObjectMoves) {
    stroke->GetParamBlock(0)->SetValue(stroke_randomU, 0, 0.05f);
    stroke->GetParamBlock(0)->SetValue(stroke_randomV, 0, 0.05f);
    toon->GetParamBlock(0)->SetValue(mtl_strokeAnimationEnable, 0, 1);
    toon->GetParamBlock(0)->SetValue(mtl_strokeAnimationMotionOnly, 0, 1);
    auto lastOfTwoFrames = [&] {
        host::RenderOptions options;
        options.width = Size;
        options.height = Size;
        options.threadCount = 2;
        options.start = 0;
        options.end = 160;
        host::RenderResult result = host::RenderScene(options);
        EXPECT_EQ(result.framesDone, 2);
        return std::move(result.output);
    };
    auto differing = [&](const Bitmap& a, const Bitmap& b) {
        const std::vector<double> ga = Grey(a), gb = Grey(b);
        int n = 0;
        for (std::size_t i = 0; i < ga.size(); ++i)
            if (std::fabs(ga[i] - gb[i]) > 0.05) ++n;
        return n;
    };
    auto first = Render(2, 0);
    auto still = lastOfTwoFrames();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(differing(*first, *still), 0);

    const Matrix3 at0 = scene.sphere->GetNodeTM(0);
    Matrix3 moved = at0;
    moved.SetTrans(at0.GetTrans() + Point3(0.5f, 0.0f, 0.0f));
    scene.sphere->AddNodeTMKey(0, at0);
    scene.sphere->AddNodeTMKey(160, moved);
    auto after = lastOfTwoFrames();
    ASSERT_NE(after, nullptr);
    EXPECT_GT(differing(*first, *after), Window * Window / 20);
}

}  // namespace
}  // namespace strokerendertest
