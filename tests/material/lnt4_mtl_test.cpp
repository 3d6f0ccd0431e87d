#include "material/lnt4_mtl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frame/folders.h"
#include "frame/mem_ini_handler.h"
#include "frame/message_box.h"
#include "frame/module_seams.h"
#include "host/base/bit_array.h"
#include "host/base/debug_output.h"
#include "host/core/interface.h"
#include "host/os/file_system.h"
#include "host/pb2/iparam_block2.h"
#include "host/ref/cust_attrib.h"
#include "host/ref/hold.h"
#include "host/ref/post_load_callback.h"
#include "host/ref/remap_dir.h"
#include "host/ref/single_ref_maker.h"
#include "host/scenefile/chunk_io.h"
#include "host/shade/checker_map.h"
#include "host/shade/default_shade_context.h"
#include "host/shade/std_mtl.h"
#include "host/testkit/host_fixture.h"
#include "host/win/message_box.h"
#include "line/lnt4_mtl_line.h"
#include "material/lnt4_mtl_ex.h"
#include "material/lnt4_zone.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/material/toon_mtl_fixture.h"

namespace lnt4_mtl_test {
namespace {

struct Span {
    float min;
    float max;
};

class ToonMtlTest : public material_test::ToonMtlFixture {
protected:
    std::vector<Span> Spans(Lnt4Mtl* m) {
        std::vector<Span> spans;
        for (int i = 0; i < m->GetZoneCount(); ++i)
            spans.push_back({m->GetZone(i)->GetPosMin(), m->GetZone(i)->GetPosMax()});
        return spans;
    }
    static float Grey(Lnt4Zone* zone) {
        Color c(-1.0f, -1.0f, -1.0f);
        zone->GetColor(c, 0);
        EXPECT_FLOAT_EQ(c.r, c.g);
        EXPECT_FLOAT_EQ(c.r, c.b);
        return c.r;
    }
    static void ExpectSpans(const std::vector<Span>& actual, const std::vector<Span>& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(actual[i].min, expected[i].min);
            EXPECT_FLOAT_EQ(actual[i].max, expected[i].max);
        }
    }
    static void ExpectTooManyZonesShownOnce() {
        const auto boxes = host::MessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, MessageBoxText(L"Maximum number of zones exceeded." +
                                                std::wstring(8, L'\u3000')));
        EXPECT_EQ(boxes[0].flags, 0x30u);
    }
};

TEST_F(ToonMtlTest, NewMaterialHasFourGreyZonesSubMaterialsAndEffectsChannelOne) {
    ExpectSpans(Spans(mtl), {{0, 25}, {25, 50}, {50, 75}, {75, 100}});
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mtl->GetZone(i)->GetZoneID(), i + 1);
        EXPECT_FLOAT_EQ(Grey(mtl->GetZone(i)), i * 0.25f);
    }
    EXPECT_EQ(mtl->GetCurrentZoneIndex(), 0);
    EXPECT_EQ(mtl->GetGBufID(), 1u);

    EXPECT_EQ(mtl->NumRefs(), 12);
    EXPECT_EQ(mtl->GetReference(3), nullptr);
    EXPECT_EQ(mtl->GetParamBlockByID(1), mtl->GetParamBlock(1));
    EXPECT_TRUE(IsOfClass(mtl->GetSubMtl(1), GetLnt4MtlExDesc()));
    EXPECT_TRUE(IsOfClass(mtl->GetSubMtl(2), GetLnt4MtlLineDesc()));
    EXPECT_EQ(mtl->GetSubMtl(3), nullptr);
    EXPECT_EQ(mtl->GetSubMtlSlotName(2), L"Line Related Functions");
    EXPECT_EQ(mtl->SubAnimName(4), L"Basic Material");
    // The block's material parameters name the objects in the slots.
    EXPECT_EQ(Basic()->GetMtl(mtl_basicMaterial), mtl->GetSubMtl(0));
    EXPECT_EQ(Basic()->GetMtl(mtl_advancedMaterial), mtl->GetSubMtl(1));
    ASSERT_NE(mtl->GetCustAttribContainer(), nullptr);
    EXPECT_EQ(mtl->GetCustAttribContainer()->GetNumCustAttribs(), 1);

    // A material made for loading leaves all of it to the file.
    Lnt4Mtl* loading = New(TRUE);
    EXPECT_EQ(loading->GetZoneCount(), 0);
    EXPECT_EQ(loading->GetSubMtl(0), nullptr);
    EXPECT_EQ(loading->GetCustAttribContainer(), nullptr);
}

