#include "frame/sub_object_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "frame/lnt4_class_desc.h"
#include "frame/module_seams.h"
#include "frame/reference_holder.h"
#include "host/gdi/image_resource.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/pb2/param_map2.h"
#include "host/render/render_effect.h"
#include "host/ui/cust_edit.h"
#include "host/ui/rollup_window.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/frame/ui_kit_test_support.h"

namespace {

using namespace ui_kit_test;

// A sub-object whose editor pages are real parameter maps on a block of its own.
class MappedSub : public TestSub {
public:
    MappedSub(ParamBlockDesc2* desc, std::wstring name) : TestSub(1, std::move(name), nullptr, 1) {
        ReplaceReference(0, CreateParameterBlock2(desc, this));
        pageCount = 2;
    }
    void CreateModelessPages(std::span<SubObjectEditorPage> pages) override {
        TestSub::CreateModelessPages(pages);
        for (SubObjectEditorPage& page : pages)
            page.map = CreateModelessParamMap2(0, static_cast<IParamBlock2*>(GetReference(0)), 0,
                                               UiKitTestModuleImage(), MAKEINTRESOURCEW(PageDialog),
                                               page.window);
    }
};

class SubObjectEditorTest : public UiKitFixture {
protected:
    void TearDown() override {
        for (TestSub* root : {&a, &b})
            DestroySubObjectEditors(root);
        UiKitFixture::TearDown();
    }
    SubObjectEditor* Show(TestSub* root, TestSub* content) {
        ShowSubObjectEditor(root, content);
        host::PumpMessages();
        return FindSubObjectEditor(root);
    }
    host::RollupWindow* Rollup(SubObjectEditor* editor) {
        return host::AsRollupWindow(
            GetIRollup(GetDlgItem(editor->Window(), SubObjectEditor::RollupId)));
    }
    std::wstring NameField(SubObjectEditor* editor) {
        wchar_t text[256] = {};
        GetICustEdit(GetDlgItem(editor->Window(), SubObjectEditor::NameFieldId))
            ->GetText(text, 256);
        return text;
    }

