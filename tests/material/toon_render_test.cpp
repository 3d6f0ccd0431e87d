// The toon material through the stand-in renderer: a sphere lit by one directional light,
// rendered once with a probe material that records each pixel's normal and view, then with
// the toon material. The expected colours are worked out here from the shading rules in
// double precision: the gradation position is N·L, a pixel well inside a band shows its
// zone's colour, the highlight follows the shaped highlight of the internal shader, and
// the shadow blend replaces what an occluder shadows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/ref/single_ref_maker.h"
#include "host/render/render_loop.h"
#include "host/scene/inode.h"
#include "host/scene/scene.h"
#include "host/shade/double_sided_mtl.h"
#include "host/shade/multi_mtl.h"
#include "host/testkit/host_fixture.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_mtl_ex.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/host/render/render_test_scene.h"
#include "tests/material/toon_scene.h"

namespace toonrendertest {
namespace {

using toonscene::ZoneSpec;

constexpr int Size = 96;  // square image, pixels
// The zone filter's half width is the zone anti-aliasing intensity (100 % by default, times
// 0.0075) times the light sum (1 for one white light) times the turn of the normal from one
// pixel to the next; a pixel that far from a band's ends is flat. Rounding aside.
constexpr double FilterPerTurn = 0.75;
constexpr double FilterSlack = 0.01;
constexpr float ColourTolerance = 2e-3f;

struct Vec {
    double x = 0, y = 0, z = 0;
};
Vec ToVec(const Point3& p) {
    return {p.x, p.y, p.z};
}
double Dot(const Vec& a, const Vec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Unit(const Vec& v) {
    const double l = std::sqrt(Dot(v, v));
    return {v.x / l, v.y / l, v.z / l};
}

// The light's direction in camera space: where the probe's normals live.
Vec LightInCamera(INode* camera, const Point3& toLight) {
    const Matrix3 worldToCam = Inverse(camera->GetNodeTM(0));
    return Unit(ToVec(worldToCam.VectorTransform(toLight)));
}

bool Near(const BMM_Color_fl& c, const Color& expected, float tolerance = ColourTolerance) {
    return std::fabs(c.r - expected.r) <= tolerance && std::fabs(c.g - expected.g) <= tolerance &&
           std::fabs(c.b - expected.b) <= tolerance;
}

std::string Text(const BMM_Color_fl& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

// The zone whose band holds the position further than margin inside, or -1 near a border.
int FlatZone(const std::vector<ZoneSpec>& zones, double position, double margin) {
    const double p = std::clamp(position, 0.0, 1.0);
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const double lo = zones[i].posMin * 0.01, hi = zones[i].posMax * 0.01;
        const double loMargin = i == 0 ? -1.0 : margin;
        const double hiMargin = i + 1 == zones.size() ? -1.0 : margin;
        if (p >= lo + loMargin && p <= hi - hiMargin) return static_cast<int>(i);
    }
    return -1;
}

// The internal shader's highlight for one light with no squash, diffraction, design or
// anisotropy: exp(-2 (1 - N·H) / α²) × 2.6525824 × g × 0.5, g = min(1 / sqrt(N·L × -N·V), 3).
double ShapedHighlight(const Vec& n, const Vec& v, const Vec& l, double glossiness) {
    const double alpha = (1.0 - glossiness) * 0.485 + 0.015;
    const Vec h = Unit({l.x - v.x, l.y - v.y, l.z - v.z});
    const double nh = Dot(n, h);
    const double nl = Dot(n, l);
    if (nh <= 0.0 || nl <= 0.0) return 0.0;
    const double g = std::min(1.0 / std::sqrt(nl * std::max(-Dot(n, v), 0.001)), 3.0);
    const double e = -2.0 * (1.0 - nh * nh) / (alpha * alpha) / (nh + 1.0);
    return std::exp(e) * 2.6525824 * g * 0.5;
}

void SetParam(ReferenceTarget* owner, int block, const wchar_t* name, auto value) {
    IParamBlock2* pb = owner->GetParamBlock(block);
    ASSERT_NE(pb, nullptr);
    ParamBlockDesc2* desc = pb->GetDesc();
    for (int i = 0; i < desc->Count(); ++i)
        if (std::wstring_view(desc->GetParamDefByIndex(i)->int_name) == name) {
            pb->SetValue(desc->GetParamDefByIndex(i)->ID, 0, value);
            return;
        }
    FAIL() << "no parameter " << std::string(name, name + std::wcslen(name));
}

class ToonRenderTest : public host::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        toon = Hold(toonscene::MakeToonMtl(zones));
        probe = new rendertest::ProbeMtl(Size, Size);
        Hold(probe);
    }
    void TearDown() override {
        host::ResetScene();
        held.clear();
        HostFixture::TearDown();
    }

