#include "frame/lnt4_user_defined.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/reference_holder.h"
#include "host/core/interface.h"
#include "host/gdi/gdi_types.h"
#include "host/pb2/auto_rollouts.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_map2.h"
#include "host/ref/cust_attrib.h"
#include "host/ref/hold.h"
#include "host/testkit/host_fixture.h"
#include "host/ui/color_swatch.h"
#include "host/ui/cust_edit.h"
#include "host/ui/custom_controls.h"
#include "host/ui/rollup_window.h"
#include "host/win/message_pump.h"
#include "host/win/win_api.h"
#include "tests/frame/plugin_test_env.h"

namespace lnt4_user_defined_test {
namespace {

constexpr int LabelColorId = 1042;
constexpr int CommentId = 1043;

// A plain scene object to carry attributes.
class Carrier : public ReferenceTarget {
public:
    Class_ID ClassID() override { return Class_ID(0x3a9f0017, 0x1); }
};

class UserDefinedTest : public host::HostFixture {
protected:
    void SetUp() override {
        GetCOREInterface()->GetMAXHWnd();
        host::RegisterCustomControls();
        HostFixture::SetUp();
    }
    void TearDown() override {
        host::ResetParamMaps();
        host::PumpMessages();
        host::ClearUndo();
        host::ClearColorPickerScripts();
        held.SetCount(0);
        HostFixture::TearDown();
    }
    // A new attribute, held as its container would hold it.
    Lnt4UserDefined* Make() {
        auto* made = new Lnt4UserDefined();
        held.SetSingleReference(made);
        return made;
    }

    ReferenceHolder<ReferenceTarget> held;
};

TEST_F(UserDefinedTest, AttachAddsOneEachTimeAndFindAnswersTheFirst) {
    Carrier carrier;
    EXPECT_EQ(FindUserDefined(&carrier), nullptr);  // no container yet
    AttachUserDefined(&carrier);
    ICustAttribContainer* container = carrier.GetCustAttribContainer();
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->GetNumCustAttribs(), 1);
    Lnt4UserDefined* first = FindUserDefined(&carrier);
    EXPECT_EQ(first, container->GetCustAttrib(0));

    AttachUserDefined(&carrier);
    EXPECT_EQ(container->GetNumCustAttribs(), 2);
    EXPECT_EQ(FindUserDefined(&carrier), first);

    AttachUserDefined(nullptr);
    EXPECT_EQ(FindUserDefined(nullptr), nullptr);
}

TEST_F(UserDefinedTest, NamesAndBlock) {
    Lnt4UserDefined* attribute = Make();
    MSTR className;
    attribute->GetClassName(className);
    EXPECT_EQ(className, L"UserDefined");
    EXPECT_STREQ(attribute->GetName(), L"Lintra 4 User Defined");
    EXPECT_EQ(attribute->SubAnimName(0), L"User Defined");
    EXPECT_EQ(attribute->SubAnimName(1), L"");
    EXPECT_EQ(attribute->GetParamBlockByID(0), attribute->GetParamBlock(0));
    EXPECT_EQ(attribute->GetParamBlockByID(1), nullptr);
}

// The material editor shows the attribute through the class's automatic rollout, and the
// command panel shows the same rollout while the attribute is edited there.
TEST_F(UserDefinedTest, TheRolloutWritesTheBlockInTheMaterialEditorAndTheCommandPanel) {
    Lnt4UserDefined* attribute = Make();
    IParamBlock2* block = attribute->GetParamBlock(0);
    ParamDlg* dialog = attribute->CreateParamDlg(nullptr, host::MaterialEditorParams());
    ASSERT_NE(dialog, nullptr);
    host::RollupWindow* editor =
        host::AsRollupWindow(host::MaterialEditorParams()->GetMtlEditorRollup());
    ASSERT_EQ(editor->GetNumPanels(), 1);
    EXPECT_STREQ(editor->GetPanelTitle(0), L"User Defined");
    IParamMap2* map = block->GetMap(0);
    ASSERT_NE(map, nullptr);
    HWND page = map->GetHWnd();

    host::ScriptColorPicker(RGB(255, 0, 0));
    ASSERT_TRUE(host::ClickColorSwatch(GetDlgItem(page, LabelColorId)));
    EXPECT_EQ(block->GetColor(userdefined_color), Color(1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(host::TypeCustEditText(GetDlgItem(page, CommentId), L"front lines"));
    EXPECT_STREQ(block->GetStr(userdefined_comment), L"front lines");

    // A change made elsewhere shows in the open rollout.
    theHold.Suspend();
    block->SetValue(userdefined_comment, 0, L"back lines");
    theHold.Resume();
    wchar_t text[64] = {};
    GetWindowTextW(GetDlgItem(page, CommentId), text, 64);
    EXPECT_STREQ(text, L"back lines");
    dialog->DeleteThis();
    EXPECT_EQ(editor->GetNumPanels(), 0);

    host::RollupWindow* panel = host::AsRollupWindow(host::CommandPanelRollup());
    GetCOREInterface7()->SetCurEditObject(attribute);
    ASSERT_EQ(panel->GetNumPanels(), 1);
    EXPECT_STREQ(panel->GetPanelTitle(0), L"User Defined");
    ASSERT_TRUE(host::TypeCustEditText(GetDlgItem(block->GetMap(0)->GetHWnd(), CommentId), L"x"));
    EXPECT_STREQ(block->GetStr(userdefined_comment), L"x");
    GetCOREInterface7()->SetCurEditObject(nullptr);
    EXPECT_EQ(panel->GetNumPanels(), 0);
}

}  // namespace
}  // namespace lnt4_user_defined_test