    TestSub a{1, L"Brush A"};
    TestSub b{1, L"Brush B"};
    TestSub detail{2, L"Detail"};
};

TEST_F(SubObjectEditorTest, RefillShowsTheContentsPagesNameAndTitle) {
    detail.pageCount = 3;
    SubObjectEditor* editor = Show(&a, &detail);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(WindowText(editor->Window()), L"Brush A / Detail");
    EXPECT_EQ(NameField(editor), L"Detail");
    EXPECT_EQ(detail.editRoot, &a);
    host::RollupWindow* rollup = Rollup(editor);
    ASSERT_EQ(rollup->GetNumPanels(), 3);
    EXPECT_STREQ(rollup->GetPanelTitle(2), L"Detail page 2");
    EXPECT_TRUE(IsWindowEnabled(editor->Window()));
    const auto icon =
        reinterpret_cast<HICON>(SendMessageW(editor->Window(), WM_GETICON, ICON_SMALL, 0));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(host::IconSize(icon).cx, 16);
    EXPECT_EQ(host::IconSize(icon).cy, 16);
    EXPECT_TRUE(host::IconPixelTransparent(icon, 0, 0));
    EXPECT_FALSE(host::IconPixelTransparent(icon, 1, 1));
    EXPECT_TRUE(std::find(host::RegisteredDialogWindows().begin(),
                          host::RegisteredDialogWindows().end(),
                          editor->Window()) != host::RegisteredDialogWindows().end());

    // Back to the root: its own pages replace the detail's, and the title is its name alone.
    editor = Show(&a, &a);
    EXPECT_EQ(WindowText(editor->Window()), L"Brush A");
    EXPECT_EQ(Rollup(editor)->GetNumPanels(), 1);
    EXPECT_EQ(FindSubObjectEditorOfWindow(Rollup(editor)->GetPanelDlg(0)), editor);

    HWND window = editor->Window();
    DestroySubObjectEditors(&a);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(FindSubObjectEditor(&a), nullptr);
    EXPECT_TRUE(host::RegisteredDialogWindows().empty());
}

TEST_F(SubObjectEditorTest, PagesTakeTheHeightOfTheContentsMaps) {
    ParamBlockDesc2 desc(0, L"main", 0, nullptr, 0, 0, L"", TYPE_INT, 0, 0, p_end, p_end);
    MappedSub mapped(&desc, L"Mapped");
    SubObjectEditor* editor = Show(&mapped, &mapped);
    ASSERT_NE(editor, nullptr);
    host::RollupWindow* rollup = Rollup(editor);
    ASSERT_EQ(rollup->GetNumPanels(), 2);
    EXPECT_EQ(host::LiveParamMaps().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        RECT page{};
        GetClientRect(rollup->GetPanelDlg(i), &page);
        EXPECT_EQ(page.bottom, 80);  // the 40 dialog units of the map's template
        EXPECT_STREQ(rollup->GetPanelTitle(i), (L"Mapped page " + std::to_wstring(i)).c_str());
    }
    // Closing the editor takes the maps with it.
    DestroySubObjectEditors(&mapped);
    EXPECT_TRUE(host::LiveParamMaps().empty());
    mapped.DeleteAllRefs();
}

TEST_F(SubObjectEditorTest, AnObjectIsShownInOneEditorAtATime) {
    Show(&b, &detail);
    SubObjectEditor* editorA = Show(&a, &detail);
    SubObjectEditor* editorB = FindSubObjectEditor(&b);
    ASSERT_NE(editorB, nullptr);
    EXPECT_EQ(editorA->Content(), &detail);
    EXPECT_EQ(editorB->Content(), &b);
    EXPECT_EQ(WindowText(editorB->Window()), L"Brush B");
    EXPECT_TRUE(IsWindowEnabled(editorB->Window()));
}

TEST_F(SubObjectEditorTest, ReleasedContentGoesBackToTheRootAtOnce) {
    detail.pageCount = 2;
    SubObjectEditor* editorA = Show(&a, &detail);
    SubObjectEditor* editorB = Show(&b, &b);
    ReleaseSubObjectEditorContent(&detail);
    // No message pumped: the pages are the root's already.
    EXPECT_EQ(editorA->Content(), &a);
    EXPECT_EQ(WindowText(editorA->Window()), L"Brush A");
    EXPECT_EQ(Rollup(editorA)->GetNumPanels(), 1);
    // A root is not released from its own editor.
    ReleaseSubObjectEditorContent(&b);
    EXPECT_EQ(FindSubObjectEditor(&b), editorB);
    EXPECT_EQ(editorB->Content(), &b);
}

TEST_F(SubObjectEditorTest, NextEditorOpensWhereTheLastOneWasClosedIfThatIsUsable) {
    SubObjectEditor* first = Show(&a, &a);
    RECT defaultPlace{};
    GetWindowRect(first->Window(), &defaultPlace);

    SetWindowPos(first->Window(), nullptr, 100, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SendMessageW(first->Window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(FindSubObjectEditor(&a), nullptr);
    RECT rect{};
    GetWindowRect(Show(&b, &b)->Window(), &rect);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 200);

    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    SetWindowPos(FindSubObjectEditor(&b)->Window(), nullptr, desktop.right - 10, 200, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    SendMessageW(FindSubObjectEditor(&b)->Window(), WM_CLOSE, 0, 0);
    GetWindowRect(Show(&a, &a)->Window(), &rect);
    EXPECT_EQ(rect.left, defaultPlace.left);
    EXPECT_EQ(rect.top, defaultPlace.top);
}

TEST_F(SubObjectEditorTest, WidthStaysFixedWhileSizing) {
    SubObjectEditor* editor = Show(&a, &a);
    RECT rect{};
    GetWindowRect(editor->Window(), &rect);
    const int width = rect.right - rect.left;
    RECT sizing{rect.left, rect.top, rect.right + 50, rect.bottom + 70};
    SendMessageW(editor->Window(), WM_SIZING, 0, reinterpret_cast<LPARAM>(&sizing));
    EXPECT_EQ(sizing.right - sizing.left, width);
    EXPECT_EQ(sizing.bottom, rect.bottom + 70);
}

TEST_F(SubObjectEditorTest, NameFieldRenamesTheContentOnlyWhenTheTextDiffers) {
    SubObjectEditor* editor = Show(&a, &detail);
    HWND field = GetDlgItem(editor->Window(), SubObjectEditor::NameFieldId);
    ASSERT_TRUE(host::TypeCustEditText(field, L"Detail"));
    EXPECT_EQ(detail.renames, 0);
    ASSERT_TRUE(host::TypeCustEditText(field, L"Soft"));
    EXPECT_EQ(detail.renames, 1);
    EXPECT_EQ(detail.name, L"Soft");
    EXPECT_EQ(a.name, L"Brush A");

    // The owner's rename reaches the editors through the refresh.
    RefreshSubObjectEditorTitles(&detail);
    EXPECT_EQ(WindowText(editor->Window()), L"Brush A / Soft");
    a.name = L"Pen";
    RefreshSubObjectEditorTitles(&a);
    EXPECT_EQ(WindowText(editor->Window()), L"Pen / Soft");
}

// A render effect of the line effect's class that references its line sets directly.
class FakeLineEffect : public Effect {
public:
    ~FakeLineEffect() override { DeleteAllRefs(); }
    Class_ID ClassID() override { return GetLnt4LineDesc()->ClassID(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return lineset; }
    void SetReference(int, RefTargetHandle target) override { lineset = target; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
    ReferenceTarget* lineset = nullptr;
};

// A brush settings map as far as the closing rules look: its class identity.
class FakeBrush : public TestSub {
public:
    FakeBrush() : TestSub(1, L"Brush") {}
    Class_ID ClassID() override { return GetLnt4BrushDesc()->ClassID(); }
};

TEST_F(SubObjectEditorTest, OrphanedEditorsCloseOnceNoLineEffectReachesTheirRoot) {
    // The scene keeps the brush; a line effect reaches it through a line set.
    auto* brush = new FakeBrush;
    ReferenceHolder<ReferenceTarget> scene;
    scene.SetSingleReference(brush);
    auto* lineset = new TestSub(3, L"Lineset", nullptr, 1);
    lineset->ReplaceReference(0, brush);
    auto* line = new FakeLineEffect;
    line->ReplaceReference(0, lineset);
    GetCOREInterface()->AddEffect(line);
    ASSERT_EQ(GetCOREInterface()->NumEffects(), 1);

    ASSERT_NE(Show(brush, brush), nullptr);
    CloseOrphanedSubObjectEditors(brush);
    CloseOrphanedEditorsOfLineset(lineset);
    EXPECT_NE(FindSubObjectEditor(brush), nullptr);

    // The line set still shows the brush, but no line effect in the scene has the line set.
    line->ReplaceReference(0, nullptr, FALSE);
    CloseOrphanedEditorsOfLineset(lineset);
    EXPECT_EQ(FindSubObjectEditor(brush), nullptr);

    // Closing a line set's brush editors asks nobody.
    line->ReplaceReference(0, lineset);
    ASSERT_NE(Show(brush, brush), nullptr);
    CloseBrushEditorsOfReferences(lineset);
    EXPECT_EQ(FindSubObjectEditor(brush), nullptr);

    GetCOREInterface()->DeleteEffect(0);
    scene.SetCount(0);
}

TEST(ReferencesDeep, FollowsEveryChainOfReferences) {
    // The chain owns its links: deleting the top releases them.
    Owned<TestSub> top(new TestSub(1, L"top", nullptr, 1));
    auto* middle = new TestSub(1, L"middle", nullptr, 2);
    auto* leaf = new TestSub(1, L"leaf");
    middle->ReplaceReference(1, leaf);
    top->ReplaceReference(0, middle);
    TestSub other(1, L"other");
    EXPECT_TRUE(ReferencesDeep(leaf, top.get()));
    EXPECT_TRUE(ReferencesDeep(top.get(), top.get()));
    EXPECT_FALSE(ReferencesDeep(&other, top.get()));
    EXPECT_FALSE(ReferencesDeep(top.get(), leaf));
    EXPECT_FALSE(ReferencesDeep(leaf, nullptr));
}

}  // namespace
