#include "line/lnt4_mtl_line_dlg_proc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame/module_seams.h"
#include "frame/select_material_dialog.h"
#include "host/core/interface.h"
#include "host/pb2/iparam_block2.h"
#include "host/ref/hold.h"
#include "host/scene/scene.h"
#include "host/scene/simple_object.h"
#include "host/scene/tri_object.h"
#include "host/shade/param_dlg.h"
#include "host/shade/std_mtl.h"
#include "host/testkit/host_fixture.h"
#include "host/testkit/list_box_rows.h"
#include "host/ui/custom_controls.h"
#include "host/ui/host_dialogs.h"
#include "host/win/win_api.h"
#include "line/lnt4_mtl_line.h"
#include "tests/line/line_effect_test_support.h"
#include "tests/line/render_glue_test_scene.h"

namespace {

using Proc = Lnt4MtlLineDlgProc;
using Names = std::vector<std::wstring>;

class MtlLineRolloutTest : public host::HostFixture {
protected:
    void SetUp() override {
        GetCOREInterface()->GetMAXHWnd();
        host::RegisterCustomControls();
        HostFixture::SetUp();
        linesettest::EnsurePluginLoaded();
        host::AdvanceClock(0);
        ResetMtlSelectDlgState();
        mtl.reset(static_cast<Lnt4MtlLine*>(GetLnt4MtlLineDesc()->Create(FALSE)));
        block = mtl->GetParamBlock(0);
    }
    void TearDown() override {
        if (dialog) dialog->DeleteThis();
        host::PumpMessages();
        host::ClearUndo();
        mtl.reset();
        host::ResetScene();
        EXPECT_EQ(host::UnconsumedDialogScripts(), 0u);
        EXPECT_EQ(host::UnconsumedHostDialogScripts(), 0u);
        HostFixture::TearDown();
    }
    void Open() {
        dialog = mtl->CreateParamDlg(nullptr, host::MaterialEditorParams());
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(mtl->GetDlgProc(), nullptr);
    }
    HWND Item(int id) { return GetDlgItem(mtl->GetDlgProc()->Window(), id); }
    bool Enabled(int id) { return IsWindowEnabled(Item(id)) != FALSE; }
    void Click(int id) { ASSERT_TRUE(host::ClickButton(Item(id))); }
    // The list refills run from their timers, after the change.
    void LetListsRefill() {
        host::PumpMessages();
        host::AdvanceClock(2);
        host::PumpMessages();
    }
    Names Rows(int listId) { return host::ListBoxRows(Item(listId)); }
    void Set(ParamID id, int value) {
        theHold.Suspend();
        block->SetValue(id, 0, value);
        theHold.Resume();
    }
    static INode* Primitive(const wchar_t* name) {
        INode* node = gluetest::MakeNode(name);
        node->SetObjectRef(new SimpleObject());  // the node owns it
        return node;
    }
    // Makes a node `node` in a new standard material named `material`; answers the material.
    static Mtl* NodeInMaterial(const wchar_t* node, const wchar_t* material) {
        Mtl* mtl = NewDefaultStdMat();  // owned by the node's reference
        mtl->SetName(material);
        gluetest::MakeNode(node, mtl);
        return mtl;
    }

