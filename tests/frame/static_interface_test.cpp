#include "frame/static_interface.h"

#include <gtest/gtest.h>

#include "frame/lnt4_class_desc.h"
#include "frame/module_seams.h"
#include "frame/sub_object_editor.h"
#include "host/core/language.h"
#include "host/shade/checker_map.h"
#include "host/shade/std_mtl.h"
#include "host/win/input_state.h"
#include "host/win/message_pump.h"
#include "host/win/window.h"
#include "line/lnt4_brush.h"
#include "line/lnt4_brush_detail.h"
#include "tests/frame/language_reset.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/frame/settings_fixture.h"
#include "tests/frame/ui_kit_test_support.h"

namespace static_interface_test {

using host::Owned;

// Calls a function the way a script does: the core interface and the function by name.
FPStatus CallByName(const wchar_t* function, FPValue& result, FPParams* params = nullptr) {
    FPInterfaceDesc* desc = host::FindCoreInterface(L"Lnt4StaticInterface");
    if (desc == nullptr) {
        ADD_FAILURE() << "the static interface is not a core interface";
        return FPS_FAIL;
    }
    const FunctionID fid = desc->FindFn(function);
    if (fid == FP_NO_FUNCTION) {
        ADD_FAILURE() << "no function of that name";
        return FPS_FAIL;
    }
    return desc->Invoke(fid, 0, result, params);
}

TEST(Lnt4StaticInterface, IsACoreInterfaceOfTheToonMaterial) {
    Lnt4StaticInterface* statics = GetLnt4StaticInterface();
    EXPECT_EQ(host::FindInterfaceDesc(LNT4_STATIC_INTERFACE_ID), statics);
    EXPECT_EQ(statics->GetID(), LNT4_STATIC_INTERFACE_ID);
    EXPECT_EQ(statics->GetDesc(), statics);
    EXPECT_EQ(statics->GetInterface(FPINTERFACE_ID), statics);
    EXPECT_EQ(statics->GetInterface(FPMIXININTERFACE_ID), nullptr);
    EXPECT_EQ(statics->flags, 12u);
    EXPECT_EQ(statics->cd, GetLnt4MtlDesc());

    const FPFunctionDef* open = statics->GetFnDef(0);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->internal_name, L"openBrushSettings");
    EXPECT_EQ(open->result_type, TYPE_BOOL);
    ASSERT_EQ(open->params.Count(), 1);
    EXPECT_EQ(open->params[0]->type, TYPE_REFTARG);
    const FPFunctionDef* lang = statics->GetFnDef(3);
    ASSERT_NE(lang, nullptr);
    EXPECT_EQ(lang->internal_name, L"getLangID");
    EXPECT_EQ(lang->result_type, TYPE_INT);
    EXPECT_EQ(lang->params.Count(), 0);
}

TEST(Lnt4StaticInterface, UnknownIdsAnswerNoSuchFunctionAndLeaveTheResult) {
    for (FunctionID fid : {1, 2, 4, -1}) {
        SCOPED_TRACE(fid);
        FPValue result(TYPE_INT, 77);
        EXPECT_EQ(host::InvokeInterface(LNT4_STATIC_INTERFACE_ID, fid, 0, result, nullptr),
                  FPS_NO_SUCH_FUNCTION);
        EXPECT_EQ(result.type, TYPE_INT);
        EXPECT_EQ(result.i, 77);
    }
}

class OpenBrushSettingsTest : public ui_kit_test::UiKitFixture {
protected:
    void TearDown() override {
        DestroySubObjectEditors(brush.get());
        ui_kit_test::UiKitFixture::TearDown();
    }
    // Answers the function's bool; the status must be FPS_OK.
    bool Open(ReferenceTarget* target) {
        FPParams params(1, TYPE_REFTARG, target);
        FPValue result;
        EXPECT_EQ(CallByName(L"openBrushSettings", result, &params), FPS_OK);
        EXPECT_EQ(result.type, TYPE_BOOL);
        host::PumpMessages();
        return result.i != 0;
    }

    Owned<Lnt4Brush> brush{static_cast<Lnt4Brush*>(GetLnt4BrushDesc()->Create(FALSE))};
};

