#include "host/pb2/param_block_desc2.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

enum : ParamID { pInt = 0, pFloat = 1, pColor = 2, pName = 3, pFlag = 4, pNodes = 5 };

TEST(ParamBlockDesc2, KeepsTheBlockDeclaration) {
    ParamBlockDesc2 desc(
        {.id = 3,
         .internalName = L"main",
         .localNameId = 77,
         .flags = P_AUTO_CONSTRUCT | P_AUTO_UI,
         .refNo = 1,
         .dialogId = 9147,
         .titleId = 13001},
        {{.id = pName, .internalName = L"name", .type = TYPE_STRING},
         {.id = pNodes,
          .internalName = L"objects",
          .type = TYPE_INODE_TAB,
          .flags = P_VARIABLE_SIZE,
          .labelId = 1211},
         {.id = pInt,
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
    EXPECT_EQ(desc.IndextoID(0), pName);
    EXPECT_EQ(desc.IndextoID(2), pInt);
    EXPECT_EQ(desc.IDtoIndex(pNodes), 1);
    EXPECT_EQ(desc.IDtoIndex(42), -1);
    EXPECT_EQ(desc.IndextoID(3), -1);
    EXPECT_EQ(desc.GetParameterType(pNodes), TYPE_INODE_TAB);
    EXPECT_EQ(desc.GetParameterType(42), TYPE_VOID);
    const ParamDef* id = desc.GetParamDef(pInt);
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
        {.id = 0}, {{.id = pInt, .type = TYPE_INT, .defaultValue = 2.75f},
                    {.id = pFloat, .type = TYPE_WORLD, .defaultValue = 3},
                    {.id = pColor, .type = TYPE_RGBA, .defaultValue = Color(0.1f, 0.2f, 0.3f)},
                    {.id = pName, .type = TYPE_FILENAME, .defaultValue = L"a.ln4"},
                    {.id = pFlag, .type = TYPE_BOOL, .defaultValue = true},
                    {.id = pNodes, .type = TYPE_FLOAT, .defaultValue = L"not a number"}});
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
    for (const Case& k : {Case{pInt, i}, Case{pFloat, f}, Case{pColor, c}, Case{pName, s},
                          Case{pFlag, b}, Case{pNodes, none}}) {
        SCOPED_TRACE(k.id);
        const ParamDef* def = desc.GetParamDef(k.id);
        EXPECT_EQ(def->def, k.expected);
        EXPECT_EQ(def->scriptDef, k.expected);
        EXPECT_EQ(def->resetDef, k.expected);
    }
}

TEST(ParamBlockDesc2, SetDefaultSetsTheDefaultAndItsTwoCopies) {
    ParamBlockDesc2 desc({.id = 0}, {{.id = pInt, .type = TYPE_INT, .defaultValue = 1},
                                     {.id = pFloat, .type = TYPE_FLOAT, .defaultValue = 0.5f},
                                     {.id = pColor, .type = TYPE_RGBA},
                                     {.id = pName, .type = TYPE_STRING}});
    EXPECT_TRUE(desc.SetDefault(pInt, 7));
    EXPECT_TRUE(desc.SetDefault(pFloat, 2));  // an int for a float converts
    EXPECT_TRUE(desc.SetDefault(pColor, Color(1, 0, 0)));
    EXPECT_TRUE(desc.SetDefault(pName, L"Soft"));
    const ParamDef* i = desc.GetParamDef(pInt);
    EXPECT_EQ(i->def.i, 7);
    EXPECT_EQ(i->scriptDef.i, 7);
    EXPECT_EQ(i->resetDef.i, 7);
    EXPECT_EQ(desc.GetParamDef(pFloat)->resetDef.f, 2.0f);
    EXPECT_EQ(desc.GetParamDef(pColor)->scriptDef.p, Point3(1, 0, 0));
    EXPECT_EQ(desc.GetParamDef(pName)->resetDef.s, L"Soft");

    // Another kind, or an unknown id, changes nothing.
    EXPECT_FALSE(desc.SetDefault(pColor, 3));
    EXPECT_FALSE(desc.SetDefault(pName, 1.5f));
    EXPECT_FALSE(desc.SetDefault(pInt, L"x"));
    EXPECT_FALSE(desc.SetDefault(99, 1));
    EXPECT_EQ(desc.GetParamDef(pColor)->def.p, Point3(1, 0, 0));
    EXPECT_EQ(desc.GetParamDef(pInt)->def.i, 7);

    // A default edited in place reaches its copies through SyncDefaultCopies.
    desc.GetParamDef(pInt)->def.i = 12;
    EXPECT_EQ(desc.GetParamDef(pInt)->resetDef.i, 7);
    EXPECT_TRUE(desc.SyncDefaultCopies(pInt));
    EXPECT_EQ(desc.GetParamDef(pInt)->scriptDef.i, 12);
    EXPECT_EQ(desc.GetParamDef(pInt)->resetDef.i, 12);
}

TEST(ParamBlockDesc2, AnIdDeclaredTwiceIsRefused) {
    auto build = [] {
        ParamBlockDesc2 desc({.id = 0, .internalName = L"main"},
                             {{.id = 1, .type = TYPE_INT}, {.id = 1, .type = TYPE_FLOAT}});
    };
    EXPECT_THROW(build(), std::invalid_argument);
}

}  // namespace
