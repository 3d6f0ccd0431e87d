#include "frame/param_ini.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/ini_handler.h"
#include "frame/mem_ini_handler.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/ref/single_ref_maker.h"
#include "host/scene/scene.h"
#include "tests/frame/settings_fixture.h"

namespace {

enum : ParamID { Width, Angle, Count, Enabled, Tint, Target, Ids, Flags, Label, Offset };

ParamBlockDesc2& TestDesc() {
    static ParamBlockDesc2 desc(
        0, L"test", 0, nullptr, 0, Width, L"width", TYPE_FLOAT, 0, 0, p_default, 1.0f, p_end, Angle,
        L"angle", TYPE_ANGLE, 0, 0, p_default, 30.0f, p_end, Count, L"count", TYPE_INT, 0, 0,
        p_default, 3, p_end, Enabled, L"enabled", TYPE_BOOL, 0, 0, p_default, true, p_end, Tint,
        L"tint", TYPE_RGBA, 0, 0, p_default, Color(1.0f, 0.0f, 0.0f), p_end, Target, L"target",
        TYPE_INODE, P_NO_REF, 0, p_end, Ids, L"ids", TYPE_INT_TAB, 2, P_VARIABLE_SIZE, 0, p_end,
        Flags, L"flags", TYPE_BOOL_TAB, 8, 0, 0, p_end, Label, L"label", TYPE_STRING, 0, 0,
        p_default, L"x", p_end, Offset, L"offset", TYPE_POINT3, 0, 0, p_end, p_end);
    return desc;
}

class ParamIniTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        holder.SetRef(NewBlock());
        other.SetRef(NewBlock());
    }
    void TearDown() override {
        holder.SetRef(nullptr);
        other.SetRef(nullptr);
        host::ResetScene();
        SettingsFixture::TearDown();
    }
    static IParamBlock2* NewBlock() { return CreateParameterBlock2(&TestDesc(), nullptr); }
    IParamBlock2* Block() { return static_cast<IParamBlock2*>(holder.GetRef()); }
    IParamBlock2* Other() { return static_cast<IParamBlock2*>(other.GetRef()); }
    std::wstring Read(const wchar_t* key) {
        wchar_t buffer[IniTextBufferSize] = {};
        return ini.ReadString(L"S", key, buffer, IniTextBufferSize) ? buffer : L"<missing>";
    }

    SingleRefMaker holder;  // keeps the blocks alive
    SingleRefMaker other;
    MemIniHandler ini;
};

TEST_F(ParamIniTest, SaveWritesEachTypeInItsForm) {
    auto* node = host::CreateNode(L"Box001");
    IParamBlock2* b = Block();
    b->SetValue(Width, 0, 2.5f);
    b->SetValue(Count, 0, -7);
    Color tint(0.5f, 0.25f, 1.0f);
    b->SetValue(Tint, 0, tint);
    b->SetValue(Target, 0, static_cast<ReferenceTarget*>(node));
    b->SetCount(Ids, 3);
    b->SetValue(Ids, 0, 11, 2);
    SaveParamBlockToIni(ini, L"S", b, {}, L"p_");

    EXPECT_EQ(Read(L"p_width"), L"2.500000");
    EXPECT_EQ(Read(L"p_angle"), L"30.000000");
    EXPECT_EQ(Read(L"p_count"), L"-7");
    EXPECT_EQ(Read(L"p_enabled"), L"1");
    EXPECT_EQ(Read(L"p_tint"), L"0.500000 0.250000 1.000000");
    EXPECT_EQ(Read(L"p_target"), L"Box001");
    EXPECT_EQ(Read(L"p_ids_tabnum"), L"3");
    EXPECT_EQ(Read(L"p_ids_tab2"), L"11");
    EXPECT_EQ(Read(L"p_flags_tabnum"), L"8");
    EXPECT_EQ(Read(L"p_label"), L"<missing>");
    EXPECT_EQ(Read(L"p_offset"), L"<missing>");
}