    host::Owned<Lnt4MtlLine> mtl;
    IParamBlock2* block = nullptr;
    ParamDlg* dialog = nullptr;
};

TEST_F(MtlLineRolloutTest, TargetControlsFollowTheSwitchesAndTheListContents) {
    Open();
    struct Case {
        int masking;
        int offTargets;
        int hiddenTargets;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{0, 1, 0}, Case{0, 0, 1}, Case{1, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.masking << c.offTargets << c.hiddenTargets);
        Set(mtlline_maskingDisable, c.masking);
        Set(mtlline_maskingOffTargetsEnable, c.offTargets);
        Set(mtlline_maskHiddenLinesTargetsEnable, c.hiddenTargets);
        const bool a = !c.masking && c.offTargets;
        const bool b = !c.masking && c.hiddenTargets;
        EXPECT_EQ(Enabled(Proc::MaskingOffTargetsBoxId), !c.masking);
        EXPECT_EQ(Enabled(Proc::MaskHiddenLinesTargetsBoxId), !c.masking);
        for (int id : {Proc::MaskingOffObjectsListId, Proc::MaskingOffMtlsListId,
                       Proc::AddMaskingOffObjectsId, Proc::AddMaskingOffMtlsId})
            EXPECT_EQ(Enabled(id), a) << id;
        for (int id : {Proc::MaskHiddenLinesObjectsListId, Proc::MaskHiddenLinesMtlsListId,
                       Proc::AddMaskHiddenLinesObjectsId, Proc::AddMaskHiddenLinesMtlsId})
            EXPECT_EQ(Enabled(id), b) << id;
        // Empty lists: nothing to delete.
        for (int id : {Proc::DeleteMaskingOffObjectsId, Proc::DeleteMaskingOffMtlsId,
                       Proc::DeleteMaskHiddenLinesObjectsId, Proc::DeleteMaskHiddenLinesMtlsId})
            EXPECT_FALSE(Enabled(id)) << id;
    }
    Set(mtlline_maskingDisable, 0);
    theHold.Suspend();
    mtl->AddObjects(linesettest::TabOf<INode>({Primitive(L"Box")}), false);
    theHold.Resume();
    LetListsRefill();
    EXPECT_TRUE(Enabled(Proc::DeleteMaskingOffObjectsId));
    EXPECT_FALSE(Enabled(Proc::DeleteMaskingOffMtlsId));
}

TEST_F(MtlLineRolloutTest, ObjectsArePickedByNameWithOneUndoStepEach) {
    INode* box = Primitive(L"Box");
    INode* ball = Primitive(L"Ball");
    INode* member = Primitive(L"Member");
    member->SetGroupMember(true);
    INode* shape = gluetest::MakeNode(L"Mesh");
    shape->SetObjectRef(CreateNewTriObject());  // renders
    auto* head = host::CreateNode(L"EmptyGroup");
    head->SetGroupHead(true);
    Set(mtlline_maskHiddenLinesTargetsEnable, 1);
    Open();

    // Members are offered through their head; an empty group head is listed but shows no
    // row.
    host::ScriptSelectByName(std::vector<INode*>{box, member, shape, head, ball});
    Click(Proc::AddMaskHiddenLinesObjectsId);
    LetListsRefill();
    EXPECT_EQ(mtl->GetMaskHiddenLinesObjects().Count(), 4);
    EXPECT_EQ(Rows(Proc::MaskHiddenLinesObjectsListId), (Names{L"Box", L"Mesh", L"Ball"}));
    EXPECT_EQ(mtl->GetMaskingOffObjects().Count(), 0);
    host::ScriptSelectByName(std::vector<INode*>{box});
    Click(Proc::AddMaskHiddenLinesObjectsId);  // listed already: no step

    host::ScriptSelectByName(std::vector<INode*>{box, ball});
    Click(Proc::DeleteMaskHiddenLinesObjectsId);
    LetListsRefill();
    EXPECT_EQ(Rows(Proc::MaskHiddenLinesObjectsListId), Names{L"Mesh"});
    host::ScriptSelectByName(std::nullopt);  // cancelled
    Click(Proc::DeleteMaskHiddenLinesObjectsId);
    EXPECT_EQ(host::UndoStepLabels(), (Names{L"Param Change", L"Param Change"}));

    ASSERT_TRUE(host::Undo());
    LetListsRefill();
    EXPECT_EQ(Rows(Proc::MaskHiddenLinesObjectsListId), (Names{L"Box", L"Mesh", L"Ball"}));
    // A deleted node leaves no row.
    ASSERT_TRUE(host::DeleteNode(box));
    LetListsRefill();
    EXPECT_EQ(Rows(Proc::MaskHiddenLinesObjectsListId), (Names{L"Mesh", L"Ball"}));
}

// The add picker lists the scene's materials; without them nothing could be added.
TEST_F(MtlLineRolloutTest, MaterialsArePickedFromTheScenesMaterials) {
    NodeInMaterial(L"Box", L"Paint");
    NodeInMaterial(L"Pipe", L"Steel");
    Set(mtlline_maskingOffTargetsEnable, 1);
    Open();

    // Rows sorted by name: Paint, Steel.
    host::ScriptModalDialog(
        SelectMaterialDialog::DialogId,
        {host::SelectRow(SelectMaterialDialog::ListId, 1), host::ClickControl(IDOK)});
    Click(Proc::AddMaskingOffMtlsId);
    LetListsRefill();
    EXPECT_EQ(Rows(Proc::MaskingOffMtlsListId), Names{L"Steel"});
    EXPECT_TRUE(Enabled(Proc::DeleteMaskingOffMtlsId));
    // Cancelled, or confirmed with nothing chosen: no step.
    host::ScriptModalDialog(SelectMaterialDialog::DialogId, {host::ClickControl(IDCANCEL)});
    Click(Proc::AddMaskingOffMtlsId);
    host::ScriptModalDialog(
        SelectMaterialDialog::DialogId,
        {host::SelectRow(SelectMaterialDialog::ListId, 0), host::ClickControl(IDOK)});
    Click(Proc::DeleteMaskingOffMtlsId);
    LetListsRefill();
    EXPECT_TRUE(Rows(Proc::MaskingOffMtlsListId).empty());
    EXPECT_EQ(host::UndoStepLabels(), (Names{L"Param Change", L"Param Change"}));
    EXPECT_EQ(mtl->GetMaskHiddenLinesMtls().Count(), 0);
}
// A deleted target leaves its own list box, and only that one.
TEST_F(MtlLineRolloutTest, ADeletedTargetLeavesItsOwnListOnly) {
    INode* box = Primitive(L"Box");
    INode* ball = Primitive(L"Ball");
    Mtl* paint = NodeInMaterial(L"Painted", L"Paint");
    Mtl* steel = NodeInMaterial(L"Steely", L"Steel");
    theHold.Suspend();
    mtl->AddObjects(linesettest::TabOf<INode>({box}), false);
    mtl->AddObjects(linesettest::TabOf<INode>({ball}), true);
    mtl->AddMaterials(linesettest::TabOf<Mtl>({paint}), false);
    mtl->AddMaterials(linesettest::TabOf<Mtl>({steel}), true);
    theHold.Resume();
    Set(mtlline_maskingOffTargetsEnable, 1);
    Set(mtlline_maskHiddenLinesTargetsEnable, 1);
    Open();
    LetListsRefill();
    struct Case {
        const char* name;
        ReferenceTarget* target;
        int list;
    };
    const Case cases[] = {{"masking-off object", box, Proc::MaskingOffObjectsListId},
                          {"masking-off material", paint, Proc::MaskingOffMtlsListId},
                          {"hidden-lines object", ball, Proc::MaskHiddenLinesObjectsListId},
                          {"hidden-lines material", steel, Proc::MaskHiddenLinesMtlsListId}};
    std::vector<int> emptied;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (auto* node = dynamic_cast<INode*>(c.target))
            ASSERT_TRUE(host::DeleteNode(node));
        else
            c.target->DeleteMe();
        LetListsRefill();
        emptied.push_back(c.list);
        for (int list : {Proc::MaskingOffObjectsListId, Proc::MaskingOffMtlsListId,
                         Proc::MaskHiddenLinesObjectsListId, Proc::MaskHiddenLinesMtlsListId}) {
            const bool gone = std::find(emptied.begin(), emptied.end(), list) != emptied.end();
            EXPECT_EQ(Rows(list).size(), gone ? 0u : 1u) << list;
        }
    }
}

