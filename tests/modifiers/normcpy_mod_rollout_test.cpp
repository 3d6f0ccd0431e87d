#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/language.h"
#include "frame/module_seams.h"
#include "host/base/box3.h"
#include "host/core/command_panel.h"
#include "host/core/interface.h"
#include "host/core/language.h"
#include "host/pb2/iparam_block2.h"
#include "host/ref/hold.h"
#include "host/scene/host_viewport.h"
#include "host/scene/inode.h"
#include "host/scene/modifier_stack.h"
#include "host/scene/scene.h"
#include "host/scene/tri_object.h"
#include "host/testkit/test_meshes.h"
#include "host/ui/cust_button.h"
#include "host/ui/custom_controls.h"
#include "host/ui/pick_mode.h"
#include "host/win/button.h"
#include "host/win/message_pump.h"
#include "host/win/win_api.h"
#include "modifiers/lnt4_normcpy_mod.h"
#include "modifiers/lnt4_normcpy_mod_dlg_proc.h"
#include "tests/frame/language_reset.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/frame/rollout_languages.h"

namespace normcpy_mod_rollout_test {
namespace {

using Proc = Lnt4NormcpyModDlgProc;

// A smooth grid of cells x cells quads, raised at the inner vertices when bumped.
Mesh Grid(int cells, bool bumped) {
    Mesh mesh = *hostkit::MakeGridPlane(10.0f, cells);
    for (Face& f : mesh.faces)
        f.setSmGroup(1);
    if (bumped)
        for (int i : {5, 6, 9, 10})
            mesh.verts[static_cast<std::size_t>(i)].z = 6.0f;
    return mesh;
}

// A flat grid carrying the modifier, selected and edited in the modify panel, and a bumped
// grid of the same structure to copy from.
class NormcpyRollout : public ::testing::Test {
protected:
    void SetUp() override {
        GetCOREInterface()->GetMAXHWnd();
        host::RegisterCustomControls();
        node = MeshNode(L"Flat", Grid(3, false));
        source = MeshNode(L"Source", Grid(3, true));
        mod = static_cast<Lnt4NormcpyMod*>(GetLnt4NormcpyModDesc()->Create(FALSE));
        ASSERT_TRUE(host::AddModifier(node, mod));
        node->SetSelected(true);
    }
    void TearDown() override {
        host::ResetCommandPanel();
        host::PumpMessages();
        host::ClearUndo();
        host::ResetScene();
    }
    static host::SceneNode* MeshNode(const wchar_t* name, const Mesh& mesh) {
        auto* n = host::CreateNode(name);
        auto* tri = CreateNewTriObject();
        tri->GetMesh() = mesh;
        n->SetObjectRef(tri);  // the node owns it
        return n;
    }
    void Open() {
        node->EvalWorldState(0);
        GetCOREInterface7()->SetCurEditObject(mod, node);
        ASSERT_NE(GetNormcpyModDlgProc().Window(), nullptr);
    }
    IParamBlock2* Block() { return mod->GetParamBlock(0); }
    void Set(ParamID id, int value) {
        theHold.Suspend();
        Block()->SetValue(id, 0, value);
        theHold.Resume();
    }
    void SetSource(INode* n) {
        theHold.Suspend();
        Block()->SetValue(normcpy_object, 0, static_cast<ReferenceTarget*>(n));
        theHold.Resume();
    }
    HWND Item(int id) { return GetDlgItem(GetNormcpyModDlgProc().Window(), id); }
    bool Enabled(int id) { return IsWindowEnabled(Item(id)) != FALSE; }
    std::wstring Text(int id) {
        wchar_t text[256] = {};
        GetWindowTextW(Item(id), text, 256);
        return text;
    }
    ModContext* Context(INode* n) {
        ModContext* mc = nullptr;
        host::FindModifier(n, mod, nullptr, &mc);
        return mc;
    }

