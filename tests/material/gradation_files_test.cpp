#include "material/gradation_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/language.h"
#include "frame/mem_ini_handler.h"
#include "frame/message_box.h"
#include "host/os/file_system.h"
#include "host/ref/hold.h"
#include "host/win/message_box.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/material/toon_mtl_fixture.h"

namespace gradation_files_test {

using material_test::ToonMtlFixture;

struct ZoneValues {
    float posMin = 0.0f;
    float posMax = 0.0f;
    int id = 0;
    int enable = 0;
    Color color;
    float mapOpacity = 0.0f;
    int mapEnable = 0;
    int blendMode = 0;
    float blendAmount = 0.0f;
    bool operator==(const ZoneValues&) const = default;
};

std::vector<ZoneValues> Values(Lnt4Mtl* mtl) {
    std::vector<ZoneValues> out;
    for (int i = 0; i < mtl->GetZoneCount(); ++i) {
        Lnt4Zone* z = mtl->GetZone(i);
        ZoneValues v;
        v.posMin = z->GetPosMin();
        v.posMax = z->GetPosMax();
        v.id = z->GetZoneID();
        v.enable = z->GetZoneEnable(0);
        z->GetColor(v.color, 0);
        v.mapOpacity = z->GetMapOpacity(0);
        v.mapEnable = z->GetMapEnable(0);
        v.blendMode = z->GetBlendMode(0);
        v.blendAmount = z->GetBlendAmount(0);
        out.push_back(v);
    }
    return out;
}

class GradationFiles : public ToonMtlFixture {
protected:
    void TearDown() override {
        GetGradationDefaultsIni().Clear();
        ToonMtlFixture::TearDown();
    }
    // Three zones whose every stored parameter differs from its default.
    void MakeDistinctZones(Lnt4Mtl* m) {
        Tab<Lnt4Zone*> zones;
        const float edges[][2] = {{0.0f, 12.5f}, {12.5f, 60.25f}, {60.25f, 100.0f}};
        for (int i = 0; i < 3; ++i) {
            Lnt4Zone* z = NewZone(edges[i][0], edges[i][1]);
            IParamBlock2* b = z->GetParamBlock(0);
            z->SetZoneID(i + 3);
            b->SetValue(zone_enable, 0, i % 2);
            z->SetZoneColor(Color(0.1f * i, 0.25f, 0.5f + 0.125f * i), 0);
            b->SetValue(zone_mapOpacity, 0, 40.0f + i);
            b->SetValue(zone_mapEnable, 0, 0);
            z->SetBlendMode(i + 1, 0);
            b->SetValue(zone_blendAmount, 0, 75.5f);
            z->SetStrokeCount(2);
            zones.Append(1, &z);
        }
        m->SetZones(zones);
    }
};

TEST_F(GradationFiles, SavedAndLoadedBackThroughAFileGivesTheSameZones) {
    MakeDistinctZones(mtl);
    std::filesystem::create_directories(host::MapPath(L"C:\\Gradations"));
    MemIniHandler saved(L"C:\\Gradations", L"\\g.ini");
    SaveGradation(saved, mtl, L"Mine");
    ASSERT_TRUE(saved.SaveToFile(saved.GetPath()));
    ASSERT_NE(saved.FindKey(L"Mine", L"0_posMin"), nullptr);
    // Strokes and their switches stay out, in whatever form a table would take.
    for (const IniSection& section : saved.Sections())
        for (const IniEntry& entry : section.entries)
            EXPECT_EQ(entry.key.find(L"strokes"), std::wstring::npos) << entry.key;
    // Nor are they read from a file that has them.
    saved.WriteString(L"Mine", L"0_strokesEnable_tabnum", L"2");
    saved.WriteString(L"Mine", L"0_strokesEnable_tab0", L"1");
    saved.WriteString(L"Mine", L"0_strokesEnable_tab1", L"1");
    ASSERT_TRUE(saved.SaveToFile(saved.GetPath()));

    MemIniHandler read(L"C:\\Gradations", L"\\g.ini");
    ASSERT_TRUE(read.LoadFromFile(read.GetPath()));
    Lnt4Mtl* other = New();
    ASSERT_TRUE(LoadGradation(read, other, L"Mine", false));
    EXPECT_EQ(Values(other), Values(mtl));
    EXPECT_EQ(other->GetZone(0)->GetStrokeCount(), 0);
    EXPECT_EQ(other->GetZone(0)->GetParamBlock(0)->Count(zone_strokesEnable), 0);
    EXPECT_EQ(other->GetCurrentZoneIndex(), 0);
    EXPECT_TRUE(host::MessageBoxRecords().empty());
}

TEST_F(GradationFiles, HostileSectionsLoadSafely) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::wstring, std::wstring>> keys;
        bool loads;
        int zones;
        bool message;
    };
    const Case cases[] = {
        {"no ZoneNum", {{L"0_posMin", L"10"}}, false, 4, false},
        {"ZoneNum 0", {{L"ZoneNum", L"0"}}, false, 4, false},
        {"negative ZoneNum", {{L"ZoneNum", L"-3"}}, false, 4, false},
        {"ZoneNum not a number", {{L"ZoneNum", L"many"}}, false, 4, false},
        {"ZoneNum beyond any int", {{L"ZoneNum", L"99999999999999999999999"}}, true, 200, true},
        {"ZoneNum above the maximum", {{L"ZoneNum", L"201"}}, true, 200, true},
        {"zone keys missing", {{L"ZoneNum", L"2"}, {L"1_posMin", L"30"}}, true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::ClearMessageBoxes();
        Lnt4Mtl* m = New();
        const std::vector<ZoneValues> before = Values(m);
        MemIniHandler ini;
        for (const auto& [key, value] : c.keys)
            ini.WriteString(L"G", key.c_str(), value.c_str());
        EXPECT_EQ(LoadGradation(ini, m, L"G", false), c.loads);
        EXPECT_EQ(m->GetZoneCount(), c.zones);
        if (!c.loads) {
            EXPECT_EQ(Values(m), before);
        }
        const auto boxes = host::MessageBoxRecords();
        ASSERT_EQ(boxes.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(boxes[0].text, MessageBoxText(GetString(10170)));
            EXPECT_EQ(m->GetZone(199)->GetPosMax(), 100.0f);
        }
    }
}

