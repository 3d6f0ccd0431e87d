#include "material/lnt4_mtl_shader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "frame/module_seams.h"
#include "host/pb2/iparam_block2.h"
#include "host/ref/reference_target.h"
#include "host/scene/scene_node.h"
#include "host/shade/scene_light_desc.h"
#include "host/testkit/owned.h"
#include "material/lnt4_mtl_ex.h"
#include "material/toon_color_math.h"
#include "material/toon_light_sum.h"
#include "material/zw_polygon_ctrl.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/host/shade/test_shade_context.h"

namespace lnt4mtlshadertest {

using host::Owned;

struct Vec {
    double x = 0, y = 0, z = 0;
};
Vec V3(const Point3& p) {
    return {p.x, p.y, p.z};
}
Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator*(Vec a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double Dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec Unit(Vec a) {
    return a * (1.0 / std::sqrt(Dot(a, a)));
}

// The highlight written out again from its formulas in double precision, with the
// tangent turned by a rotation matrix built from the axis.
struct HighlightCase {
    const char* name;
    double gloss, aniso, orient;  // orient: the channel value, 0.5 is a quarter turn
    double squash, diffraction, range;
    Point3 n, v, l, t;
};

double ReferenceHighlight(const HighlightCase& c, double shapeFactor = 1.0) {
    const Vec N = V3(c.n), V = V3(c.v), T = V3(c.t);
    Vec L = V3(c.l);
    const double s = (1 - c.gloss) * 0.485, ax = s + 0.015, ay = (1 - c.aniso) * s + 0.015;
    Vec H = Unit(L - V);
    double nh = Dot(N, H);
    const double nl = Dot(N, L);
    double k = nl > 0 ? (1 - std::pow(1 - nl, 4)) * (nh > 0 ? 1 - (1 - nh) * (1 - nh) : 0) *
                            (1 - std::pow(H.z, 10))
                      : 0;
    k *= c.squash;
    if (k > 0) {
        L = Unit((N + V) * k + L * (1 - k));
        H = Unit(L - V);
        nh = Dot(N, H);
    }
    if (nh <= 0) return 0;
    const double g = std::min(1 / std::sqrt(nl * std::max(-Dot(N, V), 0.001)), 3.0);
    const double a = c.orient * M_PI, co = std::cos(a), si = std::sin(a), ic = 1 - co;
    const double m[3][3] = {
        {co + N.x * N.x * ic, N.x * N.y * ic - N.z * si, N.x * N.z * ic + N.y * si},
        {N.y * N.x * ic + N.z * si, co + N.y * N.y * ic, N.y * N.z * ic - N.x * si},
        {N.z * N.x * ic - N.y * si, N.z * N.y * ic + N.x * si, co + N.z * N.z * ic}};
    Vec t{m[0][0] * T.x + m[0][1] * T.y + m[0][2] * T.z,
          m[1][0] * T.x + m[1][1] * T.y + m[1][2] * T.z,
          m[2][0] * T.x + m[2][1] * T.y + m[2][2] * T.z};
    const double x = std::max(std::abs(Dot(V, N)) - c.range, 0.00001);
    auto cubic = [](double u) { return 0.5 - (u + 0.5) * (u - 0.5) * (u - 1.5) * 4.0 / 3.0; };
    t = t * (cubic(cubic(x)) * c.diffraction + (1 - c.diffraction));
    const Vec B = Cross(t, N);
    const double e = (-2 * std::pow(Dot(t, H) / ax, 2) - 2 * std::pow(Dot(B, H) / ay, 2)) *
                     shapeFactor / (nh + 1);
    return std::exp(e) * (2.6525824 - k * 1.9894367) * g * 0.5;
}

Point3 Dir(float x, float y, float z) {
    const float len = std::sqrt(x * x + y * y + z * z);
    return Point3(x / len, y / len, z / len);
}

// The shader as the toon material drives it: made through its descriptor, highlight
// values pushed, updated.
struct ShaderTest : ::testing::Test {
    void SetUp() override {
        shader.reset(static_cast<Lnt4MtlShader*>(GetLnt4MtlShaderDesc()->Create(FALSE)));
        ASSERT_NE(shader, nullptr);
    }
    void SetHighlight(double squash, double diffraction, double range) {
        ToonHighlightValues hv;
        hv.squash = static_cast<float>(squash);
        hv.diffraction = static_cast<float>(diffraction);
        hv.diffractionRange = static_cast<float>(range);
        shader->SetHighlightValues(hv);
    }
    float Highlight(const HighlightCase& c) {
        SetHighlight(c.squash, c.diffraction, c.range);
        Point3 l = c.l;
        const float nl = DotProd(c.n, c.l);
        return ShapedHighlight(*shader, static_cast<float>(c.gloss), static_cast<float>(c.aniso),
                               static_cast<float>(c.orient), c.n, c.v, l, c.t, &nl);
    }
    IParamBlock2* Block() { return shader->GetParamBlock(0); }
    void Update(TimeValue t = 0) {
        Interval valid = FOREVER;
        shader->Update(t, valid);
    }
    Owned<Lnt4MtlShader> shader;
};

TEST_F(ShaderTest, ShapedHighlightFollowsItsFormula) {
    const Point3 n(0, 0, 1), v(0, 0, -1), t(1, 0, 0);
    const HighlightCase cases[] = {
        {"peak", 0, 0, 0, 0, 0, 0, n, v, n, t},
        {"off peak", 0.3, 0, 0, 0, 0, 0, n, v, Dir(0.3f, 0.1f, 1), t},
        {"anisotropic", 0.5, 0.8, 0, 0, 0, 0, n, v, Dir(0.1f, 0.3f, 1), t},
        {"turned", 0.5, 0.8, 0.5, 0, 0, 0, n, v, Dir(0.1f, 0.3f, 1), t},
        {"squashed", 0.2, 0.3, 0.1, 0.6, 0, 0, n, Dir(0.2f, 0, -1), Dir(0.4f, -0.2f, 1), t},
        {"diffracted", 0.4, 0.5, 0, 0.3, 0.75, 0.2, Dir(0.2f, 0.1f, 1), Dir(0.3f, 0.2f, -1),
         Dir(-0.3f, 0.1f, 1), Dir(1, 0, -0.2f)},
        {"grazing", 0.1, 0, 0, 0, 0, 0, n, Dir(0.99f, 0, -0.05f), Dir(-0.7f, 0, 0.7f), t},
    };
    for (const HighlightCase& c : cases) {
        SCOPED_TRACE(c.name);
        const double expected = ReferenceHighlight(c);
        EXPECT_NEAR(Highlight(c), expected, 1e-4 * std::max(1.0, expected));
    }
    // The peak with squash 0 and glossiness 0: 2.6525824 × g × 0.5, g = 1 / sqrt(1 × 1).
    EXPECT_NEAR(Highlight(cases[0]), 2.6525824f * 0.5f, 1e-5f);
}

TEST_F(ShaderTest, HighlightNeedsTheHalfVectorInFront) {
    // Seen from behind the surface, the half vector points away from the normal.
    HighlightCase c{
        "behind",       0.3, 0, 0, 0, 0, 0, Point3(0, 0, 1), Point3(0, 0, 1), Dir(0.3f, 0, 0.5f),
        Point3(1, 0, 0)};
    EXPECT_EQ(Highlight(c), 0.0f);
}

TEST_F(ShaderTest, SquashBendsTheCallersLightTowardTheViewer) {
    SetHighlight(1.0, 0, 0);
    // Viewed obliquely, N + V leans to +x; the light comes from -x.
    Point3 l = Dir(-0.5f, 0, 1);
    const Point3 before = l;
    ShapedHighlight(*shader, 0.3f, 0, 0, Point3(0, 0, 1), Dir(0.3f, 0, -1), l, Point3(1, 0, 0),
                    nullptr);
    EXPECT_GT(l.x, before.x + 0.01f);
    EXPECT_NEAR(Length(l), 1.0f, 1e-5f);
}

TEST_F(ShaderTest, HighlightDesignScalesTheExponentByTheShapeRadius) {
    Owned<Lnt4MtlEx> advanced(static_cast<Lnt4MtlEx*>(GetLnt4MtlExDesc()->Create(FALSE)));
    Owned<ZWPolygonCtrl> shape(static_cast<ZWPolygonCtrl*>(GetZWPolygonCtrlDesc()->Create(FALSE)));
    for (int i = 0; i < 6; ++i) {
        PolygonNode node = shape->GetPolygonNode(i);
        node.radius = i % 2 ? 2.0f : 0.5f;
        shape->SetPolygonNode(i, node);
    }
    Interval valid = FOREVER;
    shape->Update(0, valid);
    MtlExValues values;
    values.hiDesignEnable = 1;
    values.hiDesignAmount = 0.7f;
    values.hiDesignAngle = 0.3f + 1.5707964f;
    values.hiDesignShape = shape.get();
    advanced->SetValues(values);
    shader->SetAdvancedMaterial(advanced.get());

    HighlightCase c{"designed",
                    0.4,
                    0.2,
                    0,
                    0,
                    0,
                    0,
                    Point3(0, 0, 1),
                    Point3(0, 0, -1),
                    Dir(0.2f, 0.25f, 1),
                    Point3(1, 0, 0)};
    const Vec H = Unit(V3(c.l) - V3(c.v));
    const Vec C = Cross(H, V3(c.n));
    const double rho =
        shape->GetPolygonRadius(static_cast<float>(std::atan2(C.x, C.y)) + values.hiDesignAngle);
    const double f = 1 - (1 - 1 / rho) * 0.7;
    ASSERT_NE(f, 1.0);
    EXPECT_NEAR(Highlight(c), ReferenceHighlight(c, f), 1e-4);

    values.hiDesignAmount = 0.0f;  // amount 0: no design
    advanced->SetValues(values);
    EXPECT_NEAR(Highlight(c), ReferenceHighlight(c), 1e-4);
    shader->SetAdvancedMaterial(nullptr);
}

TEST(ShaderMaths, HighlightValuesFromPercent) {
    const ToonHighlightValues hv = ToonHighlightValues::FromPercent(50, 20, 100, 30);
    EXPECT_NEAR(hv.diffraction, 0.75f, 1e-6f);
    EXPECT_NEAR(hv.diffractionRange, 0.2f, 1e-6f);
    EXPECT_NEAR(hv.sharpness, 0.99f, 1e-6f);
    EXPECT_NEAR(hv.squash, 0.51f, 1e-6f);
}

TEST(ShaderMaths, HighlightCurveTangentAndRotation) {
    EXPECT_NEAR(EvalHighlightCurve(0, 0, 0.8f, 0.3f, 0.6f), 2.6525824442305765 * 0.8 * 0.5, 1e-6);
    {
        const double s = 0.7 * 0.485, ax = s + 0.015, ay = 0.4 * s + 0.015;
        const double rho = 0.5, t = std::tan(rho * M_PI / 2);
        const double expected =
            std::exp(-t * t * (0.64 / (ay * ay) + 0.36 / (ax * ax))) * 2.6525824442305765 * 0.5;
        EXPECT_NEAR(EvalHighlightCurve(0.3f, 0.4f, 1.0f, 0.3f, 0.6f), expected, 1e-6);
    }
    const Point3 r = RotateAroundAxis(Point3(1, 0, 0), Point3(0, 0, 1), 1.5707964f);
    EXPECT_NEAR(r.x, 0, 1e-6f);
    EXPECT_NEAR(r.y, 1, 1e-6f);  // counter-clockwise
    EXPECT_EQ(RotateAroundAxis(Point3(1, 2, 3), Point3(0, 1, 0), 0.0f), Point3(1, 2, 3));

    struct Case {
        Point3 normal, expected;
    };
    for (const Case& c :
         {Case{Point3(0, 0, 1), Point3(1, 0, 0)}, Case{Point3(1, 0, 0), Point3(0, 0, 1)}}) {
        shade_test::TestShadeContext sc;
        sc.n = c.normal;
        const Point3 t = SurfaceTangent(sc);
        SCOPED_TRACE(testing::Message() << c.normal.x << " " << c.normal.z);
        EXPECT_NEAR(t.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(t.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(t.z, c.expected.z, 1e-4f);
    }
}

TEST_F(ShaderTest, OrientationTurnsTheTangentAboutTheNormal) {
    SetHighlight(0, 0, 0);
    const Point3 n(0, 0, 1), v(0, 0, -1), t(1, 0, 0);
    const Point3 l = Dir(0.2f, 0.05f, 1);
    const float nl = DotProd(n, l);
    Point3 l1 = l, l2 = l;
    // A cached orientation of 0.9 reaches the highlight as 0.5: a quarter turn.
    const float turned = ShapedHighlight(*shader, 0.3f, 0.7f, 0.9f * 0.5555556f, n, v, l1, t, &nl);
    const float manual = ShapedHighlight(*shader, 0.3f, 0.7f, 0, n, v, l2, Point3(0, 1, 0), &nl);
    EXPECT_NEAR(turned, manual, 1e-5f);
}

TEST_F(ShaderTest, UpdateClampsAndAppliesLocksOneUpdateLate) {
    Color diffuseSet(2.0f, -1.0f, 0.5f), ambientSet(0.2f, 0.3f, 0.4f);
    Color specularSet(0.6f, 0.6f, 0.6f);
    Block()->SetValue(1, 0, diffuseSet);
    Block()->SetValue(0, 0, ambientSet);
    Block()->SetValue(2, 0, specularSet);
    Block()->SetValue(13, 0, 1);     // dsLock on, cached only by this update
    Block()->SetValue(7, 0, 0.0f);   // glossiness
    Block()->SetValue(5, 0, 20.0f);  // specular level
    Update();
    const Color diffuse(1.0f, 0.0f, 0.5f);
    EXPECT_EQ(shader->GetDiffuseClr(0, FALSE), diffuse);
    // adLock was cached on at construction: ambient follows diffuse, in the block too.
    EXPECT_EQ(shader->GetAmbientClr(0, FALSE), diffuse);
    EXPECT_EQ(Block()->GetColor(0), diffuse);
    // dsLock was off when this update began.
    EXPECT_EQ(shader->GetSpecularClr(0, FALSE), Color(0.6f, 0.6f, 0.6f));
    EXPECT_EQ(shader->GetGlossiness(0, FALSE), 0.0001f);
    EXPECT_EQ(shader->GetSpecularLevel(0, FALSE), 9.99f);
    EXPECT_TRUE(shader->GetLockDS());

    Color selfIllum(0.1f, 0.1f, 0.1f);
    Block()->SetValue(3, 0, selfIllum);  // any change: update again
    Update(5);
    EXPECT_EQ(shader->GetSpecularClr(0, FALSE), diffuse);
    EXPECT_EQ(Block()->GetColor(2), diffuse);
}

TEST_F(ShaderTest, IllumParamsCarryTheChannelsByLocks) {
    struct Case {
        int adLock, dsLock, useSelfIllumColor;
        Color ambient, specular, selfIllum;
    };
    // Not const: the block takes colours by non-const reference.
    Color amb(0.1f, 0.2f, 0.3f), dif(0.4f, 0.5f, 0.6f), spe(0.7f, 0.8f, 0.9f);
    Color sic(0.2f, 0.0f, 0.1f);
    const Case cases[] = {
        {0, 0, 0, amb, spe, Color(0.25f, 0.25f, 0.25f)},
        {1, 1, 1, dif, dif, sic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adLock);
        shader->SetLockAD(FALSE);
        shader->SetLockDS(FALSE);
        Block()->SetValue(0, 0, amb);
        Block()->SetValue(1, 0, dif);
        Block()->SetValue(2, 0, spe);
        Block()->SetValue(3, 0, sic);
        Block()->SetValue(6, 0, 0.25f);
        Block()->SetValue(9, 0, 0.9f);
        Block()->SetValue(4, 0, 2.0f);
        Update();
        shader->SetLockAD(c.adLock);
        shader->SetLockDS(c.dsLock);
        shader->SetSelfIllumClrOn(c.useSelfIllumColor);
        IllumParams ip;
        shade_test::TestShadeContext sc;
        shader->GetIllumParams(sc, ip);
        EXPECT_EQ(ip.stdParams, 0x1E2CFFEu);
        EXPECT_EQ(ip.channels[0], c.ambient);
        EXPECT_EQ(ip.channels[1], dif);
        EXPECT_EQ(ip.channels[2], c.specular);
        EXPECT_EQ(ip.channels[3].r, 2.0f);
        EXPECT_NEAR(ip.channels[7].r, 0.5f, 1e-6f);
        EXPECT_EQ(ip.channels[8], c.selfIllum);
    }
}

// The toon lighting reads the channels the shader keeps ready; every way its cache
// changes must reach them as GetIllumParams would give them. Each case changes them.
TEST_F(ShaderTest, ToonChannelsFollowEveryChangeOfTheCache) {
    struct Case {
        const char* name;
        std::function<void(Lnt4MtlShader&)> change;
    };
    const Case cases[] = {
        {"reset", [](Lnt4MtlShader& s) { s.Reset(); }},
        {"ambient unlocked", [](Lnt4MtlShader& s) { s.SetLockAD(FALSE); }},
        {"ambient", [](Lnt4MtlShader& s) { s.SetAmbientClr(Color(0.1f, 0.2f, 0.3f), 0); }},
        {"diffuse", [](Lnt4MtlShader& s) { s.SetDiffuseClr(Color(0.7f, 0.2f, 0.1f), 0); }},
        {"specular", [](Lnt4MtlShader& s) { s.SetSpecularClr(Color(0.3f, 0.9f, 0.3f), 0); }},
        {"specular locked", [](Lnt4MtlShader& s) { s.SetLockDS(TRUE); }},
        {"glossiness", [](Lnt4MtlShader& s) { s.SetGlossiness(0.6f, 0); }},
        {"specular level", [](Lnt4MtlShader& s) { s.SetSpecularLevel(2.5f, 0); }},
        {"update",
         [&](Lnt4MtlShader&) {
             Block()->SetValue(8, 0, 0.3f);  // anisotropy
             Block()->SetValue(9, 0, 0.9f);  // orientation
             Update();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToonIllumChannels before = shader->ToonChannels();
        c.change(*shader);
        IllumParams ip;
        shade_test::TestShadeContext sc;
        shader->GetIllumParams(sc, ip);
        EXPECT_EQ(shader->ToonChannels(), ToonChannelsOf(ip));
        EXPECT_NE(shader->ToonChannels(), before);
    }
}

TEST_F(ShaderTest, DescribesItselfToTheHostAndResets) {
    EXPECT_EQ(shader->ClassID(), Class_ID(0x54022257, 0x814271cd));
    EXPECT_EQ(shader->SuperClassID(), SHADER_CLASS_ID);
    EXPECT_EQ(shader->GetRequirements(0), 0x40400u);
    EXPECT_EQ(shader->nTexChannelsSupported(), 11);
    EXPECT_EQ(shader->GetTexChannelInternalName(7), L"orientationMap");
    EXPECT_EQ(shader->GetTexChannelName(7), L"");
    EXPECT_EQ(shader->ChannelType(8), CLR_CHANNEL);
    EXPECT_EQ(shader->ChannelType(9), MONO_CHANNEL);
    const int channels[] = {0, 1, 2, 5, 4, 8, 9, 10, -1, -1, -1, -1};
    for (int id = 0; id < 12; ++id)
        EXPECT_EQ(shader->StdIDToChannel(id), channels[id]);
    EXPECT_EQ(shader->GetInterface(IID_IRESHADING),
              static_cast<void*>(static_cast<IReshading*>(shader.get())));
    EXPECT_EQ(Block()->GetFloat(4), 1.0f);  // diffuseLevel 100 %

    shader->Reset();
    EXPECT_EQ(shader->GetDiffuseClr(0, FALSE), Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(shader->GetSpecularLevel(0, FALSE), 0.05f);
    EXPECT_EQ(Block()->GetFloat(8), 0.5f);  // anisotropy
    EXPECT_TRUE(shader->GetLockAD());
    EXPECT_FALSE(shader->IsSelfIllumClrOn());
    EXPECT_EQ(shader->GetSoftenLevel(0), 0.1f);

    // Reshading keeps the tangent.
    host::ReshadeFragment frag;
    shade_test::TestShadeContext sc;
    shader->PreShade(sc, &frag);
    ASSERT_EQ(frag.NChannels(), 1);
    EXPECT_EQ(frag.GetUnitVecChannel(0), SurfaceTangent(sc));
    int next = 0;
    shader->PostShade(sc, &frag, next);
    EXPECT_EQ(next, 1);
}

// A shade context with a curvature, for the light sum.
struct CurvedContext : shade_test::TestShadeContext {
    float curve = 1.0f;
    float Curve() override { return curve; }
};

struct LightingTest : ShaderTest {
    void SetUp() override {
        ShaderTest::SetUp();
        for (int i = 0; i < 12; ++i)
            ip.channels[i] = Color(1, 1, 1);
        ip.channels[0] = Color(0.5f, 0.5f, 0.5f);
        ip.channels[1] = Color(0.8f, 0.4f, 0.2f);
        ip.channels[2] = Color(1.0f, 0.5f, 1.0f);
        ip.channels[4].r = 1.5f;  // specular level
        ip.channels[5].r = 0.3f;  // glossiness
        ip.channels[6].r = 0.0f;
        ip.channels[7].r = 0.0f;
        ip.finalAttenuation = 0.8f;
        sc.curve = -2.0f;
    }
    static host::SceneLight Directional(Point3 toLight, Color c) {
        host::SceneLight l;
        l.kind = host::LightKind::Directional;
        l.direction = -toLight;
        l.color = c;
        return l;
    }
    ToonLightResult Illuminate(std::vector<LightDesc*> lights) {
        sc.SetLights(std::move(lights));
        ToonLightResult r;
        r.highlightNormal = sc.n;
        IlluminateToonLights(*shader, sc, ip, r);
        return r;
    }
    // Independent highlight of one light for the fixture's channels.
    double Hi(const Point3& n, const Point3& l) {
        HighlightCase c{"", 0.3, 0, 0, 0, 0, 0, n, sc.view, l, SurfaceTangent(sc)};
        return ReferenceHighlight(c) * DotProd(n, l) * 1.5;
    }
    IllumParams ip;
    CurvedContext sc;
};

// A coloured key light, an ambient-only fill and a strong light behind the surface.
struct KeyLights {
    static host::SceneLight Ambient() {
        host::SceneLight light;
        light.ambientOnly = true;
        light.color = Color(0.2f, 0.2f, 0.2f);
        return light;
    }
    std::vector<LightDesc*> All() { return {&key, &fill, &behind}; }
    const Point3 toKey = Dir(0.3f, 0.2f, 1);
    host::SceneLightDesc key{LightingTest::Directional(toKey, Color(1.0f, 0.5f, 0.25f))};
    host::SceneLightDesc fill{Ambient()};
    host::SceneLightDesc behind{LightingTest::Directional(Dir(0, 0.5f, -1), Color(9, 9, 9))};
};

TEST_F(LightingTest, AccumulatesAmbientDiffuseAndHighlight) {
    KeyLights lights;
    const Point3 l = lights.toKey;

    const ToonLightResult r = Illuminate(lights.All());
    const float k = l.z;
    EXPECT_NEAR(ip.ambIllumOut.r, 0.2f * 0.5f, 1e-6f);
    EXPECT_NEAR(ip.diffIllumIntens, (1.0f + 0.5f + 0.25f) / 3 * k, 1e-5f);
    EXPECT_NEAR(ip.diffIllumOut.r, 1.0f * k * 0.8f, 1e-5f);
    EXPECT_NEAR(ip.diffIllumOut.b, 0.25f * k * 0.2f, 1e-5f);
    const double hi = Hi(sc.n, l);
    ASSERT_GT(hi, 0.01);
    EXPECT_NEAR(ip.specIllumOut.r, 1.0 * hi * 1.0, 1e-4);
    EXPECT_NEAR(ip.specIllumOut.g, 0.5 * hi * 0.5, 1e-4);
    const Color ad = ip.ambIllumOut + ip.diffIllumOut;
    EXPECT_NEAR(r.lightLevel, (ad.r + ad.g + ad.b) / 3 * 0.8f, 1e-6f);
    EXPECT_NEAR(r.lightSum, (1.0f + 0.5f + 0.25f) / 3 * 2.0f, 1e-5f);  // × |curvature|
}

TEST_F(LightingTest, LightSwitchesAndSpecularLevelGateTheirParts) {
    const Point3 l = Dir(0.3f, 0.2f, 1);
    struct Case {
        const char* name;
        bool affectDiffuse, affectSpecular;
        float specularLevel;
        bool diffuse, highlight;
    };
    const Case cases[] = {
        {"both", true, true, 1.5f, true, true},
        {"no specular", true, false, 1.5f, true, false},
        {"level 0", true, true, 0.0f, true, false},
        {"no diffuse", false, true, 1.5f, false, false},  // the host's coefficient is then 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::SceneLight light = Directional(l, Color(1, 1, 1));
        light.affectDiffuse = c.affectDiffuse;
        light.affectSpecular = c.affectSpecular;
        host::SceneLightDesc desc(light);
        ip.ClearOutputs();
        ip.channels[4].r = c.specularLevel;
        const ToonLightResult r = Illuminate({&desc});
        EXPECT_EQ(ip.diffIllumOut.r > 0.0f, c.diffuse);
        EXPECT_EQ(r.lightSum > 0.0f, c.diffuse);
        EXPECT_EQ(ip.specIllumOut.r > 0.0f, c.highlight);
    }
}

TEST_F(LightingTest, SeparateHighlightNormalLightsOnlyTheHighlight) {
    const Point3 l = Dir(0.3f, 0.2f, 1);
    host::SceneLightDesc key(Directional(l, Color(1, 1, 1)));
    sc.SetLights({&key});
    ToonLightResult r;
    r.highlightNormal = Dir(0.2f, 0.1f, 1);
    IlluminateToonLights(*shader, sc, ip, r);
    EXPECT_EQ(sc.n, Point3(0, 0, 1));  // put back
    EXPECT_NEAR(ip.diffIllumOut.r, l.z * 0.8f, 1e-5f);
    sc.n = r.highlightNormal;
    const double hi = Hi(r.highlightNormal, l);
    sc.n = Point3(0, 0, 1);
    EXPECT_NEAR(ip.specIllumOut.r, hi, 1e-4);
}

// The toon shading lights through IlluminateToonSample, which keeps only the channels and
// outputs it reads; it takes a shorter way when no light can add a highlight. Every way
// must give what the illumination parameters get, to the bit.
TEST_F(LightingTest, ToonOutputsAreTheIllumParamsOutputs) {
    KeyLights lights;
    struct Case {
        const char* name;
        float specularLevel;
        Point3 hiNormal;
    };
    const Case cases[] = {
        {"no highlight", 0.0f, sc.n},
        {"highlight", 1.5f, sc.n},
        {"separate normal, no highlight", 0.0f, Dir(0.2f, 0.1f, 1)},
        {"separate normal", 1.5f, Dir(0.2f, 0.1f, 1)},
    };
    ip.finalAttenuation = 1.0f;  // as the toon overload takes it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sc.SetLights(lights.All());
        ip.ClearOutputs();
        ip.channels[4].r = c.specularLevel;
        ToonLightResult expected;
        expected.highlightNormal = c.hiNormal;
        IlluminateToonLights(*shader, sc, ip, expected);

        const ToonIllumChannels ch = ToonChannelsOf(ip);
        // The highlight normal given, and left out where it is the shading normal.
        std::vector<const Point3*> hiNormals{&c.hiNormal};
        if (c.hiNormal == sc.n) hiNormals.push_back(nullptr);
        for (const Point3* hiNormal : hiNormals) {
            const ToonSampleLight r =
                IlluminateToonSample(*shader, sc, ch, nullptr, sc.n, hiNormal, true,
                                     SpecificLightsOf(shader->AdvancedMaterial()));
            EXPECT_EQ(r.diffuse, ip.diffIllumOut);
            EXPECT_EQ(r.highlight, ColorMean(ip.specIllumOut));
            EXPECT_EQ(r.lightLevel, expected.lightLevel);
            EXPECT_EQ(r.lightSum, expected.lightSum);
            EXPECT_EQ(sc.n, Point3(0, 0, 1));  // put back

            const ToonSampleLight unsummed =
                IlluminateToonSample(*shader, sc, ch, nullptr, sc.n, hiNormal, false,
                                     SpecificLightsOf(shader->AdvancedMaterial()));
            EXPECT_EQ(unsummed.lightSum, 0.0f);
            EXPECT_EQ(unsummed.lightLevel, expected.lightLevel);
        }
    }
}

TEST_F(LightingTest, ListedLightsTakeTheirStrengthOutsideTheEditor) {
    // The list references its lights, so they are heap nodes, kept until it lets go.
    INode& keyNode = *new host::SceneNode;
    INode& otherNode = *new host::SceneNode;
    INode& unlistedNode = *new host::SceneNode;
    INode& lateNode = *new host::SceneNode;
    const host::TargetKeepAlive keep[] = {
        host::TargetKeepAlive(&keyNode), host::TargetKeepAlive(&otherNode),
        host::TargetKeepAlive(&unlistedNode), host::TargetKeepAlive(&lateNode)};
    const Point3 l = Dir(0, 0, 1);
    host::SceneLightDesc key(Directional(l, Color(1, 1, 1)), nullptr, &keyNode);
    host::SceneLightDesc unlisted(Directional(l, Color(1, 1, 1)), nullptr, &unlistedNode);
    host::SceneLightDesc late(Directional(l, Color(1, 1, 1)), nullptr, &lateNode);
    host::SceneLightDesc nodeless(Directional(l, Color(1, 1, 1)));
    Owned<Lnt4MtlEx> advanced(static_cast<Lnt4MtlEx*>(GetLnt4MtlExDesc()->Create(FALSE)));
    advanced->AddLights({&otherNode, &keyNode, &lateNode, &keyNode});
    ASSERT_EQ(advanced->GetLights().size(), 3u);
    advanced->SetLightStrengths({200.0f, 50.0f});  // the last listed light has none
    MtlExValues values;
    values.specificLightsEnable = 1;
    advanced->SetValues(values);
    shader->SetAdvancedMaterial(advanced.get());
    ip.channels[4].r = 0.0f;

    struct Case {
        const char* name;
        bool inEditor;
        int enable;
        LightDesc* light;
        float strength;
    };
    const Case cases[] = {
        {"listed", false, 1, &key, 0.5f},       {"unlisted", false, 1, &unlisted, 1.0f},
        {"no strength", false, 1, &late, 1.0f}, {"no node", false, 1, &nodeless, 1.0f},
        {"editor", true, 1, &key, 1.0f},        {"off", false, 0, &key, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        values.specificLightsEnable = c.enable;
        advanced->SetValues(values);
        sc.inEditor = c.inEditor;
        ip.ClearOutputs();
        Illuminate({c.light});
        EXPECT_NEAR(ip.diffIllumOut.r, c.strength * 0.8f, 1e-6f);
        Color out;
        sc.SetLights({c.light});
        ShadowRatio(sc, out, advanced.get());
        EXPECT_NEAR(out.r, c.strength, 1e-6f);
    }
    shader->SetAdvancedMaterial(nullptr);
}

// Lets a fixed share of every light through.
class FixedShadow : public host::ShadowTester {
public:
    explicit FixedShadow(float transmission) : transmission(transmission) {}
    float Transmission(ShadeContext&, const Point3&, const Point3&, float) const override {
        return transmission;
    }

private:
    float transmission;
};

// A light that answers through the illumination-components interface with a record as a
// light fills it: white, halved by its cone, a contrast of 0.8 and a shadow colour of 0.2
// where it is blocked; `shadowAtten` is the share no shadow blocks.
class ComponentLight : public ObjLightDesc, public IIlluminationComponents {
public:
    explicit ComponentLight(float shadowAtten, INode* node = nullptr, float brightness = 1.0f)
        : ObjLightDesc(node), shadowAtten(shadowAtten), brightness(brightness) {}
    BaseInterface* GetInterface(Interface_ID id) override {
        return id == IID_IIlluminationComponents ? this : nullptr;
    }
    BOOL Illuminate(ShadeContext&, Point3&, IlluminateComponents& c) override {
        c.NL = 1.0f;
        c.geometricAtten = 0.8f;
        c.shapeAtten = 0.5f;
        c.distanceAtten = 1.0f;
        c.shadowAtten = shadowAtten;
        c.finalAtten = c.shapeAtten * c.distanceAtten * c.shadowAtten;
        c.rawColor = c.filteredColor = c.lightDiffuseColor =
            Color(brightness, brightness, brightness);
        const float open = c.shapeAtten * c.distanceAtten;
        c.shadowColor = Color(0.2f, 0.2f, 0.2f) * ((1.0f - shadowAtten) * open);
        c.finalColor = c.filteredColor * c.finalAtten + c.shadowColor;
        c.finalColorNS = c.filteredColor * open;
        c.diffuseColor = c.filteredColor * (c.finalAtten * c.geometricAtten) + c.shadowColor;
        c.diffuseColorNS = c.finalColorNS * c.geometricAtten;
        return TRUE;
    }
    using LightDesc::Illuminate;

private:
    float shadowAtten;
    float brightness;
};

// A light that arrives brighter with shadows on than off.
class BrighterInShadowLight : public LightDesc {
public:
    BOOL Illuminate(ShadeContext& sc, Point3& normal, Color& color, Point3& dir, float& dot_nl,
                    float& diffuseCoef) override {
        color = sc.shadow ? Color(2.0f, 2.0f, 2.0f) : Color(1.0f, 1.0f, 1.0f);
        dir = normal;
        dot_nl = diffuseCoef = 1.0f;
        return TRUE;
    }
};

TEST(ShadowRatio, ComparesShadowedWithUnshadowedLight) {
    FixedShadow quarter(0.25f), half(0.5f);
    host::SceneLight light;
    light.kind = host::LightKind::Directional;
    light.direction = Point3(0, 0, -1);
    light.castShadows = true;
    host::SceneLightDesc shadowed(light, &quarter);
    host::SceneLightDesc halfShadowed(light, &half);
    light.direction = Point3(0, 0, 1);  // from behind
    host::SceneLightDesc behind(light, &quarter);
    ComponentLight unshadowedLight(1.0f), blockedLight(0.0f), halfBlockedLight(0.5f);
    ComponentLight dimBlockedLight(0.0f, nullptr, 0.01f);
    BrighterInShadowLight brighter;

    // A component light's three sums each take its cone's 0.5 once, as the unshadowed
    // diffuse 0.4 (0.5 × 0.8) already does; the record's shadowed colours carry the shadow.
    struct Case {
        const char* name;
        std::vector<LightDesc*> lights;
        BOOL shadows;
        float ratio, out;
    };
    const Case cases[] = {
        {"shadowed", {&shadowed}, TRUE, 0.25f, 0.25f},
        {"half blocked", {&halfShadowed}, TRUE, 0.5f, 0.5f},
        {"shadows off", {&shadowed}, FALSE, 1.0f, 1.0f},
        {"no light", {&behind}, TRUE, 1.0f, 0.0f},
        // Both sums 0.4 × 0.5; the output is the unshadowed diffuse × 0.5.
        {"components unshadowed", {&unshadowedLight}, TRUE, 1.0f, 0.2f},
        // Nothing of the light arrives but its shadow colour, 0.2 × 0.5, which the shadowed
        // sum leaves out; the output is that shadowed diffuse × 0.5.
        {"components in full shadow", {&blockedLight}, TRUE, 0.0f, 0.05f},
        {"components half the lights blocked",
         {&unshadowedLight, &blockedLight},
         TRUE,
         0.5f,
         0.25f},
        // Half blocked, as the ordinary light above: the shadowed diffuse less its shadow
        // colour, (0.25 - 0.05) × 0.5, over 0.4 × 0.5; the output is the shadowed diffuse
        // 0.25 × 0.5.
        {"components half blocked", {&halfBlockedLight}, TRUE, 0.5f, 0.125f},
        // Unshadowed light 0.002, at most 0.005: too little to tell shadow from light.
        {"too little light", {&dimBlockedLight}, TRUE, 1.0f, 0.05f},
        // More light with shadows than without reads as the inverse ratio, 1 / 2.
        {"brighter in shadow", {&brighter}, TRUE, 0.5f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shade_test::TestShadeContext sc;
        sc.SetLights(c.lights);
        sc.shadow = c.shadows;
        Color out;
        EXPECT_NEAR(ShadowRatio(sc, out, nullptr), c.ratio, 1e-6f);
        EXPECT_NEAR(out.r, c.out, 1e-6f);
        EXPECT_EQ(sc.shadow, c.shadows);
    }
}

// A listed light's strength scales what it adds to both sums alike, so an unshadowed point
// stays unshadowed.
TEST_F(LightingTest, AComponentLightsStrengthScalesBothSums) {
    INode& keyNode = *new host::SceneNode;  // the list references it; kept until it lets go
    const host::TargetKeepAlive keep(&keyNode);
    Owned<Lnt4MtlEx> advanced(static_cast<Lnt4MtlEx*>(GetLnt4MtlExDesc()->Create(FALSE)));
    advanced->AddLights({&keyNode});
    advanced->SetLightStrengths({50.0f});
    MtlExValues values;
    values.specificLightsEnable = 1;
    advanced->SetValues(values);
    ComponentLight listed(1.0f, &keyNode);
    sc.SetLights({&listed});
    Color out;
    EXPECT_NEAR(ShadowRatio(sc, out, advanced.get()), 1.0f, 1e-6f);
    EXPECT_NEAR(out.r, 0.5f * 0.2f, 1e-6f);
}

}  // namespace lnt4mtlshadertest