    host::SceneNode* node = nullptr;
    host::SceneNode* source = nullptr;
    Lnt4NormcpyMod* mod = nullptr;
};

TEST_F(NormcpyRollout, EditingOpensTheRolloutWithItsStatusAndEndingClosesIt) {
    Open();
    EXPECT_TRUE(mod->TestAFlag(A_MOD_BEING_EDITED));
    EXPECT_TRUE(mod->IsEdited());
    EXPECT_EQ(GetNormcpyModDlgProc().GetMod(), mod);
    EXPECT_EQ(Text(Proc::StatusTextId), L"Please select an object.");
    EXPECT_EQ(Text(Proc::ObjectPickId), L"None");
    host::ResetCommandPanel();
    EXPECT_FALSE(mod->TestAFlag(A_MOD_BEING_EDITED));
    EXPECT_FALSE(mod->IsEdited());
    EXPECT_EQ(GetNormcpyModDlgProc().Window(), nullptr);
}

// Each output's settings follow its switch; the display length needs a displayed output.
TEST_F(NormcpyRollout, SettingsAreEnabledOnlyWithTheirOutput) {
    Open();
    struct Case {
        const char* name;
        int click;  // a check box clicked before the row, 0 for none
        bool geomBlend, dispGeom, mapchBlend, channel, dispMapch, length;
    };
    for (const Case& c : {
             Case{"defaults", 0, true, true, false, false, false, false},
             Case{"geometry shown", 1004, true, true, false, false, false, true},
             Case{"geometry off", 1002, false, false, false, false, false, false},
             Case{"map channel on", 1003, false, false, true, true, true, false},
             Case{"map channel shown", 1005, false, false, true, true, true, true},
         }) {
        SCOPED_TRACE(c.name);
        if (c.click) {
            ASSERT_TRUE(host::ClickButton(Item(c.click)));
        }
        EXPECT_EQ(Enabled(1028), c.geomBlend);
        EXPECT_EQ(Enabled(1029), c.geomBlend);
        EXPECT_EQ(Enabled(1004), c.dispGeom);
        EXPECT_EQ(Enabled(1030), c.mapchBlend);
        EXPECT_EQ(Enabled(1032), c.channel);
        EXPECT_EQ(Enabled(1005), c.dispMapch);
        EXPECT_EQ(Enabled(1034), c.length);
    }
}

// The pick button takes the source in one undo step; the modified node itself would close a
// reference loop and is not offered.
TEST_F(NormcpyRollout, PickingTheSourceIsOneUndoStepAndTheStatusFollows) {
    Open();
    ASSERT_TRUE(host::ClickCustButton(Item(Proc::ObjectPickId)));
    ASSERT_NE(GetCOREInterface()->GetCurPickMode(), nullptr);
    EXPECT_TRUE(GetICustButton(Item(Proc::ObjectPickId))->IsChecked());
    EXPECT_TRUE(host::ScriptViewportClick(node));
    EXPECT_EQ(Block()->GetINode(normcpy_object, 0), nullptr);
    ASSERT_NE(GetCOREInterface()->GetCurPickMode(), nullptr);
    EXPECT_TRUE(host::ScriptViewportClick(source));
    EXPECT_EQ(GetCOREInterface()->GetCurPickMode(), nullptr);
    EXPECT_FALSE(GetICustButton(Item(Proc::ObjectPickId))->IsChecked());
    EXPECT_EQ(Block()->GetINode(normcpy_object, 0), source);
    EXPECT_EQ(Text(Proc::ObjectPickId), L"Source");
    node->EvalWorldState(0);
    EXPECT_EQ(Text(Proc::StatusTextId), L"Copy is possible.");

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Block()->GetINode(normcpy_object, 0), nullptr);
    EXPECT_EQ(Text(Proc::ObjectPickId), L"None");
    node->EvalWorldState(0);
    EXPECT_EQ(Text(Proc::StatusTextId), L"Please select an object.");