    template <class T>
    T* Hold(T* target) {
        held.push_back(std::make_unique<SingleRefMaker>());
        held.back()->SetRef(target);
        return target;
    }

    void Build(Mtl* worn, bool shadows = false) {
        scene = toonscene::BuildSphereScene(worn, toLight, shadows);
        lightCam = LightInCamera(scene.camera, toLight);
    }

    // Renders the scene once with the probe on the sphere (to learn each pixel's normal
    // and view) and puts the material back.
    void Probe() {
        Mtl* worn = scene.sphere->GetMtl();
        scene.sphere->SetMtl(probe);
        ASSERT_TRUE(Render(1) != nullptr);
        scene.sphere->SetMtl(worn);
    }

    std::unique_ptr<Bitmap> Render(int threads) {
        host::RenderOptions options;
        options.width = Size;
        options.height = Size;
        options.threadCount = threads;
        host::RenderResult result = host::RenderScene(options);
        EXPECT_TRUE(result.completed) << result.error;
        return std::move(result.output);
    }

    // N·L scaled by the light's strength.
    double Position(int x, int y) const {
        return strength * Dot(ToVec(probe->At(x, y).normal), lightCam);
    }

    // The zone a sphere pixel shows flat, or -1 within the zone filter of a border (or
    // at the sphere's rim, where the normal's turn is not known on both sides). The turn is
    // the larger of the two sides' in each direction.
    int Flat(const std::vector<ZoneSpec>& bands, int x, int y) const {
        auto onSphere = [&](int px, int py) {
            return px >= 0 && py >= 0 && px < Size && py < Size && probe->At(px, py).shaded;
        };
        for (const auto& [px, py] :
             {std::pair{x, y}, {x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}})
            if (!onSphere(px, py)) return -1;
        const Vec n = ToVec(probe->At(x, y).normal);
        auto step = [&](int px, int py) {
            const Vec m = ToVec(probe->At(px, py).normal);
            const Vec d{m.x - n.x, m.y - n.y, m.z - n.z};
            return Dot(d, d);
        };
        const double turn = std::sqrt(std::max(step(x - 1, y), step(x + 1, y)) +
                                      std::max(step(x, y - 1), step(x, y + 1)));
        return FlatZone(bands, Position(x, y), FilterPerTurn * strength * turn + FilterSlack);
    }

    // Every sphere pixel well inside a band shows exactly its zone's colour; answers how
    // many pixels were checked.
    int ExpectFlatBands(const Bitmap& image, const std::vector<ZoneSpec>& bands) {
        int checked = 0;
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x) {
                const int zone = Flat(bands, x, y);
                if (zone < 0) continue;
                ++checked;
                const BMM_Color_fl c = image.Pixel(x, y);
                const Color& want = bands[static_cast<std::size_t>(zone)].color;
                if (!Near(c, want))
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") at position "
                                  << Position(x, y) << " is " << Text(c) << ", zone " << zone;
            }
        return checked;
    }

