#include "material/lnt4_zone.h"

#include <gtest/gtest.h>

#include <vector>

#include "frame/module_seams.h"
#include "host/notify/notify.h"
#include "host/pb2/iparam_block2.h"
#include "host/ref/hold.h"
#include "host/ref/remap_dir.h"
#include "host/shade/constant_color_map.h"
#include "host/shade/default_shade_context.h"
#include "host/shade/std_mtl.h"
#include "host/ui/spinner_control.h"
#include "host/win/button.h"
#include "host/win/combo_box.h"
#include "host/win/dialog.h"
#include "host/win/message_pump.h"
#include "host/win/messages.h"
#include "host/win/scroll_codes.h"
#include "host/win/window.h"
#include "material/lnt4_stroke.h"
#include "material/lnt4_zone_dlg_proc.h"
#include "tests/frame/plugin_test_env.h"

namespace lnt4_zone_test {

// Records which maps the shading asked it to forget.
struct RecordingShadeContext : host::DefaultShadeContext {
    std::vector<Texmap*> tossed;
    void TossCache(Texmap* map) override { tossed.push_back(map); }
};

Lnt4Zone* NewZone() {
    return static_cast<Lnt4Zone*>(GetLnt4ZoneDesc()->Create(FALSE));
}

// A zone with positions in percent, its cache updated at time 0.
struct ZoneSet : ::testing::Test {
    Lnt4Zone* Add(float posMin, float posMax) {
        Lnt4Zone* zone = NewZone();
        zone->SetPosMin(posMin);
        zone->SetPosMax(posMax);
        Interval valid = FOREVER;
        zone->Update(0, valid);
        zones.push_back(zone);
        return zone;
    }
    void Refresh(Lnt4Zone* zone) {
        Interval valid = FOREVER;
        zone->Update(0, valid);
    }
    void TearDown() override {
        for (Lnt4Zone* zone : zones)
            zone->DeleteThis();
    }
    std::vector<Lnt4Zone*> zones;
};

TEST_F(ZoneSet, WeightWithoutFilterFollowsTheTrapezoidBetweenNeighbours) {
    Lnt4Zone* whole = Add(0, 100);
    Lnt4Zone* low = Add(0, 40);
    Lnt4Zone* high = Add(60, 100);
    Lnt4Zone* squeezedPrev = Add(0, 50);
    Lnt4Zone* squeezed = Add(50, 50);
    Lnt4Zone* squeezedNext = Add(50, 100);
    struct Case {
        const char* name;
        const Lnt4Zone* zone;
        const Lnt4Zone* previous;
        const Lnt4Zone* next;
        float position;
        float weight;
    };
    const Case cases[] = {
        {"single zone below 0", whole, nullptr, nullptr, -0.5f, 1.0f},
        {"single zone inside", whole, nullptr, nullptr, 0.5f, 1.0f},
        {"single zone above 1", whole, nullptr, nullptr, 1.5f, 1.0f},
        {"first of two in the gap", low, nullptr, high, 0.5f, 0.5f},
        {"second of two in the gap", high, low, nullptr, 0.5f, 0.5f},
        {"first of two at its max", low, nullptr, high, 0.4f, 1.0f},
        {"first of two at next min", low, nullptr, high, 0.6f, 0.0f},
        {"first of two below 0", low, nullptr, high, -3.0f, 1.0f},
        {"second of two above 1", high, low, nullptr, 7.0f, 1.0f},
        {"squeezed zone", squeezed, squeezedPrev, squeezedNext, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(GetZoneWeight(c.zone, c.position, false, 0.0f, c.previous, c.next), c.weight,
                    1e-6f);
    }
    EXPECT_EQ(GetZoneWeight(squeezed, 0.5f, true, 0.1f, squeezedPrev, squeezedNext), 0.0f);
    EXPECT_EQ(GetZoneWidth(squeezed, squeezedPrev, squeezedNext, 0), 0.0f);
}

// The filtered weight is the integral of the unfiltered one over the filter's box.
TEST_F(ZoneSet, FilteredWeightIntegratesTheUnfilteredOne) {
    Lnt4Zone* prev = Add(0, 20);
    Lnt4Zone* zone = Add(35, 55);
    Lnt4Zone* next = Add(80, 100);
    const float positions[] = {0.1f, 0.22f, 0.3f, 0.36f, 0.45f, 0.54f, 0.6f, 0.75f, 0.79f};
    const float halfWidths[] = {0.0001f, 0.02f, 0.1f, 0.4f};
    for (float hw : halfWidths)
        for (float p : positions) {
            SCOPED_TRACE(testing::Message() << "position " << p << " half width " << hw);
            constexpr int Steps = 4000;
            double sum = 0.0;
            for (int i = 0; i < Steps; ++i) {
                const float x = p - hw + (2.0f * hw) * (static_cast<float>(i) + 0.5f) / Steps;
                sum += GetZoneWeight(zone, x, false, 0.0f, prev, next);
            }
            const double expected = sum * (2.0 * hw) / Steps;
            EXPECT_NEAR(GetZoneWeight(zone, p, true, hw, prev, next), expected, 2e-4 * hw + 1e-6);
        }
    // Far inside the plateau: the box width itself.
    EXPECT_NEAR(GetZoneWeight(zone, 0.45f, true, 0.03f, prev, next), 0.06f, 1e-6f);
}

TEST_F(ZoneSet, WidthEasesEachPosition) {
    Lnt4Zone* prev = Add(0, 20);
    Lnt4Zone* zone = Add(30, 50);
    Lnt4Zone* next = Add(70, 100);
    struct Case {
        int mode;
        float width;
    };
    // a 0.2, lo 0.3, hi 0.5, b 0.7: (hi - lo) + ((lo - a) + (b - hi)) / 2 after easing.
    const Case cases[] = {{0, 0.35f}, {3, 0.35f}, {1, 0.395f}, {2, 0.305f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_NEAR(GetZoneWidth(zone, prev, next, c.mode), c.width, 1e-6f);
    }
}

TEST_F(ZoneSet, ColourComesFromTheCacheAndTheMapScaledByOpacity) {
    Lnt4Zone* zone = Add(0, 100);
    IParamBlock2* block = zone->GetParamBlock(0);
    zone->SetZoneColor(Color(0.2f, 0.4f, 0.6f), 0);
    zone->SetBlendMode(3, 0);
    block->SetValue(zone_blendAmount, 0, 40.0f);
    Refresh(zone);
    RecordingShadeContext sc;
    float amount = -1.0f;
    int mode = -1;
    Color colour;
    AColor mapColour(9, 9, 9, 9);
    GetZoneColor(zone, sc, amount, mode, colour, mapColour);
    EXPECT_NEAR(amount, 0.4f, 1e-6f);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(colour, Color(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(mapColour.a, 0.0f) << "no map contributes nothing";
    EXPECT_EQ(Color(mapColour.r, mapColour.g, mapColour.b), colour);

    zone->SetZoneSubTexmap(0, new host::ConstantColorMap(AColor(0.8f, 0.6f, 0.4f, 1.0f)));
    block->SetValue(zone_mapOpacity, 0, 50.0f);
    Refresh(zone);
    GetZoneColor(zone, sc, amount, mode, colour, mapColour);
    EXPECT_NEAR(mapColour.r, 0.4f, 1e-6f);
    EXPECT_NEAR(mapColour.g, 0.3f, 1e-6f);
    EXPECT_NEAR(mapColour.b, 0.2f, 1e-6f);
    EXPECT_NEAR(mapColour.a, 0.5f, 1e-6f);

    block->SetValue(zone_mapEnable, 0, 0);
    Refresh(zone);
    GetZoneColor(zone, sc, amount, mode, colour, mapColour);
    EXPECT_EQ(mapColour.a, 0.0f) << "map switched off";

    // Disabled: only the amount and the map's alpha are written.
    block->SetValue(zone_enable, 0, 0);
    block->SetValue(zone_mapEnable, 0, 1);
    Refresh(zone);
    mode = -1;
    colour = Color(7, 7, 7);
    mapColour = AColor(1, 1, 1, 1);
    GetZoneColor(zone, sc, amount, mode, colour, mapColour);
    EXPECT_EQ(amount, 0.0f);
    EXPECT_EQ(mapColour.a, 0.0f);
    EXPECT_EQ(mode, -1);
    EXPECT_EQ(colour, Color(7, 7, 7));
}

TEST_F(ZoneSet, BlendZoneColorUsesTheCachedModeAndAmount) {
    Lnt4Zone* zone = Add(0, 100);
    IParamBlock2* block = zone->GetParamBlock(0);
    zone->SetZoneColor(Color(1.0f, 0.0f, 0.5f), 0);
    block->SetValue(zone_blendAmount, 0, 50.0f);
    const Color base(0.0f, 1.0f, 0.5f);
    struct Case {
        const char* name;
        int enable;
        int mode;
        Color expected;
    };
    const Case cases[] = {
        {"normal at half", 1, 0, Color(0.5f, 0.5f, 0.5f)},
        {"disabled", 0, 0, base},
        {"mode beyond the table", 1, 16, base},
        {"negative mode", 1, -1, base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        block->SetValue(zone_enable, 0, c.enable);
        zone->SetBlendMode(c.mode, 0);
        Refresh(zone);
        Color out(9, 9, 9);
        BlendZoneColor(zone, out, base, 0);
        EXPECT_EQ(out, c.expected);
    }
}

TEST_F(ZoneSet, UpdateKeepsTheCacheUntilAChangeAndNarrowsValidity) {
    Lnt4Zone* zone = Add(10, 30);
    zone->SetZoneID(5);
    Interval valid = FOREVER;
    zone->Update(0, valid);
    EXPECT_EQ(zone->CachedID(), 4);
    EXPECT_NEAR(zone->CachedPosMin(), 0.1f, 1e-6f);
    EXPECT_NEAR(zone->CachedPosMax(), 0.3f, 1e-6f);
    EXPECT_EQ(valid, FOREVER);

    // Nothing changed: a second update at another time reads no parameter.
    valid = Interval(0, 100);
    zone->Update(50, valid);
    EXPECT_EQ(valid, Interval(0, 100));

    zone->SetPosMax(60.0f);
    EXPECT_NEAR(zone->CachedPosMax(), 0.3f, 1e-6f) << "shading reads the old frame's cache";
    valid = FOREVER;
    zone->Update(0, valid);
    EXPECT_NEAR(zone->CachedPosMax(), 0.6f, 1e-6f);

    // Values that would index past the light switches or the blend table are cached as -1.
    RecordingShadeContext sc;
    for (int bad : {0, 9}) {
        SCOPED_TRACE(bad);
        zone->SetZoneID(bad);
        zone->SetBlendMode(bad + 15, 0);
        Refresh(zone);
        EXPECT_EQ(zone->CachedID(), -1);
        float amount = 0.0f;
        int mode = 0;
        Color colour;
        AColor mapColour;
        GetZoneColor(zone, sc, amount, mode, colour, mapColour);
        EXPECT_EQ(mode, bad == 0 ? 15 : -1);
    }
    EXPECT_EQ(ZoneBlendModeNameId(-1), 0);
}

// Stroke stacks of constant maps; index 0 is the top.
struct StrokeZone : ZoneSet {
    void SetUp() override { zone = Add(0, 100); }
    void SetStrokes(std::vector<ReferenceTarget*> maps, std::vector<int> flags) {
        Tab<ReferenceTarget*> list;
        list.Append(static_cast<int>(maps.size()), maps.data());
        zone->SetStrokeList(list);
        Tab<int> on;
        on.Append(static_cast<int>(flags.size()), flags.data());
        zone->SetStrokeEnableList(on);
        Refresh(zone);
    }
    AColor Composite(float opacity = 1.0f) {
        RecordingShadeContext sc;
        AColor out(9, 9, 9, 9);
        return CompositeZoneStrokes(zone, out, Color(0.0f, 0.0f, 1.0f), opacity, 0, 1.0f, sc);
    }
    Lnt4Zone* zone = nullptr;
};

void ExpectColor(const AColor& c, const AColor& expected) {
    EXPECT_NEAR(c.r, expected.r, 1e-6f);
    EXPECT_NEAR(c.g, expected.g, 1e-6f);
    EXPECT_NEAR(c.b, expected.b, 1e-6f);
    EXPECT_NEAR(c.a, expected.a, 1e-6f);
}

TEST_F(StrokeZone, CompositeStacksEnabledStrokesBottomFirst) {
    auto red = [] { return new host::ConstantColorMap(AColor(1.0f, 0.0f, 0.0f, 1.0f)); };
    auto green = [] { return new host::ConstantColorMap(AColor(0.0f, 1.0f, 0.0f, 1.0f)); };
    // Premultiplied half-covered red, so un-premultiplied pure red.
    auto halfRed = [] { return new host::ConstantColorMap(AColor(0.5f, 0.0f, 0.0f, 0.5f)); };

    ExpectColor(Composite(), AColor(0, 0, 0, 0));  // no strokes

    SetStrokes({green(), red()}, {1, 1});
    ExpectColor(Composite(), AColor(0, 1, 0, 1));  // the top one covers

    SetStrokes({green(), red()}, {0, 1});
    ExpectColor(Composite(), AColor(1, 0, 0, 1));  // the top one is off

    SetStrokes({green(), red()}, {1});  // short flag table: the bottom one counts as on
    ExpectColor(Composite(), AColor(0, 1, 0, 1));

    SetStrokes({halfRed()}, {1});
    ExpectColor(Composite(), AColor(0.5f, 0, 0, 0.5f));
    ExpectColor(Composite(0.5f), AColor(0.25f, 0, 0, 0.25f));

    // Half red under half green: red shows only where green does not cover.
    SetStrokes({new host::ConstantColorMap(AColor(0.0f, 0.5f, 0.0f, 0.5f)), halfRed()}, {1, 1});
    ExpectColor(Composite(), AColor(0.25f, 0.5f, 0, 0.75f));

    // Off, null and non-map entries are never evaluated.
    Mtl* notAMap = NewDefaultStdMat();
    SetStrokes({red(), nullptr, notAMap}, {0, 1, 1});
    EXPECT_EQ(zone->GetStrokeCount(), 3);
    EXPECT_EQ(zone->GetStroke(2), nullptr);
    EXPECT_EQ(zone->GetStrokeList()[2], notAMap) << "the block keeps it";
    EXPECT_TRUE(zone->EnabledStrokes().empty());
    ExpectColor(Composite(), AColor(0, 0, 0, 0));
}

TEST_F(StrokeZone, TossesTheCacheOfEachEnabledStrokeInOrder) {
    auto* a = new host::ConstantColorMap();
    auto* b = new host::ConstantColorMap();
    auto* c = new host::ConstantColorMap();
    SetStrokes({a, b, c}, {1, 0, 1});
    RecordingShadeContext sc;
    TossStrokeCaches(zone, sc);
    EXPECT_EQ(sc.tossed, (std::vector<Texmap*>{a, c}));
}

TEST_F(StrokeZone, StrokeCountAddsNamedStrokesOnTopAndKeepsTheBottom) {
    zone->SetStrokeCount(3);
    ASSERT_EQ(zone->GetStrokeCount(), 3);
    const wchar_t* names[] = {L"#3", L"#2", L"#1"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(zone->GetStroke(i), nullptr);
        EXPECT_EQ(zone->GetStroke(i)->ClassID(), GetLnt4StrokeDesc()->ClassID());
        EXPECT_EQ(zone->GetStroke(i)->GetName(), names[i]);
    }
    EXPECT_EQ(zone->GetStrokeName(0), L"Stroke3");
    Texmap* bottom = zone->GetStroke(2);
    zone->SetStrokeEnabled(0, 2, 0);

    zone->SetStrokeCount(5);  // grows on top, the old ones move down with their flags
    EXPECT_EQ(zone->GetStroke(4), bottom);
    EXPECT_EQ(zone->GetStroke(0)->GetName(), L"#5");
    EXPECT_EQ(zone->IsStrokeEnabled(4, 0), 0);
    EXPECT_EQ(zone->IsStrokeEnabled(0, 0), 1);

    zone->SetStrokeCount(1);
    ASSERT_EQ(zone->GetStrokeCount(), 1);
    EXPECT_EQ(zone->GetStroke(0), bottom);
    EXPECT_EQ(zone->IsStrokeEnabled(0, 0), 0);

    zone->SetStrokeCount(-1);
    EXPECT_EQ(zone->GetStrokeCount(), 1);
    zone->SetStrokeCount(250);
    EXPECT_EQ(zone->GetStrokeCount(), Lnt4Zone::MaxStrokes);
}

TEST_F(StrokeZone, DeletingStrokesAboveTheRowsMovesTheScrollUp) {
    std::vector<ReferenceTarget*> maps;
    for (int i = 0; i < 12; ++i)
        maps.push_back(new host::ConstantColorMap(AColor(static_cast<float>(i), 0, 0, 1)));
    SetStrokes(maps, {1, 0, 1});
    zone->SetStrokeScroll(20);
    EXPECT_EQ(zone->GetStrokeScroll(), 7) << "clamped to count - 5";
    zone->SetStrokeScroll(6);

    BitArray selection(12);
    selection.Set(1);   // above the rows
    selection.Set(2);   // above the rows
    selection.Set(10);  // inside them
    zone->DeleteStrokes(selection);
    ASSERT_EQ(zone->GetStrokeCount(), 9);
    EXPECT_EQ(zone->GetStrokeScroll(), 4);
    const int kept[] = {0, 3, 4, 5, 6, 7, 8, 9, 11};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(zone->GetStroke(i), maps[static_cast<std::size_t>(kept[i])]) << i;
    EXPECT_EQ(zone->GetStrokeEnableList().Count(), 9) << "flags completed for every stroke";
    EXPECT_EQ(zone->IsStrokeEnabled(0, 0), 1);

    BitArray all(9);
    all.SetAll();
    zone->DeleteStrokes(all);
    EXPECT_EQ(zone->GetStrokeCount(), 0);
    EXPECT_EQ(zone->GetStrokeScroll(), 0);
}

TEST_F(StrokeZone, MirrorFollowsEveryTableEdit) {
    auto* a = new host::ConstantColorMap();
    auto* b = new host::ConstantColorMap();
    auto* c = new host::ConstantColorMap();
    SetStrokes({a, b, c}, {});
    IParamBlock2* block = zone->GetParamBlock(0);
    block->Delete(zone_strokes, 1, 1);  // releases b
    ASSERT_EQ(zone->GetStrokeCount(), 2);
    EXPECT_EQ(zone->GetStroke(1), c);
    auto* d = new host::ConstantColorMap();
    block->SetValue(zone_strokes, 0, static_cast<ReferenceTarget*>(d), 0);  // releases a
    EXPECT_EQ(zone->GetStroke(0), d);
    EXPECT_EQ(zone->GetStroke(-1), nullptr);
    EXPECT_EQ(zone->GetStroke(2), nullptr);

    // Sub-maps: the colour map first, then one per stroke.
    auto* e = new host::ConstantColorMap();
    zone->SetZoneSubTexmap(2, e);  // releases c
    EXPECT_EQ(zone->GetZoneSubTexmap(2), e);
    EXPECT_EQ(zone->GetZoneSubTexmap(0), nullptr);
    EXPECT_EQ(zone->GetZoneSubTexmap(3), nullptr);
    EXPECT_EQ(zone->GetZoneSubTexmapName(0), L"Color Map");
    EXPECT_EQ(zone->GetZoneSubTexmapName(1), L"Stroke2");
    EXPECT_EQ(zone->GetZoneSubTexmapName(3), L"");
    zone->SetZoneSubTexmap(7, d);  // nothing
    EXPECT_EQ(zone->GetStrokeCount(), 2);
}

TEST_F(StrokeZone, CloneHasItsOwnBlockMirrorAndMaps) {
    auto* a = new host::ConstantColorMap(AColor(1, 0, 0, 1));
    SetStrokes({a}, {0});
    zone->SetZoneSubTexmap(0, new host::ConstantColorMap());
    zone->SetZoneColor(Color(0.1f, 0.2f, 0.3f), 0);
    auto* copy = static_cast<Lnt4Zone*>(CloneRefHierarchy(zone));
    zones.push_back(copy);
    ASSERT_NE(copy->GetParamBlock(0), zone->GetParamBlock(0));
    EXPECT_EQ(copy->GetParamBlock(0)->GetOwner(), copy);
    ASSERT_EQ(copy->GetStrokeCount(), 1);
    EXPECT_NE(copy->GetStroke(0), nullptr);
    EXPECT_NE(copy->GetStroke(0), a);
    EXPECT_NE(copy->GetZoneSubTexmap(0), nullptr);
    EXPECT_NE(copy->GetZoneSubTexmap(0), zone->GetZoneSubTexmap(0));
    EXPECT_EQ(copy->IsStrokeEnabled(0, 0), 0);
    Color c;
    copy->GetColor(c, 0);
    EXPECT_EQ(c, Color(0.1f, 0.2f, 0.3f));
}

TEST_F(StrokeZone, ClipboardPastesInstancesOrCopiesAndEmptiesAtSceneChanges) {
    auto* a = new host::ConstantColorMap();
    auto* b = new host::ConstantColorMap();
    SetStrokes({a, b}, {0, 1});
    CopyZoneStrokes(zone);
    EXPECT_EQ(GetZoneStrokeClipboardCount(), 2);

    Lnt4Zone* instance = Add(0, 100);
    PasteZoneStrokes(instance, true);
    EXPECT_EQ(instance->GetStroke(0), a);
    EXPECT_EQ(instance->GetStroke(1), b);
    EXPECT_EQ(instance->IsStrokeEnabled(0, 0), 0);

    Lnt4Zone* copy = Add(0, 100);
    PasteZoneStrokes(copy, false);
    ASSERT_EQ(copy->GetStrokeCount(), 2);
    EXPECT_NE(copy->GetStroke(0), a);
    EXPECT_NE(copy->GetStroke(1), b);
    EXPECT_NE(copy->GetStroke(0), nullptr);
    EXPECT_EQ(copy->IsStrokeEnabled(0, 0), 0);

    // The clipboard keeps the maps alive after the source lets them go.
    SetStrokes({}, {});
    Lnt4Zone* late = Add(0, 100);
    PasteZoneStrokes(late, true);
    EXPECT_EQ(late->GetStroke(0), a);

    for (int code : {NOTIFY_SYSTEM_PRE_RESET, NOTIFY_SYSTEM_PRE_NEW, NOTIFY_FILE_PRE_OPEN}) {
        SCOPED_TRACE(code);
        CopyZoneStrokes(late);
        ASSERT_EQ(GetZoneStrokeClipboardCount(), 2);
        BroadcastNotification(code);
        EXPECT_EQ(GetZoneStrokeClipboardCount(), 0);
    }
}

// The zone's rollout in the material editor, driven through its controls.
struct ZoneRollout : StrokeZone {
    void SetUp() override {
        StrokeZone::SetUp();
        host::AdvanceClock(0);  // the fake clock, so delayed refreshes come when advanced
        ClearZoneStrokeClipboard();
        map = CreateZoneParamDlg(zone, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(map, nullptr);
        dialog = map->GetHWnd();
    }
    void TearDown() override {
        if (map) DestroyMParamMap2(map);
        EXPECT_EQ(host::UnconsumedDialogScripts(), 0u);
        host::ClearDialogScripts();
        StrokeZone::TearDown();
    }
    void Click(int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
    // Lets the rows' delayed refresh run.
    void Settle() {
        host::AdvanceClock(200);
        host::PumpMessages();
    }
    std::wstring Text(int id) {
        wchar_t buffer[64] = {};
        GetDlgItemTextW(dialog, id, buffer, 64);
        return buffer;
    }
    bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }
    // Shown in the rollout (the material editor itself is not on screen).
    bool Visible(int id) {
        return (GetWindowLongPtrW(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
    }
    IParamMap2* map = nullptr;
    HWND dialog = nullptr;
};

TEST_F(ZoneRollout, StrokeButtonsEditTheStackAndTheRowsFollow) {
    EXPECT_EQ(GetZoneDlgProc(zone)->GetZone(), zone);
    EXPECT_FALSE(Enabled(1035)) << "Delete without strokes";
    EXPECT_FALSE(Enabled(1032)) << "Copy without strokes";
    EXPECT_FALSE(Enabled(1077)) << "Paste with an empty clipboard";

    Click(1034);  // Add
    Settle();
    EXPECT_EQ(zone->GetStrokeCount(), 1);
    EXPECT_EQ(Text(1009), L"1");
    EXPECT_EQ(Text(1029), L"1 :");
    EXPECT_TRUE(Visible(1018));
    EXPECT_FALSE(Visible(1020));
    EXPECT_EQ(Text(1031), L"");
    EXPECT_TRUE(Enabled(1035));
    EXPECT_FALSE(Enabled(1016)) << "no scrolling with five rows or fewer";

    host::ScriptModalDialog(9129, {host::ClickControl(IDCANCEL)});
    Click(1033);
    EXPECT_EQ(zone->GetStrokeCount(), 1) << "cancelled";
    host::ScriptModalDialog(9129, {host::SetControlText(1040, L"7"), host::ClickControl(IDOK)});
    Click(1033);  // Set Number
    Settle();
    ASSERT_EQ(zone->GetStrokeCount(), 7);
    EXPECT_EQ(Text(1029), L"7 :");
    EXPECT_TRUE(Enabled(1016));

    SendMessageW(dialog, WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1016)));
    Settle();
    EXPECT_EQ(zone->GetStrokeScroll(), 2);
    EXPECT_EQ(Text(1029), L"5 :");

    // Switching a row's stroke off.
    SendMessageW(GetDlgItem(dialog, 1018), BM_CLICK, 0, 0);
    EXPECT_EQ(zone->IsStrokeEnabled(2, 0), 0);

    host::ScriptModalDialog(9130, {host::ClickControl(1143), host::ClickControl(IDOK)});
    Click(1035);  // Delete, everything selected
    Settle();
    EXPECT_EQ(zone->GetStrokeCount(), 0);
    EXPECT_EQ(Text(1009), L"0");
    EXPECT_FALSE(Visible(1018));
}

TEST_F(ZoneRollout, EditsFromTheRolloutAreSingleUndoSteps) {
    host::ClearUndo();
    ASSERT_TRUE(host::SelectComboItem(GetDlgItem(dialog, 1010), 4));
    EXPECT_EQ(zone->GetBlendMode(0), 4);
    Click(1034);  // Add
    host::ScriptModalDialog(9129, {host::ClickControl(IDCANCEL)});
    Click(1033);  // cancelled: no step
    EXPECT_EQ(host::UndoStepLabels(),
              (std::vector<std::wstring>{L"Param Change", L"Param Change"}));
    host::Undo();
    EXPECT_EQ(zone->GetStrokeCount(), 0);
    host::Undo();
    EXPECT_EQ(zone->GetBlendMode(0), 0);
    host::ClearUndo();
}

TEST_F(ZoneRollout, CopyAndPasteGoThroughTheClipboardAndTheInstanceQuestion) {
    auto* a = new host::ConstantColorMap();
    SetStrokes({a}, {0});
    Settle();
    ASSERT_TRUE(Enabled(1032));
    Click(1032);  // Copy
    EXPECT_TRUE(Enabled(1077));

    Lnt4Zone* other = Add(0, 100);
    ShowZoneInRollout(other, map);
    EXPECT_EQ(GetZoneDlgProc(other)->GetZone(), other);
    EXPECT_EQ(map->GetParamBlock(), other->GetParamBlock(0));
    host::ScriptModalDialog(9112, {host::ClickControl(1046), host::ClickControl(IDOK)});
    Click(1077);  // Paste as copy
    ASSERT_EQ(other->GetStrokeCount(), 1);
    EXPECT_NE(other->GetStroke(0), a);
    EXPECT_EQ(other->IsStrokeEnabled(0, 0), 0);

    BroadcastNotification(NOTIFY_SYSTEM_PRE_NEW);
    GetZoneDlgProc(other)->UpdateCopyPasteButtons();
    EXPECT_FALSE(Enabled(1077));
}

TEST_F(ZoneRollout, PositionSpinnersStopAtTheNeighbours) {
    Lnt4Zone* previous = Add(0, 20);
    Lnt4Zone* next = Add(70, 90);
    zone->SetPosMin(30.0f);
    zone->SetPosMax(60.0f);
    SetZoneSpinnerLimits(zone, map, previous, next);
    // The spinners refuse values beyond the limits.
    ISpinnerControl* minSpin = GetISpinner(GetDlgItem(dialog, 1014));
    minSpin->SetValue(-5.0f, TRUE);
    EXPECT_EQ(minSpin->GetFVal(), 0.0f);
    minSpin->SetValue(80.0f, TRUE);
    EXPECT_EQ(minSpin->GetFVal(), 60.0f);
    ReleaseISpinner(minSpin);
    ISpinnerControl* maxSpin = GetISpinner(GetDlgItem(dialog, 1015));
    maxSpin->SetValue(95.0f, TRUE);
    EXPECT_EQ(maxSpin->GetFVal(), 90.0f);
    ReleaseISpinner(maxSpin);
}

}  // namespace lnt4_zone_test
