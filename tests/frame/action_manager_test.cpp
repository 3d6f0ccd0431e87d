#include "frame/action_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/lnt4_class_desc.h"
#include "frame/module_seams.h"
#include "host/core/action_manager.h"
#include "host/plugin/builtin_class_ids.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/class_directory.h"
#include "host/plugin/superclass_ids.h"
#include "tests/frame/menu_fixture.h"

namespace action_manager_test {

constexpr int AutoSelect = static_cast<int>(MenuCommand::AutoSelect);
constexpr int English = static_cast<int>(MenuCommand::English);
constexpr int Japanese = static_cast<int>(MenuCommand::Japanese);
constexpr int DisplayVextrol = static_cast<int>(MenuCommand::DisplayVextrol);

class ActionManagerTest : public MenuFixture {};

TEST_F(ActionManagerTest, TableIsRegisteredWithTheHostAndRunsThroughTheCallback) {
    LintraActionManager::LintraActionCallback* callback = GetActionManager();
    EXPECT_EQ(GetActionManager(), callback);
    IActionManager* actions = GetCOREInterface()->GetActionManager();
    ActionTable* table = actions->FindTable(LintraActionTableId);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table, callback->GetTable());
    EXPECT_EQ(table->GetCallback(), callback);
    EXPECT_EQ(table->GetContextId(), LintraActionContextId);
    EXPECT_TRUE(host::Actions().IsContextRegistered(LintraActionContextId));
    EXPECT_EQ(std::wstring(table->GetName().data()), L"Lintra 4");

    ASSERT_EQ(table->Count(), 11);
    const int ids[] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ((*table)[i]->GetId(), ids[i]);
    MSTR text;
    table->GetAction(12)->GetButtonText(text);
    EXPECT_EQ(std::wstring(text.data()), L"Sample Files");
    table->GetAction(12)->GetCategoryText(text);
    EXPECT_EQ(std::wstring(text.data()), L"Lintra 4");
    EXPECT_EQ(table->GetAction(2), nullptr);

    // Ids that are not commands, and the Language item, are the host's business.
    for (int id : {0, 2, 7, 13, -1}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(callback->ExecuteAction(id), FALSE);
    }
}

TEST_F(ActionManagerTest, ToonMaterialDescriptorHandsTheTableToTheHost) {
    ClassDesc* toon = GetLnt4MtlDesc();
    ASSERT_EQ(toon->NumActionTables(), 1);
    EXPECT_EQ(toon->GetActionTable(0), GetActionManager()->GetTable());
    EXPECT_EQ(toon->GetActionTable(5), toon->GetActionTable(0));
}

TEST_F(ActionManagerTest, TableLostByTheHostIsMadeAgain) {
    ActionTable* first = GetActionManager()->GetTable();
    ASSERT_NE(first, nullptr);
    host::ResetActionsAndMenus();
    ActionTable* again = GetActionManager()->GetTable();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetCOREInterface()->GetActionManager()->FindTable(LintraActionTableId), again);
    EXPECT_EQ(again->GetCallback(), GetActionManager());
}

TEST_F(ActionManagerTest, LanguageCommandsFollowTheStoredSetting) {
    struct Case {
        const wchar_t* stored;               // null: no setting
        bool autoSelect, english, japanese;  // checked; a checked one is disabled
    };
    for (const Case& c : {Case{nullptr, true, false, false}, Case{L"0", true, false, false},
                          Case{L"1033", false, true, false}, Case{L"1041", false, false, true},
                          Case{L"2052", false, false, false}}) {
        SCOPED_TRACE(c.stored ? c.stored : L"none");
        if (c.stored) StoreLanguageSetting(c.stored);
        const int ids[] = {AutoSelect, English, Japanese};
        const bool checked[] = {c.autoSelect, c.english, c.japanese};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Table().IsChecked(ids[i]) != FALSE, checked[i]) << ids[i];
            EXPECT_EQ(Table().IsEnabled(ids[i]) != FALSE, !checked[i]) << ids[i];
        }
    }
}

TEST_F(ActionManagerTest, OtherCommandsKeepTheHostDefaultsButDisplayVextrolNeedsTheUtility) {
    for (int id : {1, 3, 5, 6, 7, 11, 12}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Table().IsChecked(id));
        EXPECT_TRUE(Table().IsEnabled(id));
    }
    EXPECT_FALSE(Table().IsEnabled(DisplayVextrol));
    ExternalUtilityDesc utility;
    ClassDirectory::Instance().Add(&utility);
    EXPECT_EQ(FindExternalUtilityClass(), &utility);
    EXPECT_TRUE(Table().IsEnabled(DisplayVextrol));
    ClassDirectory::Instance().Remove(&utility);
}

}  // namespace action_manager_test