    const std::vector<ZoneSpec> zones = toonscene::ThreeZones();
    // Upper left and in front of the sphere, so that all three bands cross the middle row.
    const Point3 toLight = Normalize(Point3(-0.7f, -0.5f, 0.5f));
    std::vector<std::unique_ptr<SingleRefMaker>> held;
    Lnt4Mtl* toon = nullptr;
    rendertest::ProbeMtl* probe = nullptr;
    toonscene::SphereScene scene;
    Vec lightCam;
    double strength = 1.0;  // what the advanced settings make of the light, 1 unlisted
};

// The middle row crosses the sphere from the lit left to the dark right: three flat runs in
// the zones' order, light to dark; the flat pixels everywhere show their zone's colour.
TEST_F(ToonRenderTest, ThreeZonesShadeThreeFlatBands) {
    Build(toon);
    Probe();
    auto image = Render(2);
    ASSERT_NE(image, nullptr);
    EXPECT_GT(ExpectFlatBands(*image, zones), Size * Size / 4);

    std::vector<int> runs;  // zone of each flat run along the row, left to right
    const int y = Size / 2;
    for (int x = 0; x < Size; ++x) {
        const int zone = Flat(zones, x, y);
        if (zone >= 0 && (runs.empty() || runs.back() != zone)) runs.push_back(zone);
    }
    EXPECT_EQ(runs, (std::vector<int>{2, 1, 0}));
}

// Moving the zones' positions moves each border to where N·L equals the new position: the
// first border of the middle row lies at the angle acos(position) from the light.
TEST_F(ToonRenderTest, ZonePositionsSetTheBandAngles) {
    struct Case {
        float lowBorder;   // percent
        float highBorder;  // percent
    };
    Build(toon);
    Probe();
    for (const Case& c : {Case{30, 70}, Case{50, 80}, Case{15, 40}}) {
        SCOPED_TRACE(c.lowBorder);
        std::vector<ZoneSpec> bands = zones;
        bands[0].posMax = bands[1].posMin = c.lowBorder;
        bands[1].posMax = bands[2].posMin = c.highBorder;
        toonscene::MoveZones(*toon, bands);
        auto image = Render(2);
        ASSERT_NE(image, nullptr);
        EXPECT_GT(ExpectFlatBands(*image, bands), Size * Size / 8);

        // The last pixel of the middle band along the middle row, going right (darker).
        const int y = Size / 2;
        int last = -1;
        for (int x = 0; x < Size; ++x)
            if (probe->At(x, y).shaded && Near(image->Pixel(x, y), bands[1].color)) last = x;
        ASSERT_GE(last, 0);
        const double angleDeg =
            std::acos(std::clamp(Position(last, y), -1.0, 1.0)) * 180.0 / std::numbers::pi;
        const double expectedDeg = std::acos(c.lowBorder * 0.01) * 180.0 / std::numbers::pi;
        // The border is within a pixel's turn of the normal (a few degrees here).
        EXPECT_NEAR(angleDeg, expectedDeg, 4.0);
    }
}

// With a full specular level and no sharpness the highlight intensity is the light's shaped
// highlight times N·L, laid over the zone colour in Normal mode.
TEST_F(ToonRenderTest, HighlightFollowsTheShapedHighlight) {
    IParamBlock2* basic = toon->GetParamBlock(0);
    basic->SetValue(mtl_hiLevel, 0, 100);
    basic->SetValue(mtl_hiGloss, 0, 40);
    Color hiColor(1.0f, 1.0f, 1.0f);
    basic->SetValue(mtl_hiColor, 0, hiColor);
    Build(toon);
    Probe();
    auto image = Render(2);
    ASSERT_NE(image, nullptr);

    int checked = 0;
    double brightest = 0.0;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const rendertest::Probe& p = probe->At(x, y);
            if (!p.shaded) continue;
            const int zone = Flat(zones, x, y);
            if (zone < 0) continue;
            const Vec n = Unit(ToVec(p.normal));
            const double h = std::min(
                ShapedHighlight(n, Unit(ToVec(p.view)), lightCam, 0.4) * Dot(n, lightCam), 1.0);
            const Color& zc = zones[static_cast<std::size_t>(zone)].color;
            const Color want(static_cast<float>(zc.r + (1.0 - zc.r) * h),
                             static_cast<float>(zc.g + (1.0 - zc.g) * h),
                             static_cast<float>(zc.b + (1.0 - zc.b) * h));
            const BMM_Color_fl c = image->Pixel(x, y);
            EXPECT_TRUE(Near(c, want, 4e-3f))
                << "pixel (" << x << ", " << y << ") is " << Text(c) << ", highlight " << h;
            brightest = std::max(brightest, h);
            ++checked;
        }
    EXPECT_GT(checked, Size * Size / 4);
    EXPECT_GT(brightest, 0.5) << "the highlight should show on the sphere";
}

