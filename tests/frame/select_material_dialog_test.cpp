#include "frame/select_material_dialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "frame/class_desc_accessors.h"
#include "frame/lnt4_class_desc.h"
#include "host/core/interface.h"
#include "host/scene/inode.h"
#include "host/scene/scene.h"
#include "host/shade/multi_mtl.h"
#include "host/shade/std_mtl.h"
#include "host/testkit/host_fixture.h"
#include "host/win/win_api.h"
#include "tests/frame/plugin_test_env.h"

namespace select_material_dialog_test {
namespace {

using Mtls = std::vector<Mtl*>;

// A material of another product's toon class, which holds sub-materials of its own.
class ForeignToonMtl : public MultiMtl {
public:
    ForeignToonMtl() : MultiMtl(1) {}
    Class_ID ClassID() override { return Class_ID(0x20101757, 0x081454de); }
    BOOL IsMultiMtl() override { return FALSE; }
};

// The scene: "Brick" on two nodes, a multi-material "Multi" of "Clay" and the toon material
// "Toon", and a foreign toon material "Other" holding "Inner".
class MaterialPickerTest : public host::HostFixture {
protected:
    void SetUp() override {
        GetCOREInterface()->GetMAXHWnd();
        HostFixture::SetUp();
        ResetMtlSelectDlgState();
        brick = Named(NewDefaultStdMat(), L"Brick");
        clay = Named(NewDefaultStdMat(), L"Clay");
        toon = Named(static_cast<Mtl*>(GetLnt4MtlDesc()->Create(FALSE)), L"Toon");
        multi = NewDefaultMultiMtl(2);
        multi->SetName(L"Multi");
        multi->SetSubMtl(0, clay);
        multi->SetSubMtl(1, toon);
        host::CreateNode(L"Wall")->SetMtl(brick);
        host::CreateNode(L"Pot")->SetMtl(multi);
        host::CreateNode(L"Jar")->SetMtl(brick);
        inner = Named(NewDefaultStdMat(), L"Inner");
        other = new ForeignToonMtl();  // the node's reference keeps it
        other->SetName(L"Other");
        other->SetSubMtl(0, inner);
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
        host::ScriptModalDialog(SelectMaterialDialog::DialogId, actions);
        EXPECT_EQ(picker.DoModal(), 1);
        return Mtls(picker.GetResult().begin(), picker.GetResult().end());
    }
    static host::DialogAction Row(int row) {
        return host::SelectRow(SelectMaterialDialog::ListId, row);
    }

    Mtl* brick = nullptr;
    Mtl* clay = nullptr;
    Mtl* toon = nullptr;
    MultiMtl* multi = nullptr;
    Mtl* inner = nullptr;
    ForeignToonMtl* other = nullptr;
};

TEST_F(MaterialPickerTest, SceneMaterialsAreListedOnceAndToonSubMaterialsNever) {
    const Tab<Mtl*> none;
    Lnt4MtlSelectDlgCB callback(none);
    SelectMaterialDialog picker(&callback);
    picker.AddSceneMaterials();
    for (Mtl* mtl : {brick, clay, toon, static_cast<Mtl*>(multi), static_cast<Mtl*>(other)})
        EXPECT_GE(picker.FindItem(mtl), 0);
    EXPECT_EQ(picker.FindItem(inner), -1);

    // Rows in name order: Brick (once for two nodes), Clay, Multi, Other, Toon.
    EXPECT_EQ(Pick(callback, {Row(4)}), Mtls{toon});
    EXPECT_EQ(Pick(callback, {Row(0)}), Mtls{brick});
}

TEST_F(MaterialPickerTest, TheToonFilterKeepsOnlyToonMaterialsAndIsRemembered) {
    const Tab<Mtl*> none;
    Lnt4MtlSelectDlgCB callback(none);
    EXPECT_EQ(Pick(callback, {host::ClickControl(SelectMaterialDialog::FirstFilterId), Row(0)}),
              Mtls{toon});
    EXPECT_EQ(Pick(callback, {Row(0)}), Mtls{toon});  // the next picker opens filtered
    EXPECT_EQ(Pick(callback, {host::ClickControl(SelectMaterialDialog::FirstFilterId), Row(0)}),
              Mtls{brick});
}

TEST_F(MaterialPickerTest, AddOffersWhatTheListLacksAndDeleteWhatItHolds) {
    Tab<Mtl*> listed;
    listed.Append(1, &brick);
    listed.Append(1, &clay);
    Lnt4MtlAddDlgCB add(listed);
    EXPECT_EQ(Pick(add, {Row(2)}), Mtls{toon});  // Multi, Other, Toon
    Lnt4MtlDeleteDlgCB remove(listed);
    EXPECT_EQ(Pick(remove, {Row(1)}), Mtls{clay});  // Brick, Clay
}

TEST_F(MaterialPickerTest, CancelReturnsNothing) {
    const Tab<Mtl*> none;
    Lnt4MtlSelectDlgCB callback(none);
    SelectMaterialDialog picker(&callback);
    picker.AddMaterial(brick);
    host::ScriptModalDialog(SelectMaterialDialog::DialogId, {Row(0), host::ClickControl(IDCANCEL)});
    EXPECT_EQ(picker.DoModal(), 2);
    EXPECT_EQ(picker.GetResult().Count(), 0);
}

}  // namespace
}  // namespace select_material_dialog_test