TEST_F(ToonMtlTest, NewMaterialShadesThroughItsStandardBasicMaterialWithoutAMessage) {
    auto* basic = dynamic_cast<StdMat*>(mtl->GetSubMtl(0));
    ASSERT_NE(basic, nullptr);
    Interval valid = FOREVER;
    mtl->Update(0, valid);
    // The toon colours over the Basic Material are the shading tests' business; here the
    // surface comes out opaque and nothing complains.
    host::DefaultShadeContext toonSc;
    toonSc.ambientLight = Color(1.0f, 1.0f, 1.0f);
    mtl->Shade(toonSc);
    EXPECT_EQ(toonSc.out.t, Color(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(host::MessageBoxRecords().empty());
}

TEST_F(ToonMtlTest, ResetBringsBackTheDefaultsAfterEdits) {
    Mtl* oldBasic = mtl->GetSubMtl(0);
    mtl->AddZoneAt(60.0f);
    Basic()->SetValue(mtl_hiGloss, 0, 77);
    mtl->SetGBufID(5);
    mtl->Reset();
    ExpectSpans(Spans(mtl), {{0, 25}, {25, 50}, {50, 75}, {75, 100}});
    EXPECT_EQ(mtl->GetCurrentZoneIndex(), 0);
    EXPECT_EQ(Basic()->GetInt(mtl_hiGloss), 10);
    EXPECT_EQ(mtl->GetGBufID(), 1u);
    EXPECT_NE(mtl->GetSubMtl(0), oldBasic);
    EXPECT_EQ(Basic()->GetMtl(mtl_basicMaterial), mtl->GetSubMtl(0));
}

TEST_F(ToonMtlTest, AddZoneAtSplitsAZoneOrFillsTheEnds) {
    struct Case {
        float position;
        int index;
        std::vector<Span> spans;
        int id;
        float grey;
    };
    const Case cases[] = {
        // Left half of [50, 75]: the new zone takes the left part, the mean of its neighbours.
        {60, 2, {{0, 25}, {25, 50}, {50, 60}, {60, 75}, {75, 100}}, 3, 0.375f},
        // Right half: the right part, inserted after the split zone.
        {70, 3, {{0, 25}, {25, 50}, {50, 70}, {70, 75}, {75, 100}}, 3, 0.625f},
        // At the very ends: half the first zone's grey, halfway from the last to white.
        {0, 0, {{0, 0}, {0, 25}, {25, 50}, {50, 75}, {75, 100}}, 1, 0.0f},
        {100, 4, {{0, 25}, {25, 50}, {50, 75}, {75, 100}, {100, 100}}, 4, 0.875f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        mtl->Reset();
        EXPECT_EQ(mtl->AddZoneAt(c.position), c.index);
        ExpectSpans(Spans(mtl), c.spans);
        Lnt4Zone* added = mtl->GetZone(c.index);
        EXPECT_EQ(added->GetZoneID(), c.id);
        EXPECT_FLOAT_EQ(Grey(added), c.grey);
        EXPECT_EQ(mtl->GetCurrentZoneIndex(), c.index);
    }
}

TEST_F(ToonMtlTest, AddZoneAtFillsTheNearerPartOfAGap) {
    struct Case {
        float position;
        Span added;
    };
    const Case cases[] = {{30, {20, 30}}, {50, {50, 60}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        Tab<Lnt4Zone*> two;
        for (Lnt4Zone* zone : {NewZone(0, 20), NewZone(60, 100)})
            two.Append(1, &zone);
        mtl->SetZones(two);
        mtl->GetZone(1)->SetZoneID(6);
        mtl->GetZone(1)->SetZoneColor(Color(1.0f, 1.0f, 1.0f), 0);
        mtl->GetZone(0)->SetZoneColor(Color(0.0f, 0.0f, 0.0f), 0);
        EXPECT_EQ(mtl->AddZoneAt(c.position), 1);
        ExpectSpans(Spans(mtl), {{0, 20}, c.added, {60, 100}});
        EXPECT_FLOAT_EQ(Grey(mtl->GetZone(1)), 0.5f);
        // It shares the light-colour switch of the zone it borders on the right.
        EXPECT_EQ(mtl->GetZone(1)->GetZoneID(), 6);
    }
}

TEST_F(ToonMtlTest, AddZoneAtRefusesPositionsOutsideTheRangeAndAFullTable) {
    for (float position : {-0.1f, 100.1f}) {
        SCOPED_TRACE(position);
        EXPECT_EQ(mtl->AddZoneAt(position), -1);
        EXPECT_EQ(mtl->GetZoneCount(), 4);
    }
    EXPECT_TRUE(host::MessageBoxRecords().empty());

    Tab<Lnt4Zone*> full;
    for (int i = 0; i < Lnt4Mtl::MaxZones; ++i) {
        Lnt4Zone* zone = NewZone(i * 0.5f, (i + 1) * 0.5f);
        full.Append(1, &zone);
    }
    mtl->SetZones(full);
    EXPECT_EQ(mtl->AddZoneAt(50.0f), -1);
    EXPECT_EQ(mtl->GetZoneCount(), Lnt4Mtl::MaxZones);
    ExpectTooManyZonesShownOnce();
}

TEST_F(ToonMtlTest, AddZoneAtBesideAnEntryThatIsNoZoneTakesTheOtherNeighboursColour) {
    // Zone 1 [25, 50] is split in its right half, so the new zone lands before entry 2,
    // which is a material: only the zone on its left gives the colour.
    Basic()->SetValue(mtl_zones, 0, NewDefaultStdMat(), 2);
    ASSERT_EQ(mtl->GetZone(2), nullptr);
    mtl->GetZone(1)->SetZoneColor(Color(0.5f, 0.5f, 0.5f), 0);
    ASSERT_EQ(mtl->AddZoneAt(40.0f), 2);
    EXPECT_FLOAT_EQ(Grey(mtl->GetZone(2)), 0.75f);
    EXPECT_EQ(mtl->GetZone(3), nullptr);
}

TEST_F(ToonMtlTest, AddZoneAtOnAnEmptyTableCoversTheWholeRange) {
    mtl->SetZones({});
    EXPECT_EQ(mtl->SelectZone(0), 0);
    EXPECT_EQ(mtl->AddZoneAt(40.0f), 0);
    ExpectSpans(Spans(mtl), {{0, 100}});
    EXPECT_EQ(mtl->GetZone(0)->GetZoneID(), 1);
}

TEST_F(ToonMtlTest, SetZonesKeepsTwoHundredAndStretchesTheLastToTheEnd) {
    Tab<Lnt4Zone*> zones;
    for (int i = 0; i < 250; ++i) {
        Lnt4Zone* zone = NewZone(i * 0.4f, (i + 1) * 0.4f);
        zones.Append(1, &zone);
    }
    mtl->SetZones(zones);
    ASSERT_EQ(mtl->GetZoneCount(), 200);
    EXPECT_EQ(mtl->GetZone(0), zones[0]);
    EXPECT_EQ(mtl->GetZone(199), zones[199]);
    EXPECT_FLOAT_EQ(mtl->GetZone(199)->GetPosMax(), 100.0f);
    ExpectTooManyZonesShownOnce();
}

// A script or a description grows the table itself: the material keeps 200 as SetZones
// does, so no walk over its zones grows without bound.
TEST_F(ToonMtlTest, ATableGrownPastTwoHundredKeepsTwoHundred) {
    std::vector<PB2Value> values(250);
    std::vector<Lnt4Zone*> made;
    for (int i = 0; i < 250; ++i) {
        made.push_back(NewZone(i * 0.4f, (i + 1) * 0.4f));
        values[static_cast<std::size_t>(i)].r = made.back();
    }
    IParamBlock2* basic = mtl->GetParamBlockByID(0);
    ASSERT_EQ(basic->SetCount(mtl_zones, 0), 0);
    basic->AppendValues(mtl_zones, 250, values);
    EXPECT_EQ(basic->Count(mtl_zones), Lnt4Mtl::MaxZones);
    ASSERT_EQ(mtl->GetZoneCount(), Lnt4Mtl::MaxZones);
    EXPECT_EQ(mtl->GetZone(199), made[199]);
    EXPECT_FLOAT_EQ(mtl->GetZone(199)->GetPosMax(), 100.0f);
    ExpectTooManyZonesShownOnce();
}

TEST_F(ToonMtlTest, ZoneChangedKeepsNeighboursInOrder) {
    Lnt4Zone* zone = mtl->GetZone(2);  // [50, 75]
    zone->SetPosMin(10.0f);            // below its left neighbour's min
    zone->SetPosMax(90.0f);            // inside its right neighbour
    mtl->ZoneChanged(zone);
    ExpectSpans(Spans(mtl), {{0, 25}, {25, 25}, {25, 90}, {90, 100}});

    zone->SetPosMax(120.0f);  // beyond the right neighbour's max
    mtl->ZoneChanged(zone);
    ExpectSpans(Spans(mtl), {{0, 25}, {25, 25}, {25, 100}, {100, 100}});

    // A zone of another material is left alone.
    Lnt4Zone* stranger = NewZone(-5.0f, 200.0f);
    Hold(stranger);
    mtl->ZoneChanged(stranger);
    mtl->ZoneChanged(nullptr);
    EXPECT_FLOAT_EQ(stranger->GetPosMin(), -5.0f);
    ExpectSpans(Spans(mtl), {{0, 25}, {25, 25}, {25, 100}, {100, 100}});
}

TEST_F(ToonMtlTest, SelectZoneClampsAndZoneNamesCountFromOne) {
    struct Case {
        int asked;
        int selected;
    };
    for (const Case& c : {Case{-5, 0}, Case{2, 2}, Case{99, 3}}) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(mtl->SelectZone(c.asked), 1);
        EXPECT_EQ(mtl->GetCurrentZoneIndex(), c.selected);
    }
    EXPECT_EQ(mtl->GetZoneName(0), L"Zone 1");
    EXPECT_EQ(mtl->GetZoneName(3), L"Zone 4");
    EXPECT_EQ(mtl->GetZoneName(4), L"");
    EXPECT_EQ(mtl->GetZoneName(-1), L"");
    EXPECT_EQ(mtl->GetZone(4), nullptr);
}

// The mirror follows the table through the block's own edits and through undo.
TEST_F(ToonMtlTest, ZoneMirrorFollowsTableEditsAndUndo) {
    Lnt4Zone* z0 = mtl->GetZone(0);
    Lnt4Zone* z3 = mtl->GetZone(3);
    theHold.Begin();
    Basic()->Delete(mtl_zones, 1, 2);
    theHold.Accept(L"delete");
    ASSERT_EQ(mtl->GetZoneCount(), 2);
    EXPECT_EQ(mtl->GetZone(0), z0);
    EXPECT_EQ(mtl->GetZone(1), z3);

    ASSERT_TRUE(host::Undo());
    ASSERT_EQ(mtl->GetZoneCount(), 4);
    EXPECT_EQ(mtl->GetZone(3), z3);

    // An entry that is no zone stays in the block but not in the mirror.
    StdMat* foreign = NewDefaultStdMat();
    Basic()->SetValue(mtl_zones, 0, foreign, 1);
    EXPECT_EQ(Basic()->GetReferenceTarget(mtl_zones, 0, 1), foreign);
    EXPECT_EQ(mtl->GetZone(1), nullptr);
    EXPECT_EQ(mtl->GetZoneCount(), 4);
    EXPECT_EQ(mtl->SelectZone(1), 0);
    EXPECT_EQ(mtl->GetCurrentZoneIndex(), 0);
}

// Undoing an edit that added zones (a paste) must not leave the current zone past the end.
TEST_F(ToonMtlTest, UndoThatShrinksTheTableKeepsTheCurrentZoneInside) {
    Tab<Lnt4Zone*> six;
    for (int i = 0; i < 6; ++i) {
        Lnt4Zone* zone = NewZone(i * 10.0f, (i + 1) * 10.0f);
        six.Append(1, &zone);
    }
    theHold.Begin();
    mtl->SetZones(six);
    theHold.Accept(L"paste");
    ASSERT_EQ(mtl->SelectZone(5), 1);
    ASSERT_TRUE(host::Undo());
    ASSERT_EQ(mtl->GetZoneCount(), 4);
    EXPECT_EQ(mtl->GetCurrentZoneIndex(), 3);
    EXPECT_NE(mtl->GetZone(mtl->GetCurrentZoneIndex()), nullptr);
}

TEST_F(ToonMtlTest, PostLoadStepRebuildsTheMirrorFromTheLoadedTable) {
    mtl->GetTabParamMirror(mtl_zones)->ZeroCount();  // as after loading the raw table
    EXPECT_EQ(mtl->GetTabParamMirror(mtl_hiMap), nullptr);
    host::ChunkLoad empty({});
    ASSERT_EQ(mtl->Load(&empty), IO_OK);
    host::RunPostLoadCallbacks(&empty);
    ASSERT_EQ(mtl->GetZoneCount(), 4);
    EXPECT_EQ(mtl->GetZone(2), Basic()->GetReferenceTarget(mtl_zones, 0, 2));
}

TEST_F(ToonMtlTest, CloneCopiesZonesAndSubObjects) {
    mtl->SetName(L"Toon");
    mtl->SelectZone(2);
    mtl->GetZone(2)->SetZoneColor(Color(0.1f, 0.2f, 0.3f), 0);
    RemapDir remap;
    auto* clone = static_cast<Lnt4Mtl*>(mtl->Clone(remap));
    Hold(clone);

    EXPECT_EQ(clone->GetName(), L"Toon");
    EXPECT_EQ(clone->GetCurrentZoneIndex(), 2);
    ExpectSpans(Spans(clone), Spans(mtl));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(clone->GetZone(i), nullptr);
        EXPECT_NE(clone->GetZone(i), mtl->GetZone(i));
        EXPECT_EQ(clone->GetParamBlock(0)->GetReferenceTarget(mtl_zones, 0, i), clone->GetZone(i));
    }
    Color c;
    clone->GetZone(2)->GetColor(c, 0);
    EXPECT_EQ(c, Color(0.1f, 0.2f, 0.3f));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(clone->GetSubMtl(i), nullptr);
        EXPECT_NE(clone->GetSubMtl(i), mtl->GetSubMtl(i));
    }
}

// An empty entry and one that is no zone stay in the table through a clone; the update
// leaves them out of the gradation and says so once on the debug output.
TEST_F(ToonMtlTest, EntriesThatHoldNoZoneStayAndAreSaidOnce) {
    Basic()->SetValue(mtl_zones, 0, static_cast<ReferenceTarget*>(nullptr), 1);
    Basic()->SetValue(mtl_zones, 0, NewDefaultStdMat(), 3);
    EXPECT_EQ(Basic()->Count(mtl_zones), 4);
    RemapDir remap;
    auto* clone = static_cast<Lnt4Mtl*>(mtl->Clone(remap));
    Hold(clone);
    ASSERT_EQ(clone->GetZoneCount(), 4);
    EXPECT_NE(clone->GetZone(0), nullptr);
    EXPECT_EQ(clone->GetZone(1), nullptr);
    EXPECT_NE(clone->GetZone(2), nullptr);

    host::ResetDebugOutput();
    host::CaptureDebugOutput(true);
    for (TimeValue t : {0, 160, 320}) {
        Interval valid = FOREVER;
        mtl->Update(t, valid);
        mtl->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }
    const std::vector<std::string> said = host::DebugOutputRecords();
    host::ResetDebugOutput();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("entry 1 of its zones holds no zone"), std::string::npos) << said[0];
}