TEST_F(GradationFiles, MissingKeysLeaveDefaults) {
    MemIniHandler ini;
    ini.WriteString(L"G", L"ZoneNum", L"2");
    ini.WriteString(L"G", L"1_posMin", L"30.000000");
    ASSERT_TRUE(LoadGradation(ini, mtl, L"G", false));
    EXPECT_EQ(mtl->GetZone(0)->GetPosMin(), 0.0f);
    EXPECT_EQ(mtl->GetZone(0)->GetPosMax(), 100.0f);
    EXPECT_EQ(mtl->GetZone(1)->GetPosMin(), 30.0f);
    EXPECT_EQ(mtl->GetZone(1)->GetZoneID(), 1);
}

TEST_F(GradationFiles, LoadWithUndoIsOneParamChangeStep) {
    MakeDistinctZones(mtl);
    MemIniHandler ini;
    SaveGradation(ini, mtl, L"G");
    Lnt4Mtl* other = New();
    const std::vector<ZoneValues> before = Values(other);
    host::ClearUndo();
    ASSERT_TRUE(LoadGradation(ini, other, L"G", true));
    EXPECT_EQ(host::UndoStepLabels(), std::vector<std::wstring>{L"Param Change"});
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Values(other), before);
}

TEST_F(GradationFiles, NewMaterialStartsFromTheDefaultGradation) {
    MakeDistinctZones(mtl);
    SaveGradation(GetGradationDefaultsIni(), mtl, L"Default");
    Lnt4Mtl* fresh = New();
    EXPECT_EQ(Values(fresh), Values(mtl));
    GetGradationDefaultsIni().Clear();
    EXPECT_EQ(New()->GetZoneCount(), 4) << "without a default, the four grey zones";
}

TEST_F(GradationFiles, DefaultsThatWouldShadeAsNothingGiveTheMaterialsOwnZones) {
    const std::vector<ZoneValues> own = Values(New());
    struct Case {
        const char* name;
        std::vector<std::pair<std::wstring, std::wstring>> keys;
    };
    const Case cases[] = {
        {"zones without positions", {{L"ZoneNum", L"3"}}},
        {"a count beyond any int", {{L"ZoneNum", L"99999999999999999999"}}},
        {"positions not numbers",
         {{L"ZoneNum", L"2"}, {L"0_posMax", L"nan"}, {L"1_posMin", L"nan"}}},
        {"positions far out",
         {{L"ZoneNum", L"2"}, {L"0_posMax", L"1e30"}, {L"1_posMin", L"-1e30"}}},
        {"zones out of order", {{L"ZoneNum", L"2"}, {L"0_posMax", L"60"}, {L"1_posMin", L"40"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::ClearMessageBoxes();
        GetGradationDefaultsIni().Clear();
        for (const auto& [key, value] : c.keys)
            GetGradationDefaultsIni().WriteString(L"Default", key.c_str(), value.c_str());
        EXPECT_EQ(Values(New()), own);
        EXPECT_TRUE(host::MessageBoxRecords().empty());
    }
    // A sound file is taken as it stands.
    GetGradationDefaultsIni().Clear();
    for (const auto& [key, value] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"ZoneNum", L"2"}, {L"0_posMax", L"40"}, {L"1_posMin", L"60"}})
        GetGradationDefaultsIni().WriteString(L"Default", key.c_str(), value.c_str());
    Lnt4Mtl* two = New();
    ASSERT_EQ(two->GetZoneCount(), 2);
    EXPECT_EQ(two->GetZone(1)->GetPosMin(), 60.0f);
    GetGradationDefaultsIni().Clear();
}

}  // namespace gradation_files_test