TEST_F(ParamIniTest, RoundTripThroughAFile) {
    host::CreateNode(L"Teapot001");
    IParamBlock2* b = Block();
    b->SetValue(Width, 0, 0.125f);
    b->SetValue(Angle, 0, -45.5f);
    b->SetValue(Count, 0, 42);
    b->SetValue(Enabled, 0, 0);
    Color tint(0.0f, 0.75f, 0.5f);
    b->SetValue(Tint, 0, tint);
    b->SetValue(Target, 0, static_cast<ReferenceTarget*>(host::FindNodeByName(L"Teapot001")));
    b->SetCount(Ids, 4);
    for (int i = 0; i < 4; ++i)
        b->SetValue(Ids, 0, 100 + i, i);
    b->SetValue(Flags, 0, 1, 7);
    SaveParamBlockToIni(ini, L"Preset", b);
    ASSERT_TRUE(ini.SaveToFile(L"C:\\p.txt"));

    MemIniHandler loaded;
    ASSERT_TRUE(loaded.LoadFromFile(L"C:\\p.txt"));
    IParamBlock2* o = Other();
    EXPECT_EQ(LoadParamBlockFromIni(loaded, L"Preset", o), TRUE);
    EXPECT_EQ(o->GetFloat(Width), 0.125f);
    EXPECT_EQ(o->GetFloat(Angle), -45.5f);
    EXPECT_EQ(o->GetInt(Count), 42);
    EXPECT_EQ(o->GetInt(Enabled), 0);
    EXPECT_EQ(o->GetColor(Tint), Color(0.0f, 0.75f, 0.5f));
    EXPECT_EQ(o->GetINode(Target), host::FindNodeByName(L"Teapot001"));
    ASSERT_EQ(o->Count(Ids), 4);
    EXPECT_EQ(o->GetInt(Ids, 0, 3), 103);
    EXPECT_EQ(o->GetInt(Flags, 0, 7), 1);
}

TEST_F(ParamIniTest, LoadWithOneMissingKeySetsTheOthersAndAnswersZero) {
    SaveParamBlockToIni(ini, L"S", Block());
    ini.WriteString(L"S", L"width", L"4.000000");
    ini.WriteString(L"S", L"count", L"9");
    ini.GetOrAddKey(ini.GetOrAddSection(L"S"), L"tint").value = L"";  // reads as missing
    Color before(0.1f, 0.2f, 0.3f);
    Other()->SetValue(Tint, 0, before);
    EXPECT_EQ(LoadParamBlockFromIni(ini, L"S", Other()), FALSE);
    EXPECT_EQ(Other()->GetFloat(Width), 4.0f);
    EXPECT_EQ(Other()->GetInt(Count), 9);
    EXPECT_EQ(Other()->GetColor(Tint), Color(0.1f, 0.2f, 0.3f));
}

TEST_F(ParamIniTest, UnparsableValuesLeaveTheParameter) {
    SaveParamBlockToIni(ini, L"S", Block());
    ini.WriteString(L"S", L"width", L"wide");
    ini.WriteString(L"S", L"tint", L"1.0 0.5");
    Other()->SetValue(Width, 0, 3.0f);
    auto withoutNode = [](ParamID id) { return id != Target; };  // no node: no key
    EXPECT_EQ(LoadParamBlockFromIni(ini, L"S", Other(), withoutNode), TRUE);
    EXPECT_EQ(Other()->GetFloat(Width), 3.0f);
    EXPECT_EQ(Other()->GetColor(Tint), Color(1.0f, 0.0f, 0.0f));
}

TEST_F(ParamIniTest, NodeWithoutASceneNodeOfThatNameBecomesNone) {
    auto* node = host::CreateNode(L"Kept");
    Other()->SetValue(Target, 0, static_cast<ReferenceTarget*>(node));
    ini.WriteString(L"S", L"target", L"Gone");
    LoadParamBlockFromIni(ini, L"S", Other(), [](ParamID id) { return id == Target; });
    EXPECT_EQ(Other()->GetINode(Target), nullptr);
}

TEST_F(ParamIniTest, FilterAndPrefixPickTheKeys) {
    auto onlyCount = [](ParamID id) { return id == Count; };
    SaveParamBlockToIni(ini, L"S", Block(), onlyCount, L"x.");
    ASSERT_EQ(ini.Sections().size(), 1u);
    ASSERT_EQ(ini.Sections()[0].entries.size(), 1u);
    EXPECT_EQ(ini.Sections()[0].entries[0].key, L"x.count");
    ini.WriteString(L"S", L"x.count", L"5");
    EXPECT_EQ(LoadParamBlockFromIni(ini, L"S", Other(), onlyCount, L"x."), TRUE);
    EXPECT_EQ(Other()->GetInt(Count), 5);
}

TEST_F(ParamIniTest, EmptyTableIsItsCountAlone) {
    Block()->SetCount(Ids, 0);
    EXPECT_EQ(SaveTabToIni(ini, L"S", L"ids", Block(), Ids), TRUE);
    ASSERT_EQ(ini.Sections()[0].entries.size(), 1u);
    EXPECT_EQ(Read(L"ids_tabnum"), L"0");
    EXPECT_EQ(LoadTabFromIni(ini, L"S", L"ids", Other(), Ids), TRUE);
    EXPECT_EQ(Other()->Count(Ids), 0);
}