TEST_F(ToonMtlTest, AForeignMaterialInASubMaterialSlotKeepsTheReplacedOneAlive) {
    struct Case {
        int sub;
        ReferenceTarget* (Lnt4Mtl::*held)() const;
    };
    for (const Case& c :
         {Case{1, &Lnt4Mtl::GetHeldAdvancedMtl}, Case{2, &Lnt4Mtl::GetHeldLineMtl}}) {
        SCOPED_TRACE(c.sub);
        Mtl* own = mtl->GetSubMtl(c.sub);
        mtl->SetSubMtl(c.sub, NewDefaultStdMat());
        EXPECT_EQ((mtl->*c.held)(), own);
        // Its own kind again: nothing is held any more.
        mtl->SetSubMtl(c.sub, own);
        EXPECT_EQ(mtl->GetSubMtl(c.sub), own);
        EXPECT_EQ((mtl->*c.held)(), nullptr);
    }
}

TEST_F(ToonMtlTest, SubMapsListOwnMapsThenEveryZonesMapsThenTheAdvancedOne) {
    // Five own maps, one colour map per zone (no strokes yet), the advanced settings' map.
    EXPECT_EQ(mtl->NumSubTexmaps(), 5 + 4 + 1);
    EXPECT_EQ(mtl->GetSubTexmapSlotName(3), L"Bump");
    EXPECT_EQ(mtl->GetSubTexmapSlotName(5), L"1-Color Map");
    EXPECT_EQ(mtl->GetSubTexmapSlotName(8), L"4-Color Map");
    EXPECT_EQ(mtl->MapSlotType(4), MAPSLOT_ENVIRON);
    EXPECT_EQ(mtl->MapSlotType(0), MAPSLOT_TEXTURE);

    // A null entry has no maps.
    Basic()->SetValue(mtl_zones, 0, static_cast<ReferenceTarget*>(nullptr), 1);
    EXPECT_EQ(mtl->NumSubTexmaps(), 5 + 3 + 1);
    EXPECT_EQ(mtl->GetSubTexmapSlotName(6), L"3-Color Map");
}

