#include "host/pb2/param_block_desc2.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

enum : ParamID {
    pDescInt = 0,
    pDescFloat = 1,
    pDescColor = 2,
    pDescName = 3,
    pDescFlag = 4,
    pDescNodes = 5
};

TEST(ParamBlockDesc2, KeepsTheBlockDeclaration) {
    ParamBlockDesc2 desc(
        {.id = 3,
         .internalName = L"main",
         .localNameId = 77,
         .flags = P_AUTO_CONSTRUCT | P_AUTO_UI,
         .refNo = 1,
         .dialogId = 9147,
         .titleId = 13001},
        {{.id = pDescName, .internalName = L"name", .type = TYPE_STRING},
         {.id = pDescNodes,
          .internalName = L"objects",
          .type = TYPE_INODE_TAB,
          .flags = P_VARIABLE_SIZE,
          .labelId = 1211},
         {.id = pDescInt,
          .internalName = L"ID",
          .type = TYPE_INT,
          .defaultValue = 1,
          .range = {1, 8},
          .ui = {.control = ParamControl::IntSpinner, .ids = {1059, 1060}, .scale = 1.0f},
          .labelId = 1216}});
    EXPECT_EQ(desc.ID(), 3);
    EXPECT_STREQ(desc.InternalName(), L"main");
    EXPECT_EQ(desc.LocalNameId(), 77);
    EXPECT_TRUE(desc.HasFlag(P_AUTO_UI));
    EXPECT_FALSE(desc.HasFlag(P_MULTIMAP));
    EXPECT_EQ(desc.RefNo(), 1);
    EXPECT_EQ(desc.GetClassDesc(), nullptr);

    // Declaration order, not id order.
    ASSERT_EQ(desc.Count(), 3);
    EXPECT_EQ(desc.IndextoID(0), pDescName);
    EXPECT_EQ(desc.IndextoID(2), pDescInt);
    EXPECT_EQ(desc.IDtoIndex(pDescNodes), 1);
    EXPECT_EQ(desc.IDtoIndex(42), -1);
    EXPECT_EQ(desc.IndextoID(3), -1);
    EXPECT_EQ(desc.GetParameterType(pDescNodes), TYPE_INODE_TAB);
    EXPECT_EQ(desc.GetParameterType(42), TYPE_VOID);
    const ParamDef* id = desc.GetParamDef(pDescInt);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->range, (ParamRange{1, 8}));
    EXPECT_EQ(id->ui.ids, (std::vector<int>{1059, 1060}));
    EXPECT_EQ(id->labelId, 1216);
    EXPECT_EQ(desc.GetParamDefByIndex(-1), nullptr);
}

TEST(ParamBlockDesc2, RolloutIdsAndInternalNamesAreRewrittenInPlace) {
    ParamBlockDesc2 desc({.id = 0, .dialogId = 9147, .titleId = 13001},
                         {{.id = 0, .internalName = L"edgeOutline", .type = TYPE_BOOL}});
    desc.SetDialogId(9547);
    desc.SetTitleId(53001);
    EXPECT_EQ(desc.DialogId(), 9547);
    EXPECT_EQ(desc.TitleId(), 53001);

    const std::wstring suffixed = L"edgeOutlineVisible";
    desc.GetParamDefByIndex(0)->internalName = suffixed.c_str();
    EXPECT_STREQ(desc.GetParamDef(0)->internalName, L"edgeOutlineVisible");
}