TEST_F(ParamIniTest, UnusableTableCountsReadAsMissing) {
    Other()->SetCount(Ids, 2);
    Other()->SetValue(Ids, 0, 5, 1);
    for (const wchar_t* count : {L"-1", L"65537", L"many", L"99999999999"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(count)));
        ini.WriteString(L"S", L"ids_tabnum", count);
        ini.WriteString(L"S", L"ids_tab0", L"1");
        EXPECT_EQ(LoadTabFromIni(ini, L"S", L"ids", Other(), Ids), FALSE);
        EXPECT_EQ(Other()->Count(Ids), 2);
        EXPECT_EQ(Other()->GetInt(Ids, 0, 1), 5);
    }
    ini.WriteString(L"S", L"ids_tabnum", L"65536");
    EXPECT_EQ(LoadTabFromIni(ini, L"S", L"ids", Other(), Ids), FALSE);  // entries missing
    EXPECT_EQ(Other()->Count(Ids), 65536);
    EXPECT_EQ(Other()->GetInt(Ids, 0, 0), 1);
}

TEST_F(ParamIniTest, MissingTableEntryAnswersZeroButTheRestIsRead) {
    ini.WriteString(L"S", L"ids_tabnum", L"3");
    ini.WriteString(L"S", L"ids_tab0", L"7");
    ini.WriteString(L"S", L"ids_tab2", L"9");
    EXPECT_EQ(LoadTabFromIni(ini, L"S", L"ids", Other(), Ids), FALSE);
    ASSERT_EQ(Other()->Count(Ids), 3);
    EXPECT_EQ(Other()->GetInt(Ids, 0, 0), 7);
    EXPECT_EQ(Other()->GetInt(Ids, 0, 2), 9);
}

TEST_F(ParamIniTest, FixedSizeTableKeepsItsSize) {
    for (int i = 0; i < 8; ++i)
        Other()->SetValue(Flags, 0, 1, i);
    ini.WriteString(L"S", L"flags_tabnum", L"2");
    ini.WriteString(L"S", L"flags_tab0", L"0");
    ini.WriteString(L"S", L"flags_tab1", L"0");
    EXPECT_EQ(LoadTabFromIni(ini, L"S", L"flags", Other(), Flags), TRUE);
    ASSERT_EQ(Other()->Count(Flags), 8);
    EXPECT_EQ(Other()->GetInt(Flags, 0, 1), 0);
    EXPECT_EQ(Other()->GetInt(Flags, 0, 2), 1);

    ini.WriteString(L"S", L"flags_tabnum", L"12");
    for (int i = 0; i < 12; ++i) {
        ini.WriteString(L"S", (L"flags_tab" + std::to_wstring(i)).c_str(), L"0");
    }
    EXPECT_EQ(LoadTabFromIni(ini, L"S", L"flags", Other(), Flags), TRUE);
    EXPECT_EQ(Other()->Count(Flags), 8);
    EXPECT_EQ(Other()->GetInt(Flags, 0, 7), 0);
}