// With the shadow blend on, what the occluder shadows takes the shadow colour; the bands
// elsewhere stay as they were, since the gradation ignores shadows.
TEST_F(ToonRenderTest, ShadowBlendColoursWhatAnOccluderShadows) {
    Mtl* settings = toon->GetSubMtl(1);
    ASSERT_NE(settings, nullptr);
    const Color shadowColour(0.05f, 0.0f, 0.25f);
    SetParam(settings, 0, L"sblendEnable", 1);
    SetParam(settings, 0, L"sblendColor", shadowColour);
    Build(toon, true);
    INode* occluder = toonscene::AddOccluder(toLight);
    Probe();
    auto image = Render(2);
    ASSERT_NE(image, nullptr);

    // Whether the way from the point to the light crosses the occluder, and by how much it
    // misses or enters it (world units), from a slab test on its box.
    const Point3 centre = occluder->GetNodeTM(0).GetTrans();
    constexpr double Half = 12.0;
    const Vec l = Unit(ToVec(toLight));
    auto depthInBox = [&](const Point3& from) {
        double t0 = 0.0, t1 = 1e9;
        const double o[3] = {from.x - centre.x, from.y - centre.y, from.z - centre.z};
        const double d[3] = {l.x, l.y, l.z};
        for (int a = 0; a < 3; ++a) {
            if (std::fabs(d[a]) < 1e-12) {
                if (std::fabs(o[a]) > Half) return -1.0;
                continue;
            }
            double ta = (-Half - o[a]) / d[a], tb = (Half - o[a]) / d[a];
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
        }
        return t1 - t0;  // length of the way inside the box; negative when it misses
    };
    int shadowed = 0, lit = 0;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const rendertest::Probe& p = probe->At(x, y);
            if (!p.shaded || p.nodeId != 0 || Position(x, y) < 0.05) continue;
            const double depth = depthInBox(p.world);
            const BMM_Color_fl c = image->Pixel(x, y);
            if (depth > 2.0) {
                ++shadowed;
                EXPECT_TRUE(Near(c, shadowColour))
                    << "shadowed (" << x << ", " << y << ") " << Text(c);
            } else if (depth < -2.0 || depth == -1.0) {
                const int zone = Flat(zones, x, y);
                if (zone < 0) continue;
                ++lit;
                EXPECT_TRUE(Near(c, zones[static_cast<std::size_t>(zone)].color))
                    << "lit (" << x << ", " << y << ") " << Text(c);
            }
        }
    EXPECT_GT(shadowed, 20);
    EXPECT_GT(lit, 20);
}

