#include "frame/select_material_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "frame/lnt4_class_desc.h"
#include "frame/module_seams.h"
#include "host/core/interface.h"
#include "host/core/language.h"
#include "host/scene/inode.h"
#include "host/scene/scene.h"
#include "host/shade/checker_map.h"
#include "host/shade/double_sided_mtl.h"
#include "host/shade/multi_mtl.h"
#include "host/shade/std_mtl.h"
#include "host/testkit/host_fixture.h"
#include "host/testkit/list_box_rows.h"
#include "host/win/win_api.h"
#include "tests/frame/plugin_test_env.h"

namespace select_material_dialog_test {
namespace {

using Mtls = std::vector<Mtl*>;
using Names = std::vector<std::wstring>;
using Rows = std::vector<int>;
using Dlg = SelectMaterialDialog;

// A material of another product's toon class, which holds sub-materials of its own.
class ForeignToonMtl : public host::MultiSubMtl {
public:
    ForeignToonMtl() : host::MultiSubMtl(1) {}
    Class_ID ClassID() override { return Class_ID(0x20101757, 0x081454de); }
    BOOL IsMultiMtl() override { return FALSE; }
};

// A material that answers the given class id and nothing else of its class.
class MtlOfClass : public host::MultiSubMtl {
public:
    explicit MtlOfClass(Class_ID id) : id(id) {}
    Class_ID ClassID() override { return id; }
    BOOL IsMultiMtl() override { return FALSE; }

private:
    Class_ID id;
};

// What the open picker showed when OK was pressed.
struct Seen {
    Names rows;
    Rows selected;
    RECT window;
    bool subtree = false;
    bool byType = false;
    std::wstring cancelText;
    std::vector<RECT> controls;  // client coordinates of WatchedIds, in order
};

constexpr int WatchedIds[] = {Dlg::ListId, Dlg::DisplaySubtreeId, Dlg::AllId, IDOK};

RECT ClientRectOf(HWND dialog, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    POINT topLeft{r.left, r.top};
    ScreenToClient(dialog, &topLeft);
    return RECT{topLeft.x, topLeft.y, topLeft.x + r.right - r.left, topLeft.y + r.bottom - r.top};
}

Seen Look() {
    Seen seen;
    HWND dialog = FindWindowW(L"#32770", nullptr);
    HWND list = GetDlgItem(dialog, Dlg::ListId);
    seen.rows = host::ListBoxRows(list);
    seen.selected = host::ListBoxSelectedRows(list);
    GetWindowRect(dialog, &seen.window);
    seen.subtree = IsDlgButtonChecked(dialog, Dlg::DisplaySubtreeId) != 0;
    seen.byType = IsDlgButtonChecked(dialog, Dlg::ByTypeId) != 0;
    seen.cancelText = GetDlgItem(dialog, IDCANCEL)->Text();
    for (int id : WatchedIds)
        seen.controls.push_back(ClientRectOf(dialog, id));
    return seen;
}

// A callback of the family that records what the picker showed at OK.
template <class Base>
class Watched : public Base {
public:
    using Base::Base;
    void Apply(const Tab<Mtl*>& result) override {
        seen = Look();
        Base::Apply(result);
    }
    Seen seen;
};

// The scene, depth first: "Wall" (Brick, a checker map in a slot) with its child "Jar"
// (Brick again), "Pot" (Multi: Clay, Sides, Toon, where Sides is double-sided with Clay in
// front and Glaze behind) and "Vase" (Other, a foreign toon material holding Inner).
class MaterialPickerTest : public host::HostFixture {
protected:
    void SetUp() override {
        GetCOREInterface()->GetMAXHWnd();
        HostFixture::SetUp();
        ResetMtlSelectDlgState();
        StdMat* brickMtl = NewDefaultStdMat();
        brickMtl->SetSubTexmap(0, host::NewCheckerMap());
        brick = Named(brickMtl, L"Brick");
        clay = Named(NewDefaultStdMat(), L"Clay");
        glaze = Named(NewDefaultStdMat(), L"Glaze");
        toon = Named(static_cast<Mtl*>(GetLnt4MtlDesc()->Create(FALSE)), L"Toon");
        host::DoubleSidedMtl* sidesMtl = host::NewDefaultDoubleSidedMtl();
        sidesMtl->SetSubMtl(host::DoubleSidedMtl::FrontSlot, clay);
        sidesMtl->SetSubMtl(host::DoubleSidedMtl::BackSlot, glaze);
        sides = Named(sidesMtl, L"Sides");
        host::MultiSubMtl* multiMtl = host::NewMultiSubMtl(3);
        multiMtl->SetSubMtl(0, clay);
        multiMtl->SetSubMtl(1, sides);
        multiMtl->SetSubMtl(2, toon);
        multi = Named(multiMtl, L"Multi");
        inner = Named(NewDefaultStdMat(), L"Inner");
        auto* otherMtl = new ForeignToonMtl();  // the node's reference keeps it
        otherMtl->SetSubMtl(0, inner);
        other = Named(otherMtl, L"Other");
        auto* wall = host::CreateNode(L"Wall");
        wall->SetMtl(brick);
        host::CreateNode(L"Jar", wall)->SetMtl(brick);
        host::CreateNode(L"Pot")->SetMtl(multi);
        host::CreateNode(L"Vase")->SetMtl(other);
    }
    void TearDown() override {
        host::ResetScene();
        EXPECT_EQ(host::UnconsumedDialogScripts(), 0u);
        EXPECT_TRUE(host::DialogScriptFailures().empty());
        HostFixture::TearDown();
    }
    static Mtl* Named(Mtl* mtl, const wchar_t* name) {
        mtl->SetName(name);
        return mtl;
    }
    // Runs a picker of the scene with the actions before OK; answers what it returned.
    static Mtls Pick(SelectMaterialDialogCallback& callback,
                     std::vector<host::DialogAction> actions) {
        SelectMaterialDialog picker(&callback);
        picker.AddSceneMaterials();
        actions.push_back(host::ClickControl(IDOK));
        host::ScriptModalDialog(Dlg::DialogId, actions);
        EXPECT_EQ(picker.DoModal(), 1);
        return Mtls(picker.GetResult().begin(), picker.GetResult().end());
    }
    static host::DialogAction Row(int row, WPARAM keys = 0) {
        return host::SelectRow(Dlg::ListId, row, keys);
    }
    static host::DialogAction Click(int id) { return host::ClickControl(id); }
    // The row text of a material at a depth of the tree.
    static std::wstring At(int depth, Mtl* mtl) {
        return std::wstring(4 * std::size_t(depth), L' ') + mtl->GetFullName().data();
    }