TEST_F(ParamIniTest, DefaultsComeFromTheSectionAndReachNewBlocks) {
    IniHandler file(L"C:", L"\\defaults.ini");
    WriteIniFloat(file, L"D", L"width", 6.5f);
    WriteIniInt(file, L"D", L"count", 12);
    WriteIniColor(file, L"D", L"tint", Color(0.0f, 0.0f, 1.0f));
    WriteIniString(file, L"D", L"label", L"ignored");
    WriteIniString(file, L"D", L"enabled", L"no");  // not a number: default kept
    ParamBlockDesc2& desc = TestDesc();
    LoadParamDefaultsFromIniOfBlock(file, L"D", Block());

    EXPECT_EQ(desc.GetParamDef(Width)->def.f, 6.5f);
    EXPECT_EQ(desc.GetParamDef(Width)->ms_def.f, 6.5f);
    EXPECT_EQ(desc.GetParamDef(Width)->cur_def.f, 6.5f);
    EXPECT_EQ(desc.GetParamDef(Count)->cur_def.i, 12);
    EXPECT_EQ(Point3(desc.GetParamDef(Tint)->cur_def.p), Point3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(desc.GetParamDef(Enabled)->cur_def.i, 1);
    EXPECT_STREQ(desc.GetParamDef(Label)->cur_def.s, L"x");
    IParamBlock2* fresh = NewBlock();
    EXPECT_EQ(fresh->GetFloat(Width), 6.5f);
    EXPECT_EQ(fresh->GetInt(Count), 12);
    fresh->DeleteThis();

    // Put the shared descriptor back for the other tests.
    desc.ParamOption(Width, p_default, 1.0f, p_end);
    desc.ParamOption(Count, p_default, 3, p_end);
    desc.ParamOption(Tint, p_default, Color(1.0f, 0.0f, 0.0f), p_end);
}

// Parameters with ranges, as the plug-in declares them: a cycle, a share in percent
// (stored as a fraction), a mode, and a float without a range.
enum : ParamID { Cycle, Share, Mode, Spread };

ParamBlockDesc2& RangedDesc() {
    static ParamBlockDesc2 desc(1, L"ranged", 0, nullptr, 0, Cycle, L"cycle", TYPE_FLOAT, 0, 0,
                                p_default, 100.0f, p_range, 5.0, 1000.0, p_end, Share, L"share",
                                TYPE_PCNT_FRAC, 0, 0, p_default, 0.5f, p_range, 0.0, 100.0, p_end,
                                Mode, L"mode", TYPE_INT, 0, 0, p_default, 0, p_range, 0, 15, p_end,
                                Spread, L"spread", TYPE_FLOAT, 0, 0, p_default, 2.0f, p_end, p_end);
    return desc;
}

// A preset or settings file comes from anyone: its numbers are kept inside their ranges and
// a float that is not finite takes the default, so a cycle of 1e-30 cannot stall drawing.
TEST_F(ParamIniTest, NumbersFromAFileStayInTheirRanges) {
    SingleRefMaker keep;
    keep.SetRef(CreateParameterBlock2(&RangedDesc(), nullptr));
    auto* block = static_cast<IParamBlock2*>(keep.GetRef());
    ini.WriteString(L"R", L"cycle", L"1e-30");
    ini.WriteString(L"R", L"share", L"250");
    ini.WriteString(L"R", L"mode", L"99");
    ini.WriteString(L"R", L"spread", L"nan");
    LoadParamBlockFromIni(ini, L"R", block);
    EXPECT_EQ(block->GetFloat(Cycle), 5.0f);
    EXPECT_EQ(block->GetFloat(Share), 1.0f);
    EXPECT_EQ(block->GetInt(Mode), 15);
    EXPECT_EQ(block->GetFloat(Spread), 2.0f);
}

// A defaults file that does not exist, the usual case, is looked for once per block rather
// than once per key; one that exists is read key by key.
TEST_F(ParamIniTest, AMissingDefaultsFileIsLookedForOncePerBlock) {
    class CountingIni : public IniHandler {
    public:
        using IniHandler::IniHandler;
        BOOL ReadString(const wchar_t* section, const wchar_t* key, wchar_t* buffer,
                        int bufferSize) override {
            ++reads;
            return IniHandler::ReadString(section, key, buffer, bufferSize);
        }
        int reads = 0;
    };
    CountingIni missing(L"C:", L"\\no_defaults.ini");
    LoadParamDefaultsFromIni(missing, L"D", TestDesc());
    EXPECT_EQ(missing.reads, 0);
    EXPECT_EQ(TestDesc().GetParamDef(Width)->cur_def.f, 1.0f);

    CountingIni present(L"C:", L"\\defaults.ini");
    WriteIniFloat(present, L"D", L"width", 6.5f);
    LoadParamDefaultsFromIni(present, L"D", TestDesc());
    EXPECT_EQ(present.reads, 5);  // width, angle, count, enabled, tint
    EXPECT_EQ(TestDesc().GetParamDef(Width)->cur_def.f, 6.5f);

    // Put the shared descriptor back for the other tests.
    TestDesc().ParamOption(Width, p_default, 1.0f, p_end);
}

// The same for a defaults file, whose values every new object starts from.
TEST_F(ParamIniTest, DefaultsFromAFileStayInTheirRanges) {
    ini.WriteString(L"R", L"cycle", L"1e-30");
    ini.WriteString(L"R", L"mode", L"-4");
    ini.WriteString(L"R", L"spread", L"inf");
    ParamBlockDesc2& desc = RangedDesc();
    LoadParamDefaultsFromIni(ini, L"R", desc);
    EXPECT_EQ(desc.GetParamDef(Cycle)->cur_def.f, 5.0f);
    EXPECT_EQ(desc.GetParamDef(Mode)->cur_def.i, 0);
    EXPECT_EQ(desc.GetParamDef(Spread)->cur_def.f, 2.0f);
    desc.ParamOption(Cycle, p_default, 100.0f, p_end);
}

}  // namespace