// Each group's buttons edit its own lists, and each list box shows its own list.
TEST_F(MtlLineRolloutTest, EachGroupsButtonsEditItsOwnLists) {
    struct Case {
        const char* name;
        int add, remove, list;
        int otherList;
        Tab<Mtl*> (Lnt4MtlLine::*listed)();
        Tab<Mtl*> (Lnt4MtlLine::*other)();
    };
    const Case cases[] = {
        {"masking off", Proc::AddMaskingOffMtlsId, Proc::DeleteMaskingOffMtlsId,
         Proc::MaskingOffMtlsListId, Proc::MaskHiddenLinesMtlsListId,
         &Lnt4MtlLine::GetMaskingOffMtls, &Lnt4MtlLine::GetMaskHiddenLinesMtls},
        {"hidden lines", Proc::AddMaskHiddenLinesMtlsId, Proc::DeleteMaskHiddenLinesMtlsId,
         Proc::MaskHiddenLinesMtlsListId, Proc::MaskingOffMtlsListId,
         &Lnt4MtlLine::GetMaskHiddenLinesMtls, &Lnt4MtlLine::GetMaskingOffMtls},
    };
    NodeInMaterial(L"Box", L"Paint");
    Set(mtlline_maskingOffTargetsEnable, 1);
    Set(mtlline_maskHiddenLinesTargetsEnable, 1);
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::ScriptModalDialog(
            SelectMaterialDialog::DialogId,
            {host::SelectRow(SelectMaterialDialog::ListId, 0), host::ClickControl(IDOK)});
        Click(c.add);
        LetListsRefill();
        EXPECT_EQ(((*mtl).*c.listed)().Count(), 1);
        EXPECT_EQ(((*mtl).*c.other)().Count(), 0);
        EXPECT_EQ(Rows(c.list), Names{L"Paint"});
        EXPECT_TRUE(Rows(c.otherList).empty());
        EXPECT_TRUE(Enabled(c.remove));
        host::ScriptModalDialog(
            SelectMaterialDialog::DialogId,
            {host::SelectRow(SelectMaterialDialog::ListId, 0), host::ClickControl(IDOK)});
        Click(c.remove);
        LetListsRefill();
        EXPECT_EQ(((*mtl).*c.listed)().Count(), 0);
        EXPECT_TRUE(Rows(c.list).empty());
        EXPECT_FALSE(Enabled(c.remove));
    }
}

}  // namespace