TEST_F(OpenBrushSettingsTest, BrushOpensOneFocusedEditorShowingTheBrush) {
    ASSERT_TRUE(Open(brush.get()));
    SubObjectEditor* editor = FindSubObjectEditor(brush.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Content(), brush.get());
    const int windows = host::LiveWindowCount();

    SetFocus(nullptr);
    ASSERT_TRUE(Open(brush.get()));
    EXPECT_EQ(FindSubObjectEditor(brush.get()), editor);
    EXPECT_EQ(host::LiveWindowCount(), windows);
    EXPECT_EQ(GetFocus(), editor->Window());
}

TEST_F(OpenBrushSettingsTest, EditorShowingADetailGoesBackToTheBrush) {
    Owned<Lnt4BrushDetail> detail(
        static_cast<Lnt4BrushDetail*>(GetLnt4BrushDetailDesc()->Create(FALSE)));
    ShowSubObjectEditor(brush.get(), detail.get());
    host::PumpMessages();
    ASSERT_EQ(FindSubObjectEditor(brush.get())->Content(), detail.get());

    ASSERT_TRUE(Open(brush.get()));
    EXPECT_EQ(FindSubObjectEditor(brush.get())->Content(), brush.get());
}

TEST_F(OpenBrushSettingsTest, AnythingButABrushAnswersFalseAndOpensNothing) {
    Owned<Lnt4BrushDetail> detail(
        static_cast<Lnt4BrushDetail*>(GetLnt4BrushDetailDesc()->Create(FALSE)));
    Owned<host::CheckerMap> checker(new host::CheckerMap());
    Owned<StdMat> material(NewDefaultStdMat());
    struct Case {
        const char* name;
        ReferenceTarget* target;
    };
    const int windows = host::LiveWindowCount();
    for (const Case& c : {Case{"null", nullptr}, Case{"brush detail map", detail.get()},
                          Case{"checker map", checker.get()}, Case{"material", material.get()}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Open(c.target));
        EXPECT_EQ(host::LiveWindowCount(), windows);
    }
    EXPECT_EQ(FindSubObjectEditor(detail.get()), nullptr);
}

TEST_F(OpenBrushSettingsTest, CallWithoutAReferenceArgumentFails) {
    FPParams none;
    FPParams number(1, TYPE_INT, 1);
    for (FPParams* params : {static_cast<FPParams*>(nullptr), &none, &number}) {
        FPValue result(TYPE_INT, 5);
        EXPECT_EQ(GetLnt4StaticInterface()->Invoke(lnt4static_openBrushSettings, 0, result, params),
                  FPS_FAIL);
        EXPECT_EQ(result.type, TYPE_INT);
    }
    EXPECT_EQ(FindSubObjectEditor(brush.get()), nullptr);
}

class GetLangIdTest : public SettingsFixture {
protected:
    static int LangId() {
        FPValue result;
        EXPECT_EQ(CallByName(L"getLangID", result), FPS_OK);
        EXPECT_EQ(result.type, TYPE_INT);
        return result.i;
    }
};

TEST_F(GetLangIdTest, AnswersTheStoredSettingElseTheHostsLanguage) {
    struct Case {
        LANGID stored;  // 0: none stored (yet)
        LANGID host;
        int expected;
    };
    for (const Case& c : {Case{0, 1033, 1033}, Case{0, 1041, 1041}, Case{1041, 1033, 1041}}) {
        SCOPED_TRACE(testing::Message() << c.stored << " on " << c.host);
        if (c.stored != 0) {
            ASSERT_EQ(WriteLanguageSetting(c.stored), TRUE);
        }
        host::SetHostLanguage(c.host);
        ResetLanguageForTesting();  // the start
        EXPECT_EQ(LangId(), c.expected);
    }
}

TEST_F(GetLangIdTest, KeepsTheLanguageOfTheStartAfterTheSettingChanges) {
    ASSERT_EQ(WriteLanguageSetting(1041), TRUE);
    ResetLanguageForTesting();  // the start
    EXPECT_EQ(LangId(), 1041);
    ASSERT_EQ(WriteLanguageSetting(1033), TRUE);
    EXPECT_EQ(LangId(), 1041);
}

}  // namespace static_interface_test
