#include "engine/detection_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace Lnt4Lib {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

LineDetectionSettings OneLineSet() {
    LineDetectionSettings settings;
    settings.marginXMin = settings.marginXMax = settings.marginYMin = settings.marginYMax = 4.0f;
    settings.lineSetEdgeFlags.resize(1);
    settings.objectSettings.resize(2);
    return settings;
}

TEST(EdgeKindFlags, DefaultDetectsNothingWithAllOptionsOn) {
    const LineSetEdgeFlags flags;
    for (const EdgeKindFlags* half : {&flags.visible, &flags.hidden}) {
        for (bool on : half->kindEnabled)
            EXPECT_FALSE(on);
        EXPECT_TRUE(half->openEdgeOutline);
        EXPECT_TRUE(half->groupOutline);
        EXPECT_TRUE(half->openEdgeObject);
        EXPECT_TRUE(half->selfIsect);
        EXPECT_EQ(half->cosNormalMin, -1.0f);
        EXPECT_EQ(half->cosNormalMax, -1.0f);
    }
    EXPECT_FALSE(flags.maskHiddenLinesOfOtherLinesets);
}

// An option counts only while the kind it belongs to is switched on.
TEST(EdgeKindFlags, OptionsOfSwitchedOffKindsNeverDiffer) {
    struct Case {
        const char* name;
        EdgeKind kind;
        std::function<void(EdgeKindFlags&)> change;
    };
    const Case cases[] = {
        {"openEdgeOutline", EdgeKind::Outline, [](EdgeKindFlags& f) { f.openEdgeOutline = false; }},
        {"groupOutline", EdgeKind::Outline, [](EdgeKindFlags& f) { f.groupOutline = false; }},
        {"openEdgeObject", EdgeKind::Object, [](EdgeKindFlags& f) { f.openEdgeObject = false; }},
        {"selfIsect", EdgeKind::Intersection, [](EdgeKindFlags& f) { f.selfIsect = false; }},
        {"cosNormalMin", EdgeKind::NormalAngle, [](EdgeKindFlags& f) { f.cosNormalMin = 0.5f; }},
        {"cosNormalMax", EdgeKind::NormalAngle, [](EdgeKindFlags& f) { f.cosNormalMax = 0.5f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool hiddenHalf : {false, true}) {
            LineSetEdgeFlags a;
            a.visible.kindEnabled.fill(true);  // every other kind on
            a.hidden.kindEnabled.fill(true);
            EdgeKindFlags& half = hiddenHalf ? a.hidden : a.visible;
            half.kindEnabled[static_cast<int>(c.kind)] = false;
            LineSetEdgeFlags b = a;
            c.change(hiddenHalf ? b.hidden : b.visible);
            EXPECT_EQ(a, b);
            half.kindEnabled[static_cast<int>(c.kind)] = true;
            (hiddenHalf ? b.hidden : b.visible).kindEnabled[static_cast<int>(c.kind)] = true;
            EXPECT_NE(a, b);
        }
    }
}

TEST(LineDetectionSettings, EqualCopiesAndEachFieldDiffers) {
    const LineDetectionSettings base = OneLineSet();
    EXPECT_EQ(base, LineDetectionSettings(base));
    struct Case {
        const char* name;
        std::function<void(LineDetectionSettings&)> change;
    };
    const Case cases[] = {
        {"marginXMin", [](auto& s) { s.marginXMin = 5.0f; }},
        {"marginXMax", [](auto& s) { s.marginXMax = 5.0f; }},
        {"marginYMin", [](auto& s) { s.marginYMin = 5.0f; }},
        {"marginYMax", [](auto& s) { s.marginYMax = 5.0f; }},
        {"line set count", [](auto& s) { s.lineSetEdgeFlags.emplace_back(); }},
        {"kind switch", [](auto& s) { s.lineSetEdgeFlags[0].hidden.kindEnabled[6] = true; }},
        {"mask hidden lines",
         [](auto& s) { s.lineSetEdgeFlags[0].maskHiddenLinesOfOtherLinesets = true; }},
        {"object count", [](auto& s) { s.objectSettings.pop_back(); }},
        {"lineSetIndex", [](auto& s) { s.objectSettings[1].lineSetIndex = 0; }},
        {"materialLineSets",
         [](auto& s) {
             s.objectSettings[0].materialLineSets = {0, -1};
         }},
        {"isectDisabled", [](auto& s) { s.objectSettings[0].isectDisabled = {false}; }},
        {"maskingDisabled", [](auto& s) { s.objectSettings[0].maskingDisabled = {true}; }},
        {"maskingOffTargets", [](auto& s) { s.objectSettings[0].maskingOffTargets = {{}}; }},
        {"mask entry bits",
         [](auto& s) {
             s.objectSettings[0].maskHiddenLinesTargets = {{NodeMaskEntry{false, {true}}}};
         }},
        {"groupId", [](auto& s) { s.objectSettings[1].groupId = 3; }},
        {"clip plane count",
         [](auto& s) {
             s.clipPlanes.push_back({0, 0, 1, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineDetectionSettings changed = base;
        c.change(changed);
        EXPECT_NE(base, changed);
        EXPECT_NE(changed, base);
    }
}

TEST(LineDetectionSettings, FloatsCompareByOrderSoNaNNeverDiffers) {
    LineDetectionSettings a = OneLineSet();
    a.lineSetEdgeFlags[0].visible.kindEnabled[static_cast<int>(EdgeKind::NormalAngle)] = true;
    a.clipPlanes.push_back({0.0f, 0.0f, 1.0f, 2.0f});
    LineDetectionSettings b = a;
    a.marginXMin = NaN;
    a.lineSetEdgeFlags[0].visible.cosNormalMin = NaN;
    b.clipPlanes[0].d = NaN;
    EXPECT_EQ(a, b);
    b.clipPlanes[0].c = 0.5f;
    EXPECT_NE(a, b);
}

TEST(ClipPlane, ComparesAllFourFloats) {
    const ClipPlane plane{1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_NE(plane, (ClipPlane{0.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_NE(plane, (ClipPlane{1.0f, 0.0f, 3.0f, 4.0f}));
    EXPECT_NE(plane, (ClipPlane{1.0f, 2.0f, 0.0f, 4.0f}));
    EXPECT_NE(plane, (ClipPlane{1.0f, 2.0f, 3.0f, 0.0f}));
    EXPECT_EQ(plane, (ClipPlane{1.0f, 2.0f, 3.0f, 4.0f}));
}

}  // namespace
}  // namespace Lnt4Lib
