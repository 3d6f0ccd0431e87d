#include "material/zone_weights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "host/base/tab.h"
#include "host/shade/constant_color_map.h"
#include "material/display_override.h"
#include "material/lnt4_mtl_shade_user.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/material/toon_test_support.h"

namespace zone_weights_test {

using namespace toon_test;

const Color Grey(0.5f, 0.5f, 0.5f);

// A user whose answers a test sets; the defaults are the interface's.
class TestUser : public Lnt4MtlShadeUser {
public:
    bool zoneColor = true, zoneMapColor = true, zoneMapAlpha = false, reflection = true;
    bool strokeAlpha = false;
    bool UseZoneColor() override { return zoneColor; }
    bool UseZoneMapColor() override { return zoneMapColor; }
    bool UseZoneMapAlpha() override { return zoneMapAlpha; }
    bool UseReflection() override { return reflection; }
    bool UseStrokeAlpha() override { return strokeAlpha; }
};

// Zones over a grey base; the record holds one default user unless a test adds others.
class ZoneWeightsTest : public ::testing::Test {
protected:
    Lnt4Zone* AddZone(float minPercent, float maxPercent, const Color& colour, int id = 1) {
        zones.push_back(MakeZone(minPercent, maxPercent, colour, id));
        return zones.back().get();
    }
    void Run(float position, float filterWidth = 0.0f) {
        std::vector<Lnt4Zone*> inUse;
        for (auto& z : zones) {
            UpdateZone(*z);
            inUse.push_back(z.get());
        }
        cache.zones = inUse;
        record.baseColour = Grey;
        record.position = position;
        record.filterWidth = filterWidth;
        if (record.users.empty()) AddUser(defaultUser);
        // Each sample starts from empty users, as the shading sets them.
        for (ToonShadeUser& u : record.users)
            u.colour = Color(), u.coverage = 0.0f, u.alpha = 0.0f;
        ComputeZoneWeights(cache, sc, record, lists);
    }
    void AddUser(Lnt4MtlShadeUser& user) { record.users.emplace_back(&user); }
    const ToonShadeUser& User(int i) const { return record.users[static_cast<std::size_t>(i)]; }