TEST_F(ToonMtlTest, SettingTheBumpOrReflectionMapSwitchesItOnAndOff) {
    struct Case {
        int sub;
        ParamID map;
        ParamID enable;
    };
    for (const Case& c :
         {Case{3, mtl_bumpMap, mtl_bumpEnable}, Case{4, mtl_reflecMap, mtl_reflecEnable}}) {
        SCOPED_TRACE(c.sub);
        host::CheckerMap* map = host::NewCheckerMap();
        mtl->SetSubTexmap(c.sub, map);
        EXPECT_EQ(mtl->GetSubTexmap(c.sub), map);
        EXPECT_EQ(Basic()->GetTexmap(c.map), map);
        EXPECT_EQ(Basic()->GetInt(c.enable), 1);
        mtl->SetSubTexmap(c.sub, nullptr);
        EXPECT_EQ(Basic()->GetInt(c.enable), 0);
    }
    host::CheckerMap* hi = host::NewCheckerMap();
    mtl->SetSubTexmap(0, hi);
    EXPECT_EQ(mtl->GetReference(Lnt4Mtl::REF_HI_MAP), hi);
    EXPECT_EQ(Basic()->GetInt(mtl_bumpEnable), 0);
}

TEST_F(ToonMtlTest, RequirementsFollowStrokeOnlyAndTheBumpMapAtTheLastUpdate) {
    auto requirements = [&] {
        Interval valid = FOREVER;
        mtl->Update(0, valid);
        return mtl->Requirements(0);
    };
    const ULONG plain = requirements();
    Basic()->SetValue(mtl_strokeOnly, 0, 1);
    EXPECT_EQ(requirements() & MTLREQ_TRANSP, static_cast<ULONG>(MTLREQ_TRANSP));
    Basic()->SetValue(mtl_strokeRemoveHiddenSurfce, 0, 1);
    EXPECT_EQ(requirements() & MTLREQ_TRANSP, 0u);
    Basic()->SetValue(mtl_strokeOnly, 0, 0);
    EXPECT_EQ(requirements(), plain);

    mtl->SetSubTexmap(3, host::NewCheckerMap());  // switches bump on
    const ULONG bumpReq = mtl->GetSubTexmap(3)->Requirements(0);
    ASSERT_NE(bumpReq & (MTLREQ_UV | MTLREQ_UV2), 0u);
    const ULONG withBump = requirements();
    EXPECT_EQ((withBump & MTLREQ_BUMPUV) != 0, (bumpReq & MTLREQ_UV) != 0);
    EXPECT_EQ((withBump & MTLREQ_BUMPUV2) != 0, (bumpReq & MTLREQ_UV2) != 0);
}