// The advanced settings' listed lights scale what each light gives the gradation; the
// renderer's lights are found by their scene node, and a light not listed keeps 1.
TEST_F(ToonRenderTest, ListedLightStrengthScalesTheGradation) {
    struct Case {
        const char* name;
        bool listTheLight;
        float percent;
        double expected;
    };
    auto* settings = static_cast<Lnt4MtlEx*>(toon->GetSubMtl(1));
    ASSERT_NE(settings, nullptr);
    SetParam(settings, 0, L"specificLightsEnable", 1);
    Build(toon);
    Probe();
    for (const Case& c : {Case{"half", true, 50.0f, 0.5}, Case{"none", true, 0.0f, 0.0},
                          Case{"unlisted", false, 50.0f, 1.0}}) {
        SCOPED_TRACE(c.name);
        // The camera node stands in for a light the render does not have.
        settings->GetParamBlock(0)->SetCount(mtlex_specificLights, 0);
        settings->GetParamBlock(0)->SetCount(mtlex_specificLightsStrength, 0);
        settings->AddLights({c.listTheLight ? scene.light : scene.camera});
        settings->SetLightStrengths({c.percent});
        strength = c.expected;
        auto image = Render(2);
        ASSERT_NE(image, nullptr);
        EXPECT_GT(ExpectFlatBands(*image, zones), Size * Size / 4);
    }
}

// Delegation: the toon material inside the host's multi and double-sided materials, and a
// toon material whose Basic Material is a multi-material holding another toon material.
TEST_F(ToonRenderTest, ToonShadesInsideOtherMaterialsAndDelegates) {
    std::vector<ZoneSpec> inner = zones;
    for (ZoneSpec& z : inner)
        z.color = Color(z.color.b, z.color.r, z.color.g);
    struct Case {
        const char* name;
        std::function<Mtl*()> make;
        const std::vector<ZoneSpec>* bands;
    };
    const Case cases[] = {
        {"multi-material slot",
         [&] {
             host::MultiSubMtl* multi = host::NewMultiSubMtl(2);
             multi->SetSubMtl(0, toon);
             return multi;
         },
         &zones},
        {"double-sided front",
         [&] {
             auto* sided = new host::DoubleSidedMtl();
             sided->SetSubMtl(host::DoubleSidedMtl::FrontSlot, toon);
             return sided;
         },
         &zones},
        {"toon sub-material of the Basic Material",
         [&] {
             host::MultiSubMtl* multi = host::NewMultiSubMtl(2);
             multi->SetSubMtl(0, toonscene::MakeToonMtl(inner));
             toon->SetSubMtl(0, multi);
             return toon;
         },
         &inner},
    };
    Build(toon);
    Probe();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.sphere->SetMtl(c.make());
        auto image = Render(2);
        ASSERT_NE(image, nullptr);
        EXPECT_GT(ExpectFlatBands(*image, *c.bands), Size * Size / 4);
    }
}

// The material editor's sample sphere shows the zones' colours as flat bands.
TEST_F(ToonRenderTest, MaterialEditorSampleShowsTheBands) {
    host::RenderOptions options;
    options.width = 64;
    options.height = 64;
    options.threadCount = 2;
    host::RenderResult result = host::RenderMtlEditorSample(toon, options);
    ASSERT_TRUE(result.completed) << result.error;
    std::vector<int> count(zones.size());
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            for (std::size_t i = 0; i < zones.size(); ++i)
                if (Near(result.output->Pixel(x, y), zones[i].color)) ++count[i];
    for (std::size_t i = 0; i < zones.size(); ++i)
        EXPECT_GT(count[i], 10) << "zone " << i;
}

// Render threads share the material and only read its cache: any thread count gives the
// same picture, bit for bit.
TEST_F(ToonRenderTest, SameImageForAnyThreadCount) {
    IParamBlock2* basic = toon->GetParamBlock(0);
    basic->SetValue(mtl_hiLevel, 0, 80);
    Build(toon, true);
    toonscene::AddOccluder(toLight);
    SetParam(toon->GetSubMtl(1), 0, L"sblendEnable", 1);
    auto one = Render(1);
    ASSERT_NE(one, nullptr);
    for (int threads : {2, 4, 8}) {
        SCOPED_TRACE(threads);
        auto many = Render(threads);
        ASSERT_NE(many, nullptr);
        int differ = 0;
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x) {
                const BMM_Color_fl a = one->Pixel(x, y), b = many->Pixel(x, y);
                if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) ++differ;
            }
        EXPECT_EQ(differ, 0);
    }
}

}  // namespace
}  // namespace toonrendertest
