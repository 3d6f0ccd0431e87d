#include "frame/uvgen_ini.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/ini_handler.h"
#include "frame/mem_ini_handler.h"
#include "host/ref/reference_target.h"
#include "host/shade/uv_gen.h"

namespace uvgeninitest {

struct GenDeleter {
    void operator()(StdUVGen* g) const { g->DeleteThis(); }
};
using OwnedGen = std::unique_ptr<StdUVGen, GenDeleter>;

OwnedGen NewGen() {
    return OwnedGen(static_cast<StdUVGen*>(GetNewDefaultUVGen()));
}

std::wstring Value(MemIniHandler& ini, const std::wstring& key) {
    const IniEntry* entry = ini.FindKey(L"S", key.c_str());
    return entry && entry->value ? *entry->value : L"<missing>";
}

TEST(UVGenIni, WritesEveryKeyInItsForm) {
    OwnedGen gen = NewGen();
    gen->InitSlotType(MAPSLOT_ENVIRON);
    gen->SetUOffs(0.25f, 0);
    gen->SetVScl(2.0f, 0);
    gen->SetNoiseLev(3, 0);
    gen->SetMapChannel(4);
    gen->SetClipFlag(FALSE);
    gen->SetFlag(UV_NOISE, 1);
    MemIniHandler ini;
    EXPECT_TRUE(SaveUVGenToIni(ini, L"S", gen.get(), L"p_"));

    const wchar_t* order[] = {L"CoordMapping",
                              L"UOffs",
                              L"VOffs",
                              L"UScl",
                              L"VScl",
                              L"Ang",
                              L"UAng",
                              L"VAng",
                              L"WAng",
                              L"Blur",
                              L"BlurOffs",
                              L"NoiseAmt",
                              L"NoiseSize",
                              L"NoiseLev",
                              L"NoisePhs",
                              L"TextureTiling",
                              L"MapChannel",
                              L"SymFlags",
                              L"HideMapBackFlag",
                              L"UVWSource",
                              L"SlotType",
                              L"Axis",
                              L"ClipFlag",
                              L"Noize",
                              L"NoizeAni"};
    ASSERT_EQ(ini.Sections().size(), 1u);
    const auto& entries = ini.Sections()[0].entries;
    ASSERT_EQ(entries.size(), std::size(order));
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].key, std::wstring(L"p_") + order[i]);
    EXPECT_EQ(Value(ini, L"p_CoordMapping"), L"1");
    EXPECT_EQ(Value(ini, L"p_UOffs"), L"0.250000");
    EXPECT_EQ(Value(ini, L"p_VScl"), L"2.000000");
    EXPECT_EQ(Value(ini, L"p_NoiseLev"), L"3");
    EXPECT_EQ(Value(ini, L"p_MapChannel"), L"4");
    EXPECT_EQ(Value(ini, L"p_SlotType"), L"1");
    EXPECT_EQ(Value(ini, L"p_ClipFlag"), L"0");
    EXPECT_EQ(Value(ini, L"p_Noize"), L"1");
    EXPECT_EQ(Value(ini, L"p_NoizeAni"), L"0");
}

TEST(UVGenIni, RoundTrip) {
    OwnedGen source = NewGen();
    source->InitSlotType(MAPSLOT_ENVIRON);
    source->SetCoordMapping(UVMAP_SCREEN_ENV);
    source->SetUOffs(0.5f, 0);
    source->SetWAng(0.75f, 0);
    source->SetNoisePhs(1.5f, 0);
    source->SetAxis(AXIS_WU);
    source->SetHideMapBackFlag(TRUE);
    source->SetFlag(UV_NOISE_ANI, 1);
    MemIniHandler ini;
    SaveUVGenToIni(ini, L"S", source.get());

    OwnedGen target = NewGen();
    EXPECT_TRUE(LoadUVGenFromIni(ini, L"S", target.get()));
    EXPECT_EQ(target->GetSlotType(), MAPSLOT_ENVIRON);
    EXPECT_EQ(target->GetCoordMapping(0), UVMAP_SCREEN_ENV);
    EXPECT_FLOAT_EQ(target->GetUOffs(0), 0.5f);
    EXPECT_FLOAT_EQ(target->GetWAng(0), 0.75f);
    EXPECT_FLOAT_EQ(target->GetNoisePhs(0), 1.5f);
    EXPECT_EQ(target->GetAxis(), AXIS_WU);
    EXPECT_TRUE(target->GetHideMapBackFlag());
    EXPECT_EQ(target->GetFlag(UV_NOISE_ANI), 1);
    EXPECT_EQ(target->GetFlag(UV_NOISE), 0);
}

TEST(UVGenIni, CoordMappingIsReadOnlyForSlotType1) {
    struct Case {
        const wchar_t* slotType;  // null: no key
        int expectedMapping;
    };
    for (const Case& c :
         {Case{L"0", UVMAP_EXPLICIT}, Case{nullptr, UVMAP_EXPLICIT}, Case{L"1", UVMAP_CYL_ENV}}) {
        SCOPED_TRACE(c.slotType ? c.slotType : L"none");
        MemIniHandler ini;
        ini.WriteString(L"S", L"CoordMapping", L"2");
        if (c.slotType) ini.WriteString(L"S", L"SlotType", c.slotType);
        OwnedGen gen = NewGen();
        EXPECT_TRUE(LoadUVGenFromIni(ini, L"S", gen.get()));
        EXPECT_EQ(gen->GetCoordMapping(0), c.expectedMapping);
    }
}

TEST(UVGenIni, MissingKeysAreSkipped) {
    MemIniHandler ini;
    ini.WriteString(L"S", L"VOffs", L"0.125");
    OwnedGen gen = NewGen();
    gen->SetUOffs(0.5f, 0);
    EXPECT_TRUE(LoadUVGenFromIni(ini, L"S", gen.get()));
    EXPECT_FLOAT_EQ(gen->GetUOffs(0), 0.5f);
    EXPECT_FLOAT_EQ(gen->GetVOffs(0), 0.125f);
    EXPECT_TRUE(LoadUVGenFromIni(ini, L"S", nullptr));
}

}  // namespace uvgeninitest