TEST_F(ToonMtlTest, TheHighlightMapChannelIsRequiredWhenSwitchedOn) {
    BitArray maps(100);
    BitArray bumps(100);
    mtl->LocalMappingsRequired(0, maps, bumps);
    EXPECT_TRUE(maps.IsEmpty());
    Basic()->SetValue(mtl_hiMapChannelEnable, 0, 1);
    Basic()->SetValue(mtl_hiMapChannel, 0, 7);
    mtl->LocalMappingsRequired(0, maps, bumps);
    EXPECT_EQ(maps.NumberSet(), 1);
    EXPECT_EQ(maps[7], 1);
    EXPECT_TRUE(bumps.IsEmpty());
}

TEST_F(ToonMtlTest, ObjectMotionIsNeededOnlyForStrokeAnimationInMotionOnly) {
    struct Case {
        int enable;
        int motionOnly;
        bool needed;
    };
    for (const Case& c :
         {Case{0, 0, false}, Case{1, 0, false}, Case{0, 1, false}, Case{1, 1, true}}) {
        SCOPED_TRACE(c.enable * 2 + c.motionOnly);
        Basic()->SetValue(mtl_strokeAnimationEnable, 0, c.enable);
        Basic()->SetValue(mtl_strokeAnimationMotionOnly, 0, c.motionOnly);
        EXPECT_EQ(mtl->NeedsObjectMotion(0), c.needed);
    }
    EXPECT_FALSE(mtl->NeedsFrameRenderInfo(0));
}