    std::vector<Owned<Lnt4Zone>> zones;
    ToonMtlCache cache = MakeCache(nullptr, {});
    ToonContext sc;
    ToonShadeRecord record;
    Lnt4ZoneIllumParams_Variable lists;
    Lnt4MtlShadeUser defaultUser;
};

TEST(ZoneWeightCurve, KeepsEndsAndMiddleAndSharpensBetween) {
    EXPECT_FLOAT_EQ(ZoneWeightCurve(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(ZoneWeightCurve(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(ZoneWeightCurve(1.0f), 1.0f);
    EXPECT_NEAR(ZoneWeightCurve(0.8f), 0.864f, 1e-4f);
    EXPECT_NEAR(ZoneWeightCurve(ZoneWeightCurve(0.2f)), 0.079f, 1e-3f);
}

// The ends are exact and no weight leaves [0, 1], whatever the compiler does with the
// arithmetic: a weight a rounding puts below 0 takes a negative share of a colour. Both as
// the compiler folds constants and, through a volatile, as the shading runs the curve.
TEST(ZoneWeightCurve, KeepsItsEndsExactlyAndNeverLeavesItsRange) {
    EXPECT_EQ(ZoneWeightCurve(0.0f), 0.0f);
    EXPECT_EQ(ZoneWeightCurve(ZoneWeightCurve(0.0f)), 0.0f);
    EXPECT_EQ(ZoneWeightCurve(1.0f), 1.0f);
    EXPECT_EQ(ZoneWeightCurve(ZoneWeightCurve(1.0f)), 1.0f);
    volatile float end = 0.0f;
    EXPECT_EQ(ZoneWeightCurve(end), 0.0f);
    EXPECT_EQ(ZoneWeightCurve(ZoneWeightCurve(end)), 0.0f);
    end = 1.0f;
    EXPECT_EQ(ZoneWeightCurve(end), 1.0f);
    EXPECT_EQ(ZoneWeightCurve(ZoneWeightCurve(end)), 1.0f);
    constexpr int Steps = 1 << 14;
    float previous = 0.0f;
    for (int i = 0; i <= Steps; ++i) {
        volatile float w = static_cast<float>(i) / Steps;
        const float once = ZoneWeightCurve(w);
        const float twice = ZoneWeightCurve(once);
        ASSERT_GE(once, 0.0f) << w;
        ASSERT_LE(once, 1.0f) << w;
        ASSERT_GE(twice, 0.0f) << w;
        ASSERT_LE(twice, 1.0f) << w;
        ASSERT_GE(twice, previous) << w;  // a sharper curve still keeps the zones' order
        previous = twice;
    }
    // The smallest weights a filter window gives stay at or above 0.
    for (const float tiny : {1e-30f, 1e-9f, 1e-7f, 0.999999f}) {
        volatile float w = tiny;
        EXPECT_GE(ZoneWeightCurve(w), 0.0f) << tiny;
        EXPECT_LE(ZoneWeightCurve(w), 1.0f) << tiny;
    }
}

// Two zones meeting at 50 %; the box filter of half width 0.75 × 0.1 splits a position
// near the border between them.
TEST_F(ZoneWeightsTest, FilteredWeightsAreNormalisedThroughTheDoubleCurve) {
    struct Case {
        float position;
        float w0, w1;
    };
    for (const Case& c : {Case{0.5f, 0.5f, 0.5f}, Case{0.455f, 0.921f, 0.079f},
                          Case{0.2f, 1.0f, 0.0f}, Case{0.9f, 0.0f, 1.0f}}) {
        SCOPED_TRACE(c.position);
        zones.clear();
        record.users.clear();
        AddZone(0, 50, Color(1.0f, 0.0f, 0.0f));
        AddZone(50, 100, Color(0.0f, 0.0f, 1.0f));
        cache.ex.zoneAntiIntensity = 0.75f;
        Run(c.position, 0.1f);
        ASSERT_EQ(lists.Count(), 2);
        EXPECT_NEAR(lists.GetWeights()[0], c.w0, 1e-3f);
        EXPECT_NEAR(lists.GetWeights()[1], c.w1, 1e-3f);
        ExpectColorNear(User(0).colour, Color(c.w0, 0.0f, c.w1), 1e-3f);
        EXPECT_NEAR(User(0).coverage, 1.0f, 1e-5f);
        EXPECT_NEAR(User(0).alpha, 1.0f, 1e-5f);
    }
}

// Every zone's raw weight, normalised, sharpened and normalised again over all zones: the
// weights a pass must give bit for bit, however it skips zones of weight 0.
std::vector<float> FullNormalisation(const std::vector<Lnt4Zone*>& zones, float position,
                                     bool filter, float halfWidth) {
    std::vector<float> w;
    float sum = 0.0f;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        w.push_back(GetZoneWeight(zones[i], position, filter, halfWidth,
                                  i > 0 ? zones[i - 1] : nullptr,
                                  i + 1 < zones.size() ? zones[i + 1] : nullptr));
        sum += w.back();
    }
    if (sum <= 0.0f) return w;
    float sum2 = 0.0f;
    for (float& x : w) {
        if (x > 0.0f) x /= sum;
        if (x != 0.0f) x = ZoneWeightCurve(ZoneWeightCurve(x));
        sum2 += x;
    }
    if (sum2 > 0.0f)
        for (float& x : w)
            if (x > 0.0f) x /= sum2;
    return w;
}

// Counts beyond the lists' inline room, gaps, a squeezed zone and overlapping zones (whose
// filtered weights can go below 0).
TEST_F(ZoneWeightsTest, WeightsAreTheFullNormalisationBitForBit) {
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> bounds;  // percent
    };
    std::vector<std::pair<float, float>> many;
    for (int i = 0; i < 40; ++i)
        many.emplace_back(2.5f * i + 0.5f, 2.5f * i + 2.0f);
    const Case cases[] = {
        {"one zone", {{10, 60}}},
        {"40 zones", many},  // then fewer again: the lists grown stay in use
        {"three zones", {{0, 30}, {30, 70}, {70, 100}}},
        {"gaps and a squeezed zone", {{0, 20}, {35, 35}, {35, 50}, {80, 100}}},
        {"overlapping", {{0, 60}, {40, 45}, {30, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zones.clear();
        for (const auto& [lo, hi] : c.bounds)
            AddZone(lo, hi, Grey);
        std::vector<Lnt4Zone*> inUse;
        for (auto& z : zones)
            inUse.push_back(z.get());
        for (const float anti : {0.0f, 0.75f}) {
            cache.ex.zoneAntiIntensity = anti;
            const float halfWidth = std::max(anti * 0.05f, 0.0001f);
            // A sweep, then the zones' ends with the filter's window just reaching them.
            std::vector<std::pair<float, float>> samples;  // position, filter width
            for (int k = -10; k <= 110; ++k)
                samples.emplace_back(0.01f * static_cast<float>(k) + 0.0013f, 0.05f);
            for (const auto& [lo, hi] : c.bounds)
                for (const float end : {0.01f * lo, 0.01f * hi})
                    for (const float shift : {-halfWidth, 0.0f, halfWidth})
                        samples.emplace_back(end + shift, 0.05f);
            // Far out the narrowest window holds no float but the position: it weighs nothing.
            samples.emplace_back(5000.0f, 0.0f);
            samples.emplace_back(-5000.0f, 0.0f);
            for (const auto& [position, width] : samples) {
                record.users.clear();
                Run(position, width);
                const std::vector<float> expected = FullNormalisation(
                    inUse, position, anti != 0.0f, std::max(anti * width, 0.0001f));
                ASSERT_EQ(lists.Count(), static_cast<int>(expected.size()));
                for (std::size_t i = 0; i < expected.size(); ++i)
                    ASSERT_EQ(lists.GetWeights()[i], expected[i])
                        << "position " << position << " zone " << i << " anti " << anti;
            }
        }
    }
}

TEST_F(ZoneWeightsTest, AntiAliasingOffGivesHardBordersWhateverTheFilterWidth) {
    AddZone(0, 50, Color(1.0f, 0.0f, 0.0f));
    AddZone(50, 100, Color(0.0f, 0.0f, 1.0f));
    cache.ex.zoneAntiIntensity = 0.0f;
    Run(0.49f, 0.5f);
    EXPECT_FLOAT_EQ(lists.GetWeights()[0], 1.0f);
    EXPECT_FLOAT_EQ(lists.GetWeights()[1], 0.0f);
}

TEST_F(ZoneWeightsTest, ASingleZoneTakesAllOrNothing) {
    for (const float position : {0.9f, 1.5f}) {
        SCOPED_TRACE(position);
        zones.clear();
        record.users.clear();
        AddZone(20, 40, Color(0.0f, 1.0f, 0.0f), 3);
        Run(position);
        const float expected = position <= 1.0f ? 1.0f : 0.0f;
        EXPECT_FLOAT_EQ(lists.GetWeights()[0], expected);
        EXPECT_EQ(lists.GetZoneIds()[0], 2);
        EXPECT_EQ(User(0).colour, Color(0.0f, expected, 0.0f));
        EXPECT_FLOAT_EQ(User(0).coverage, expected);
        EXPECT_FLOAT_EQ(User(0).alpha, expected);
    }
}

TEST_F(ZoneWeightsTest, NoZonesLeaveEveryUserEmpty) {
    Run(0.5f);
    EXPECT_EQ(lists.Count(), 0);
    EXPECT_EQ(User(0).colour, Color(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(User(0).coverage, 0.0f);
}

TEST_F(ZoneWeightsTest, AUserWithoutZoneColoursGetsOnlyTheZoneMaps) {
    Lnt4Zone* mapped = AddZone(0, 50, Color(1.0f, 0.0f, 0.0f));
    mapped->SetZoneSubTexmap(0, new host::ConstantColorMap(AColor(0.2f, 0.4f, 0.6f, 0.5f)));
    AddZone(50, 100, Color(0.0f, 0.0f, 1.0f));
    TestUser mapsOnly;
    mapsOnly.zoneColor = false;
    AddUser(defaultUser);
    AddUser(mapsOnly);
    for (const float position : {0.25f, 0.75f}) {
        SCOPED_TRACE(position);
        Run(position);
        if (position < 0.5f) {
            // The map's opacity is 100 %, so its own colour and alpha as given.
            ExpectColorNear(User(1).colour, Color(0.2f, 0.4f, 0.6f), 1e-6f);
            EXPECT_FLOAT_EQ(User(1).coverage, 0.5f);
            // The zone colour user lays the map over the zone colour.
            ExpectColorNear(User(0).colour, Color(0.7f, 0.4f, 0.6f), 1e-6f);
        } else {
            EXPECT_EQ(User(1).colour, Color(0.0f, 0.0f, 0.0f));
            EXPECT_FLOAT_EQ(User(1).coverage, 0.0f);
        }
        EXPECT_FLOAT_EQ(User(1).alpha, 1.0f);
    }
}

TEST_F(ZoneWeightsTest, LightColourReachesOnlySwitchedZoneIds) {
    struct Case {
        int id;
        bool lit;
    };
    // Switch 2 off; ID 9 lies outside the eight switches.
    for (const Case& c : {Case{1, true}, Case{2, false}, Case{9, false}}) {
        SCOPED_TRACE(c.id);
        zones.clear();
        record.users.clear();
        AddZone(0, 100, Grey, c.id);
        cache.ex.lightColEnable = 1;
        cache.ex.lightcolAmount = 0.5f;
        cache.ex.lightcolZoneIDs = {1, 0, 1, 1, 1, 1, 1, 1};
        record.lightColour = Color(0.3f, 0.0f, -0.3f);
        Run(0.5f);
        const Color expected = c.lit ? Grey + Color(0.3f, 0.0f, -0.3f) * 0.5f : Grey;
        ExpectColorNear(User(0).colour, expected, 1e-6f);
    }
}

TEST_F(ZoneWeightsTest, ReflectionIsAddedWithTheAmountOnceMore) {
    AddZone(0, 100, Color(0.25f, 0.25f, 0.25f));
    TestUser noReflection;
    noReflection.reflection = false;
    AddUser(defaultUser);
    AddUser(noReflection);
    cache.reflecAmount = 0.5f;
    record.reflection = true;
    record.reflectionColour = Color(0.4f, 0.2f, 0.0f);
    Run(0.5f);
    ExpectColorNear(User(0).colour, Color(0.45f, 0.35f, 0.25f), 1e-6f);
    ExpectColorNear(User(1).colour, Color(0.25f, 0.25f, 0.25f), 1e-6f);
}

TEST_F(ZoneWeightsTest, DisplayOverrideColoursZonesOutsideTheEditor) {
    DisplayOverride values;
    values.renderSwitch = 1;
    values.zoneColors = {Color(0.1f, 0, 0), Color(0.2f, 0, 0), Color(0.3f, 0, 0),
                         Color(0.4f, 0, 0)};
    SetDisplayOverride(values);
    for (int i = 0; i < 5; ++i)
        AddZone(20.0f * i, 20.0f * (i + 1), Grey);
    for (const bool inEditor : {false, true}) {
        SCOPED_TRACE(inEditor);
        sc.inEditor = inEditor;
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            record.users.clear();
            Run(0.2f * i + 0.1f);
            const Color expected = inEditor ? Grey : values.zoneColors[std::min(i, 3)];
            ExpectColorNear(User(0).colour, expected, 1e-6f);
        }
    }
    SetDisplayOverride(DisplayOverride());
}

// A stroke of colour (0.8, 0.4, 0) at half coverage over the first of two zones.
TEST_F(ZoneWeightsTest, StrokeOnlyMaterialTakesTheStrokesAloneAndOtherUsersLayThemOver) {
    Lnt4Zone* stroked = AddZone(0, 50, Color(0.0f, 0.0f, 1.0f));
    Tab<ReferenceTarget*> strokes;
    ReferenceTarget* stroke = new host::ConstantColorMap(AColor(0.4f, 0.2f, 0.0f, 0.5f));
    strokes.Append(1, &stroke);
    stroked->SetStrokeList(strokes);
    AddZone(50, 100, Color(0.0f, 1.0f, 0.0f));
    TestUser element;
    cache.strokeOnly = true;
    Lnt4MtlOwnShadeUser strokeOnlyMaterial(cache);
    AddUser(strokeOnlyMaterial);
    AddUser(element);
    for (const float position : {0.25f, 0.75f}) {
        SCOPED_TRACE(position);
        Run(position);
        if (position < 0.5f) {
            ExpectColorNear(User(0).colour, Color(0.8f, 0.4f, 0.0f), 1e-6f);
            EXPECT_FLOAT_EQ(User(0).alpha, 0.5f);
            ExpectColorNear(User(1).colour, Color(0.4f, 0.2f, 0.5f), 1e-6f);
            EXPECT_FLOAT_EQ(User(1).coverage, 1.0f);
        } else {
            // Zones without strokes add nothing to the stroke-only alpha.
            EXPECT_EQ(User(0).colour, Color(0.0f, 0.0f, 0.0f));
            EXPECT_FLOAT_EQ(User(0).alpha, 0.0f);
            ExpectColorNear(User(1).colour, Color(0.0f, 1.0f, 0.0f), 1e-6f);
        }
        EXPECT_FLOAT_EQ(User(1).alpha, 1.0f);
    }
}

// The material alone goes through a pass of its own; beside render elements the same
// answers go through the shade-user interface. Zones with a map, a stroke and a Multiply
// blend, under each of the sample-wide options.
TEST_F(ZoneWeightsTest, MaterialsOwnPassAgreesWithTheInterfacePassBitForBit) {
    Lnt4Zone* mapped = AddZone(0, 40, Color(1.0f, 0.0f, 0.0f));
    mapped->SetZoneSubTexmap(0, new host::ConstantColorMap(AColor(0.2f, 0.4f, 0.6f, 0.5f)));
    Lnt4Zone* stroked = AddZone(40, 70, Color(0.0f, 1.0f, 0.0f), 2);
    Tab<ReferenceTarget*> strokes;
    ReferenceTarget* stroke = new host::ConstantColorMap(AColor(0.4f, 0.2f, 0.0f, 0.5f));
    strokes.Append(1, &stroke);
    stroked->SetStrokeList(strokes);
    stroked->SetBlendMode(3, 0);
    // A Normal zone under strokes takes the plain zones' way with its strokes laid over.
    Lnt4Zone* plainStroked = AddZone(70, 100, Color(0.0f, 0.0f, 1.0f), 3);
    Tab<ReferenceTarget*> moreStrokes;
    ReferenceTarget* another = new host::ConstantColorMap(AColor(0.1f, 0.6f, 0.3f, 0.4f));
    moreStrokes.Append(1, &another);
    plainStroked->SetStrokeList(moreStrokes);
    cache.ex.zoneAntiIntensity = 0.75f;
    cache.ex.lightcolAmount = 0.5f;
    cache.ex.lightcolZoneIDs = {1, 1, 1, 1, 1, 1, 1, 1};
    cache.reflecAmount = 0.5f;
    record.lightColour = Color(0.3f, 0.0f, -0.3f);
    record.reflectionColour = Color(0.4f, 0.2f, 0.0f);
    record.baseTransparency = Color(0.1f, 0.2f, 0.3f);
    record.opacity = 0.8f;
    struct Case {
        const char* name;
        bool strokeOnly, lightColour, reflection, overrideColours;
    };
    const Case cases[] = {{"plain", false, false, false, false},
                          {"stroke only", true, false, false, false},
                          {"light colour and reflection", false, true, true, false},
                          {"display override", false, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache.strokeOnly = c.strokeOnly;
        cache.ex.lightColEnable = c.lightColour;
        record.reflection = c.reflection;
        DisplayOverride values;
        values.renderSwitch = c.overrideColours;
        SetDisplayOverride(values);
        Lnt4MtlOwnShadeUser own(cache);
        for (int k = 0; k <= 40; ++k) {
            const float position = 0.025f * static_cast<float>(k);
            SCOPED_TRACE(position);
            record.users.clear();
            AddUser(own);
            record.ownUser = &own;
            Run(position, 0.1f);
            const ToonShadeUser ownPass = User(0);
            record.ownUser = nullptr;
            Run(position, 0.1f);
            EXPECT_EQ(User(0).colour, ownPass.colour);
            EXPECT_EQ(User(0).coverage, ownPass.coverage);
            EXPECT_EQ(User(0).alpha, ownPass.alpha);
        }
    }
    SetDisplayOverride(DisplayOverride());
}

// The material alone takes a window that one zone, or two neighbours, alone reach the short
// way, without the lists; with a render element beside it every zone is weighed. Both give
// the same bits over gaps, a squeezed zone, overlaps, sloped borders and windows that just
// reach the zones' ends.
TEST_F(ZoneWeightsTest, MaterialsShortWaysAgreeWithTheFullPassBitForBit) {
    const std::vector<std::pair<float, float>> layouts[] = {
        {{0, 30}, {30, 70}, {70, 100}},           {{0, 20}, {35, 35}, {35, 50}, {80, 100}},
        {{0, 60}, {40, 45}, {30, 100}},           {{10, 60}},
        {{0, 40}, {45, 55}, {50, 60}, {60, 100}},
    };
    record.baseTransparency = Color(0.1f, 0.2f, 0.3f);
    record.opacity = 0.8f;
    Lnt4MtlOwnShadeUser own(cache);
    for (const auto& bounds : layouts) {
        zones.clear();
        for (const auto& [lo, hi] : bounds)
            AddZone(lo, hi, Color(0.01f * lo, 0.01f * hi, 0.5f));
        for (const float anti : {0.0f, 0.75f}) {
            cache.ex.zoneAntiIntensity = anti;
            const float halfWidth = std::max(anti * 0.05f, 0.0001f);
            std::vector<std::pair<float, float>> samples;  // position, filter width
            for (int k = -10; k <= 110; k += 3)
                samples.emplace_back(0.01f * static_cast<float>(k) + 0.0013f, 0.05f);
            for (const auto& [lo, hi] : bounds)
                for (const float end : {0.01f * lo, 0.01f * hi})
                    for (const float shift : {-halfWidth, 0.0f, halfWidth})
                        samples.emplace_back(end + shift, 0.05f);
            samples.emplace_back(5000.0f, 0.0f);  // the narrowest window holds one float
            for (const auto& [position, width] : samples) {
                SCOPED_TRACE(position);
                record.users.clear();
                AddUser(own);
                record.ownUser = &own;
                Run(position, width);
                const ToonShadeUser alone = User(0);
                AddUser(defaultUser);
                Run(position, width);
                EXPECT_EQ(User(0).colour, alone.colour);
                EXPECT_EQ(User(0).coverage, alone.coverage);
                EXPECT_EQ(User(0).alpha, alone.alpha);
            }
        }
    }
    record.ownUser = nullptr;
}

}  // namespace zone_weights_test