    // A second click on the button gives the pick up.
    ASSERT_TRUE(host::ClickCustButton(Item(Proc::ObjectPickId)));
    ASSERT_TRUE(host::ClickCustButton(Item(Proc::ObjectPickId)));
    EXPECT_EQ(GetCOREInterface()->GetCurPickMode(), nullptr);
}

// A Japanese start for one test.
class JapaneseRollout {
public:
    JapaneseRollout() {
        host::SetHostLanguage(lnt4test::JapaneseLanguage);
        ResetLanguageForTesting();
    }
    ~JapaneseRollout() {
        host::SetHostLanguage(lnt4test::EnglishLanguage);
        ResetLanguageForTesting();
    }

private:
    lnt4test::JapaneseRolloutIds ids{GetLnt4NormcpyModBlockDescs()[0]};
};

TEST_F(NormcpyRollout, TheJapaneseInterfaceShowsTheJapaneseStatus) {
    JapaneseRollout japanese;
    Open();
    EXPECT_EQ(Text(Proc::StatusTextId), L"オブジェクトを選択してください。");
    SetSource(source);
    node->EvalWorldState(0);
    EXPECT_EQ(Text(Proc::StatusTextId), L"コピー可能です。");
    host::ResetCommandPanel();
}

// Both languages' dialogs hold the same controls in the same places.
TEST(NormcpyRolloutDialogs, BothLanguagesHoldTheSameControls) {
    EXPECT_EQ(lnt4test::ControlsOfBothLanguages(9140),
              (std::vector<int>{1001, 1006, 1002, 1028, 1029, 1003, 1030, 1031, 1032, 1033, 1004,
                                1005, 1034, 1035}));
}

// One modifier on two selected nodes, one matching the source and one not.
TEST_F(NormcpyRollout, StatusCountsTheSelectedApplicationsThatCanCopy) {
    host::SceneNode* other = MeshNode(L"Other", Grid(4, false));
    ASSERT_TRUE(host::AddModifier(other, mod));
    other->SetSelected(true);
    SetSource(source);
    other->EvalWorldState(0);
    Open();
    EXPECT_EQ(Text(Proc::StatusTextId), L"Available for copy : 1 / Selected : 2");

    other->SetSelected(false);
    mod->RefreshStatusText();
    EXPECT_EQ(Text(Proc::StatusTextId), L"Copy is possible.");
    node->SetSelected(false);
    other->SetSelected(true);
    mod->RefreshStatusText();
    EXPECT_EQ(Text(Proc::StatusTextId), L"Geometric structure does not match.");
}

// What the viewport shows of the copied normals, and the box that holds it.
class NormcpyDisplay : public NormcpyRollout {
protected:
    void SetUp() override {
        NormcpyRollout::SetUp();
        node->SetNodeTM(0, TransMatrix(Point3(100.0f, 0.0f, 0.0f)));
        SetSource(source);
        Set(normcpy_dispGeomEnable, 1);
        Set(normcpy_mapchEnable, 1);
        Set(normcpy_dispMapchEnable, 1);
        theHold.Suspend();
        Block()->SetValue(normcpy_dispLength, 0, 2.0f);
        theHold.Resume();
    }
    std::vector<host::HostGraphicsWindow::Line> Drawn() {
        host::HostViewport viewport;
        const DWORD limits = viewport.getGW()->getRndLimits();
        EXPECT_EQ(mod->Display(0, node, &viewport, 0, Context(node)), 0);
        EXPECT_EQ(viewport.getGW()->getRndLimits(), limits) << "the display restores the limits";
        return viewport.getGW()->DrawnLines();
    }
    Box3 Bounds() {
        Box3 box;
        host::HostViewport viewport;
        mod->GetWorldBoundBox(0, node, &viewport, box, Context(node));
        return box;
    }
};

TEST_F(NormcpyDisplay, DrawsTheCopiedNormalsUnlitInWorldSpace) {
    Open();
    node->EvalWorldState(0);
    const std::vector<host::HostGraphicsWindow::Line> lines = Drawn();
    Mesh bumped = Grid(3, true);
    MeshNormalSpec expected;
    expected.SetParent(&bumped);
    expected.CheckNormals();
    // One geometry segment per vertex (the grid is smooth), one map segment per corner.
    const int vertexCount = bumped.getNumVerts();
    const int cornerCount = 3 * bumped.getNumFaces();
    ASSERT_EQ(static_cast<int>(lines.size()), vertexCount + cornerCount);
    const Point3 offset(100.0f, 0.0f, 0.0f);
    const Mesh flat = Grid(3, false);
    auto expectSegment = [&](const host::HostGraphicsWindow::Line& line, int vertex,
                             const Point3& normal) {
        const Point3 from = flat.getVert(vertex) + offset;
        EXPECT_NEAR(Length(line.from - from), 0.0f, 1e-4f);
        EXPECT_NEAR(Length(line.to - (from + normal * 2.0f)), 0.0f, 1e-4f);
        EXPECT_EQ(line.limits & GW_ILLUM, 0u);
    };
    // Geometry normals first, by vertex; then every corner's map-channel normal.
    for (int f = 0; f < bumped.getNumFaces(); ++f)
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << "face " << f << " corner " << k);
            const int vertex = static_cast<int>(bumped.faces[static_cast<std::size_t>(f)].v[k]);
            const host::HostGraphicsWindow::Line& geometry =
                lines[static_cast<std::size_t>(vertex)];
            expectSegment(geometry, vertex, expected.GetNormal(f, k));
            EXPECT_EQ(geometry.color, Point3(0.0f, 0.0f, 1.0f));
            const host::HostGraphicsWindow::Line& channel =
                lines[static_cast<std::size_t>(vertexCount + 3 * f + k)];
            expectSegment(channel, vertex, expected.GetNormal(f, k));
            EXPECT_EQ(channel.color, Point3(1.0f, 1.0f, 1.0f));  // interface colour 36
        }
    Box3 drawn;
    for (const host::HostGraphicsWindow::Line& line : lines) {
        drawn += line.from;
        drawn += line.to;
    }
    const Box3 box = Bounds();
    EXPECT_NEAR(Length(box.pmin - drawn.pmin), 0.0f, 1e-4f);
    EXPECT_NEAR(Length(box.pmax - drawn.pmax), 0.0f, 1e-4f);
}

// Nothing is drawn unless the modifier is edited, the node selected and an output shown.
TEST_F(NormcpyDisplay, DrawsNothingOutsideTheEditOfASelectedNode) {
    node->EvalWorldState(0);
    EXPECT_TRUE(Drawn().empty());  // not edited
    EXPECT_TRUE(Bounds().IsEmpty());
    Open();
    EXPECT_FALSE(Drawn().empty());
    node->SetSelected(false);
    EXPECT_TRUE(Drawn().empty());
    EXPECT_TRUE(Bounds().IsEmpty());
    node->SetSelected(true);
    Set(normcpy_dispGeomEnable, 0);
    Set(normcpy_dispMapchEnable, 0);
    node->EvalWorldState(0);
    EXPECT_TRUE(Drawn().empty());
    EXPECT_TRUE(Bounds().IsEmpty());
}

}  // namespace
}  // namespace normcpy_mod_rollout_test