TEST_F(ToonMtlTest, AnyChangeInvalidatesTheCachedFrame) {
    Interval valid = FOREVER;
    mtl->Update(0, valid);
    EXPECT_FLOAT_EQ(mtl->Cache().shade, 0.0f);
    Basic()->SetValue(mtl_shade, 0, 50.0f);
    // Validity updates the cache it answers for.
    EXPECT_TRUE(mtl->Validity(0).InInterval(0));
    EXPECT_FLOAT_EQ(mtl->Cache().shade, 0.5f);
}

// The bump map's channels are asked as bump channels, every other map's as map channels.
TEST_F(ToonMtlTest, MappingsRequiredGivesTheBumpMapTheBumpChannels) {
    struct Case {
        int sub;
        bool asBump;
    };
    for (const Case& c : {Case{0, false}, Case{3, true}, Case{4, false}}) {
        SCOPED_TRACE(c.sub);
        Lnt4Mtl* fresh = New();
        fresh->SetSubTexmap(c.sub, host::NewCheckerMap());
        BitArray maps(100);
        BitArray bumps(100);
        fresh->MappingsRequired(0, maps, bumps);
        EXPECT_EQ(maps.IsEmpty(), c.asBump);
        EXPECT_EQ(bumps.IsEmpty(), !c.asBump);
    }
}