    Mtl* brick = nullptr;
    Mtl* clay = nullptr;
    Mtl* glaze = nullptr;
    Mtl* toon = nullptr;
    Mtl* sides = nullptr;
    Mtl* multi = nullptr;
    Mtl* inner = nullptr;
    Mtl* other = nullptr;
};

TEST_F(MaterialPickerTest, SceneMaterialsAreListedFlatOnceAndAsATreeOncePerParent) {
    const Tab<Mtl*> none;
    Watched<Lnt4MtlSelectDlgCB> callback(none);
    SelectMaterialDialog picker(&callback);
    picker.AddSceneMaterials();
    EXPECT_EQ(picker.FindItem(inner), -1);  // below a foreign toon material
    EXPECT_GE(picker.FindItem(glaze), 0);

    EXPECT_EQ(Pick(callback, {Row(1)}), Mtls{clay});
    EXPECT_EQ(callback.seen.rows, (Names{At(0, brick), At(0, clay), At(0, glaze), At(0, multi),
                                         At(0, other), At(0, sides), At(0, toon)}));
    EXPECT_FALSE(callback.seen.subtree);

    // In the tree Clay has a row under Multi and one under Sides; clicking one selects both.
    EXPECT_EQ(Pick(callback, {Click(Dlg::DisplaySubtreeId), Row(4)}), Mtls{clay});
    EXPECT_EQ(callback.seen.rows, (Names{At(0, brick), At(0, multi), At(1, clay), At(1, sides),
                                         At(2, clay), At(2, glaze), At(1, toon), At(0, other)}));
    EXPECT_EQ(callback.seen.selected, (Rows{2, 4}));
    EXPECT_TRUE(callback.seen.subtree);
}

TEST_F(MaterialPickerTest, ByTypeSortsByClassNameThenName) {
    const Tab<Mtl*> none;
    Watched<Lnt4MtlSelectDlgCB> callback(none);
    // Class names: Double Sided, Lintra 4, Multi/Sub-Object, Standard.
    Pick(callback, {Click(Dlg::ByTypeId)});
    EXPECT_TRUE(callback.seen.byType);
    EXPECT_EQ(callback.seen.rows, (Names{At(0, sides), At(0, toon), At(0, multi), At(0, other),
                                         At(0, brick), At(0, clay), At(0, glaze)}));
    // The tree sorts each material's children; back to alphabetical, the tree holds.
    Pick(callback, {Click(Dlg::DisplaySubtreeId)});
    EXPECT_EQ(callback.seen.rows, (Names{At(0, multi), At(1, sides), At(2, clay), At(2, glaze),
                                         At(1, toon), At(1, clay), At(0, other), At(0, brick)}));
    Pick(callback, {Click(Dlg::AlphabeticalId)});
    EXPECT_FALSE(callback.seen.byType);
    ASSERT_GE(callback.seen.rows.size(), 3u);
    EXPECT_EQ(callback.seen.rows[1], At(0, multi));
    EXPECT_EQ(callback.seen.rows[2], At(1, clay));
}

TEST_F(MaterialPickerTest, SelectionButtonsAndClicksGiveTheResultInFlatTableOrder) {
    struct Case {
        const char* name;
        std::vector<host::DialogAction> actions;
        Mtls expected;
    };
    const Tab<Mtl*> none;
    const Mtls all{brick, clay, glaze, multi, other, sides, toon};
    const std::vector<Case> cases = {
        {"all", {Click(Dlg::AllId)}, all},
        {"all then none", {Click(Dlg::AllId), Click(Dlg::NoneId)}, {}},
        {"invert one", {Row(0), Click(Dlg::InvertId)}, {clay, glaze, multi, other, sides, toon}},
        {"ctrl-click adds", {Row(5), Row(0, MK_CONTROL)}, {brick, sides}},
        {"ctrl-click removes",
         {Click(Dlg::AllId), Row(1, MK_CONTROL)},
         {brick, glaze, multi, other, sides, toon}},
        {"invert in the tree drops every row of Clay",
         {Click(Dlg::DisplaySubtreeId), Row(2), Click(Dlg::InvertId)},
         {brick, glaze, multi, other, sides, toon}},
        // Clay's other row still holds it; only the clicked row shows the user's choice.
        {"one of two tree rows unselected",
         {Click(Dlg::DisplaySubtreeId), Row(2), Row(4, MK_CONTROL)},
         {clay}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetMtlSelectDlgState();
        Lnt4MtlSelectDlgCB callback(none);
        EXPECT_EQ(Pick(callback, c.actions), c.expected);
    }
    Watched<Lnt4MtlSelectDlgCB> callback(none);
    Pick(callback, {Click(Dlg::DisplaySubtreeId), Row(2), Row(4, MK_CONTROL)});
    EXPECT_EQ(callback.seen.selected, Rows{2});
}

TEST_F(MaterialPickerTest, TheToonFilterKeepsOnlyToonMaterialsAndIsRemembered) {
    const Tab<Mtl*> none;
    Watched<Lnt4MtlSelectDlgCB> callback(none);
    // Brick was picked before the filter hid it: reading the selection drops it.
    EXPECT_EQ(Pick(callback, {Row(0), Click(Dlg::FirstFilterId), Row(0, MK_CONTROL)}), Mtls{toon});
    EXPECT_EQ(callback.seen.rows, Names{At(0, toon)});
    // The next picker opens filtered; in the tree Toon keeps its depth under hidden Multi.
    EXPECT_EQ(Pick(callback, {Click(Dlg::DisplaySubtreeId), Row(0)}), Mtls{toon});
    EXPECT_EQ(callback.seen.rows, Names{At(1, toon)});
    EXPECT_EQ(Pick(callback, {Click(Dlg::FirstFilterId), Click(Dlg::DisplaySubtreeId), Row(0)}),
              Mtls{brick});
}

// The class ids are stored data of other modules and of this one, written out here so
// that a mistyped id in the picker shows.
TEST_F(MaterialPickerTest, LineFunctionsAndAdvancedSettingsAreAlwaysHidden) {
    struct Case {
        const char* what;
        Class_ID id;
        bool shown;          // without the toon filter
        bool shownFiltered;  // with it
    };
    const Case cases[] = {
        {"toon material", Class_ID(0x20160205, 0x081454de), true, true},
        {"other toon material", Class_ID(0x20101757, 0x081454de), true, false},
        {"line-functions material", Class_ID(0x20152057, 0x08140140), false, false},
        {"other line-functions material", Class_ID(0x20101757, 0x08140140), false, false},
        {"advanced settings material", Class_ID(0x6f223fda, 0x2f974568), false, false},
        {"any other material", Class_ID(0x00000002, 0x00000000), true, false},
    };
    const Tab<Mtl*> none;
    Lnt4MtlSelectDlgCB callback(none);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MtlOfClass mtl(c.id);
        EXPECT_EQ(callback.FilterTest(nullptr, &mtl, 0), c.shown);
        EXPECT_EQ(callback.FilterTest(nullptr, &mtl, 1), c.shownFiltered);
    }
}

TEST_F(MaterialPickerTest, TheFamilyRemembersPlaceDisplayAndSortOnlyWhenTheWindowGoes) {
    const Tab<Mtl*> none;
    {
        Lnt4MtlSelectDlgCB callback(none);
        SelectMaterialDialog picker(&callback);
        picker.AddSceneMaterials();
        host::ScriptModalDialog(
            Dlg::DialogId, {host::DragWindow(RECT{30, 40, 530, 500}), Click(Dlg::DisplaySubtreeId),
                            Click(Dlg::ByTypeId), Click(IDCANCEL)});
        EXPECT_EQ(picker.DoModal(), 2);
        EXPECT_EQ(picker.GetResult().Count(), 0);
    }
    Watched<Lnt4MtlAddDlgCB> callback(none);
    Pick(callback, {});
    EXPECT_EQ(callback.seen.window, (RECT{30, 40, 530, 500}));
    EXPECT_TRUE(callback.seen.subtree);
    EXPECT_TRUE(callback.seen.byType);
    EXPECT_EQ(callback.seen.rows.front(), At(0, multi));

    ResetMtlSelectDlgState();
    Pick(callback, {});
    EXPECT_FALSE(callback.seen.subtree);
    // Centred over the host's main window (1920 x 1080).
    const RECT& w = callback.seen.window;
    EXPECT_EQ((w.left + w.right) / 2, 960);
    EXPECT_EQ((w.top + w.bottom) / 2, 540);
}

TEST_F(MaterialPickerTest, AddOffersWhatTheListLacksAndDeleteWhatItHolds) {
    Tab<Mtl*> listed;
    listed.Append(1, &brick);
    listed.Append(1, &multi);
    Watched<Lnt4MtlAddDlgCB> add(listed);
    EXPECT_EQ(Pick(add, {Row(3)}), Mtls{sides});  // Clay, Glaze, Other, Sides, Toon
    // Multi cannot be picked, but its sub-materials keep their place below it.
    Pick(add, {Click(Dlg::DisplaySubtreeId)});
    EXPECT_EQ(add.seen.rows, (Names{At(1, clay), At(1, sides), At(2, clay), At(2, glaze),
                                    At(1, toon), At(0, other)}));
    Lnt4MtlDeleteDlgCB remove(listed);
    EXPECT_EQ(Pick(remove, {Row(1)}), Mtls{multi});  // Brick, Multi
}

TEST_F(MaterialPickerTest, ResizingKeepsTheAnchorsAndTheMinimumSize) {
    const Tab<Mtl*> none;
    Watched<Lnt4MtlSelectDlgCB> callback(none);
    Pick(callback, {});
    const Seen before = callback.seen;
    const LONG width = before.window.right - before.window.left;
    const LONG height = before.window.bottom - before.window.top;

    const RECT grown{10, 20, 10 + width + 100, 20 + height + 60};
    Pick(callback, {host::DragWindow(grown)});
    EXPECT_EQ(callback.seen.window, grown);
    auto moved = [](RECT r, LONG left, LONG top, LONG right, LONG bottom) {
        return RECT{r.left + left, r.top + top, r.right + right, r.bottom + bottom};
    };
    const std::vector<RECT> expected = {
        moved(before.controls[0], 0, 0, 100, 60),    // the list: all four sides
        moved(before.controls[1], 0, 60, 0, 60),     // Display Subtree: left and bottom
        moved(before.controls[2], 100, 0, 100, 0),   // All: top and right
        moved(before.controls[3], 100, 60, 100, 60)  // OK: right and bottom
    };
    EXPECT_EQ(callback.seen.controls, expected);

    // Dragged smaller than it opened, it stops at its first size.
    Pick(callback, {host::DragWindow(RECT{0, 0, 50, 50})});
    EXPECT_EQ(callback.seen.window, (RECT{0, 0, width, height}));
    EXPECT_EQ(callback.seen.controls, before.controls);
}

TEST_F(MaterialPickerTest, TheTemplateFollowsTheHostLanguage) {
    const Tab<Mtl*> none;
    for (const auto& [language, cancel] :
         {std::pair<LANGID, std::wstring>{1033, L"Cancel"},
          std::pair<LANGID, std::wstring>{1041, L"\u30AD\u30E3\u30F3\u30BB\u30EB"}}) {
        SCOPED_TRACE(language);
        host::SetHostLanguage(language);
        Watched<Lnt4MtlSelectDlgCB> callback(none);
        Pick(callback, {});
        EXPECT_EQ(callback.seen.cancelText, cancel);
    }
    host::SetHostLanguage(1033);
}

TEST_F(MaterialPickerTest, RowsAreCutTo255CharactersIndentationIncluded) {
    clay->SetName(std::wstring(300, L'C').c_str());
    const Tab<Mtl*> none;
    Watched<Lnt4MtlSelectDlgCB> callback(none);
    Pick(callback, {});
    ASSERT_GE(callback.seen.rows.size(), 2u);
    EXPECT_EQ(callback.seen.rows[1], std::wstring(255, L'C'));
    Pick(callback, {Click(Dlg::DisplaySubtreeId)});
    ASSERT_GE(callback.seen.rows.size(), 3u);
    EXPECT_EQ(callback.seen.rows[2], std::wstring(4, L' ') + std::wstring(251, L'C'));
}

TEST_F(MaterialPickerTest, DefaultCallbackAndAnEmptyPicker) {
    struct Plain : SelectMaterialDialogCallback {
        void Apply(const Tab<Mtl*>& result) override {
            HWND dialog = FindWindowW(L"#32770", nullptr);
            title = dialog->Text();
            filtersShown = (GetDlgItem(dialog, Dlg::FirstFilterId)->Style() & WS_VISIBLE) != 0;
            count = result.Count();
        }
        std::wstring title;
        bool filtersShown = true;
        int count = -1;
    } plain;
    SelectMaterialDialog picker(&plain);
    host::ScriptModalDialog(Dlg::DialogId, {Click(Dlg::AllId), Click(IDOK)});
    EXPECT_EQ(picker.DoModal(), 1);
    EXPECT_EQ(plain.title, L"Select some material");
    EXPECT_FALSE(plain.filtersShown);
    EXPECT_EQ(plain.count, 0);
}

}  // namespace
}  // namespace select_material_dialog_test