TEST(ParamBlockDesc2, DeclaredDefaultsTakeTheParameterTypeAndFillAllThreeCopies) {
    ParamBlockDesc2 desc(
        {.id = 0}, {{.id = pDescInt, .type = TYPE_INT, .defaultValue = 2.75f},
                    {.id = pDescFloat, .type = TYPE_WORLD, .defaultValue = 3},
                    {.id = pDescColor, .type = TYPE_RGBA, .defaultValue = Color(0.1f, 0.2f, 0.3f)},
                    {.id = pDescName, .type = TYPE_FILENAME, .defaultValue = L"a.ln4"},
                    {.id = pDescFlag, .type = TYPE_BOOL, .defaultValue = true},
                    {.id = pDescNodes, .type = TYPE_FLOAT, .defaultValue = L"not a number"}});
    struct Case {
        ParamID id;
        PB2Value expected;
    };
    PB2Value i, f, c, s, b, none;
    i.i = 2;
    f.f = 3.0f;
    c.p = Point3(0.1f, 0.2f, 0.3f);
    s.s = L"a.ln4";
    b.i = 1;
    for (const Case& k : {Case{pDescInt, i}, Case{pDescFloat, f}, Case{pDescColor, c},
                          Case{pDescName, s}, Case{pDescFlag, b}, Case{pDescNodes, none}}) {
        SCOPED_TRACE(k.id);
        const ParamDef* def = desc.GetParamDef(k.id);
        EXPECT_EQ(def->def, k.expected);
        EXPECT_EQ(def->scriptDef, k.expected);
        EXPECT_EQ(def->resetDef, k.expected);
    }
}

TEST(ParamBlockDesc2, SetDefaultSetsTheDefaultAndItsTwoCopies) {
    ParamBlockDesc2 desc({.id = 0}, {{.id = pDescInt, .type = TYPE_INT, .defaultValue = 1},
                                     {.id = pDescFloat, .type = TYPE_FLOAT, .defaultValue = 0.5f},
                                     {.id = pDescColor, .type = TYPE_RGBA},
                                     {.id = pDescName, .type = TYPE_STRING}});
    EXPECT_TRUE(desc.SetDefault(pDescInt, 7));
    EXPECT_TRUE(desc.SetDefault(pDescFloat, 2));  // an int for a float converts
    EXPECT_TRUE(desc.SetDefault(pDescColor, Color(1, 0, 0)));
    EXPECT_TRUE(desc.SetDefault(pDescName, L"Soft"));
    const ParamDef* i = desc.GetParamDef(pDescInt);
    EXPECT_EQ(i->def.i, 7);
    EXPECT_EQ(i->scriptDef.i, 7);
    EXPECT_EQ(i->resetDef.i, 7);
    EXPECT_EQ(desc.GetParamDef(pDescFloat)->resetDef.f, 2.0f);
    EXPECT_EQ(desc.GetParamDef(pDescColor)->scriptDef.p, Point3(1, 0, 0));
    EXPECT_EQ(desc.GetParamDef(pDescName)->resetDef.s, L"Soft");

    // Another kind, or an unknown id, changes nothing.
    EXPECT_FALSE(desc.SetDefault(pDescColor, 3));
    EXPECT_FALSE(desc.SetDefault(pDescName, 1.5f));
    EXPECT_FALSE(desc.SetDefault(pDescInt, L"x"));
    EXPECT_FALSE(desc.SetDefault(99, 1));
    EXPECT_EQ(desc.GetParamDef(pDescColor)->def.p, Point3(1, 0, 0));
    EXPECT_EQ(desc.GetParamDef(pDescInt)->def.i, 7);

    // A default edited in place reaches its copies through SyncDefaultCopies.
    desc.GetParamDef(pDescInt)->def.i = 12;
    EXPECT_EQ(desc.GetParamDef(pDescInt)->resetDef.i, 7);
    EXPECT_TRUE(desc.SyncDefaultCopies(pDescInt));
    EXPECT_EQ(desc.GetParamDef(pDescInt)->scriptDef.i, 12);
    EXPECT_EQ(desc.GetParamDef(pDescInt)->resetDef.i, 12);
}

TEST(ParamBlockDesc2, AnIdDeclaredTwiceIsRefused) {
    auto build = [] {
        ParamBlockDesc2 desc({.id = 0, .internalName = L"main"},
                             {{.id = 1, .type = TYPE_INT}, {.id = 1, .type = TYPE_FLOAT}});
    };
    EXPECT_THROW(build(), std::invalid_argument);
}

}  // namespace