// The accessor leaves alone owners without a mirror for the parameter, and reports a set
// beyond the mirror, which only a table resized behind its back can cause.
TEST_F(ToonMtlTest, TableAccessorIgnoresOtherOwnersAndReportsAnIndexBeyondTheMirror) {
    TabParamAccessor<ReferenceTarget*> accessor;
    PB2Value v;
    v.r = mtl->GetZone(1);
    accessor.Set(v, mtl->GetSubMtl(0), mtl_zones, 0, 0);  // not a table user
    accessor.Set(v, mtl, mtl_hiMap, 0, 0);                // no mirror for that parameter
    EXPECT_EQ(mtl->GetZone(0), Basic()->GetReferenceTarget(mtl_zones, 0, 0));
    accessor.Set(v, mtl, mtl_zones, 0, 0);
    EXPECT_EQ(mtl->GetZone(0), mtl->GetZone(1));
    EXPECT_THROW(accessor.Set(v, mtl, mtl_zones, 4, 0), MaxSDKTabOutOfRange);
}

TEST_F(ToonMtlTest, HighlightDesignPresetsAreReadFromThePresetsFolder) {
    const std::filesystem::path file =
        host::MapPath(std::wstring(GetPresetsDir()) + L"\\lintra4_preset_hidesign.txt");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "[star]\r\npolyNodeNum = 5\r\n";
    LoadHighlightDesignPresets();
    const IniEntry* entry = GetHighlightDesignPresetList().FindKey(L"star", L"polyNodeNum");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->value, L"5");

    std::filesystem::remove(file);
    LoadHighlightDesignPresets();
    EXPECT_TRUE(GetHighlightDesignPresetList().Sections().empty());
}

}  // namespace
}  // namespace lnt4_mtl_test
