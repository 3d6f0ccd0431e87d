#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include "frame/language.h"
#include "frame/module_seams.h"
#include "host/base/strings.h"
#include "host/base/tab.h"
#include "host/notify/notify.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/ref/hold.h"
#include "host/ref/post_load_callback.h"
#include "host/ref/remap_dir.h"
#include "host/ref/single_ref_maker.h"
#include "host/scene/camera_object.h"
#include "host/scene/derived_object.h"
#include "host/scene/host_viewport.h"
#include "host/scene/inode.h"
#include "host/scene/mesh_normals.h"
#include "host/scene/modifier_stack.h"
#include "host/scene/scene.h"
#include "host/scene/simple_camera.h"
#include "host/scene/tri_object.h"
#include "host/scenefile/chunk_io.h"
#include "host/ui/color_manager.h"
#include "modifiers/lnt4_persp_cam_mod.h"
#include "modifiers/lnt4_persp_obj_mod.h"
#include "modifiers/lnt4_persp_sw_point.h"
#include "modifiers/switch_point_deformer.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/host/ref/message_listener.h"

namespace camera_modifiers_test {
namespace {

constexpr double Pi = std::numbers::pi;

double TanHalfDeg(double deg) {
    return std::tan(deg * Pi / 360.0);
}

// A 45-degree camera at (0, -300, 0) looking along +Y, and a mesh of points in front of it,
// deformed through a camera modifier and an object modifier bound to it.
class PerspectiveModifiers : public ::testing::Test {
protected:
    void SetUp() override {
        auto* camera = new host::SimpleCamera();  // the node's reference owns it
        camera->SetFOV(static_cast<float>(Pi / 4));
        cameraNode = host::CreateNode(L"Camera");
        cameraNode->SetObjectRef(camera);
        cameraNode->SetNodeTM(0, host::LookAtTM(Point3(0, -300, 0), Point3(0, 0, 0)));

        auto* tri = CreateNewTriObject();
        Mesh& mesh = tri->GetMesh();
        mesh.setNumVerts(static_cast<int>(points.size()));
        for (int i = 0; i < mesh.getNumVerts(); ++i)
            mesh.setVert(i, points[static_cast<std::size_t>(i)]);
        mesh.setNumFaces(1);
        mesh.faces[0].setVerts(0, 1, 2);
        objectNode = host::CreateNode(L"Object");
        objectNode->SetObjectRef(tri);

        camMod = static_cast<Lnt4PerspectiveCamMod*>(GetLnt4PerspectiveCamModDesc()->Create(FALSE));
        ASSERT_TRUE(host::AddModifier(cameraNode, camMod));
        objMod = static_cast<Lnt4PerspectiveObjMod*>(GetLnt4PerspectiveObjModDesc()->Create(FALSE));
        objMod->BindObjMod(camMod, cameraNode);
        ASSERT_TRUE(host::AddModifier(objectNode, objMod));
    }
    void TearDown() override {
        host::ClearPostLoadCallbacks();
        host::ResetScene();
    }

    Lnt4PerspectiveSWPoint* SWPoint(int i) { return AsSWPoint(camMod->SWPoints()[i]); }
    Point3 Evaluated(int i) {
        ObjectState os = objectNode->EvalWorldState(0);
        auto* tri = dynamic_cast<TriObject*>(os.obj);
        return tri ? tri->GetMesh().getVert(i) : Point3(-1e9f, -1e9f, -1e9f);
    }

    // World points in front of the camera: depth is y + 300, camera x is world x and
    // camera y is world z.
    std::vector<Point3> points{{10, -100, 5}, {-20, 50, 15}, {30, 300, -10}};
    SingleRefMaker keep;  // holds a copy made by a test
    host::SceneNode* cameraNode = nullptr;
    INode* objectNode = nullptr;
    Lnt4PerspectiveCamMod* camMod = nullptr;
    Lnt4PerspectiveObjMod* objMod = nullptr;
};

TEST_F(PerspectiveModifiers, ANewCameraModifierHasOneNamedSwitchPoint) {
    ASSERT_EQ(camMod->SWPoints().size(), 1u);
    EXPECT_STREQ(SWPoint(0)->GetSWPointName(), L"Point1");
    EXPECT_EQ(camMod->SubAnimName(0), L"Basic Parameters");
    EXPECT_EQ(camMod->SubAnimName(1), L"POINT1");
    EXPECT_EQ(camMod->SelectedSWPoint(), 0);
    const std::wstring id = camMod->GetIdString();
    EXPECT_EQ(id.size(), 16u);
    EXPECT_EQ(id.find_first_not_of(L"0123456789abcdef"), std::wstring::npos);
}

// Every parameter of the camera modifier and of its switch points has its label text.
TEST_F(PerspectiveModifiers, EveryParameterHasItsLabel) {
    for (IParamBlock2* block : {camMod->GetParamBlock(0), SWPoint(0)->GetParamBlock(0)}) {
        ParamBlockDesc2* desc = block->GetDesc();
        for (int i = 0; i < desc->Count(); ++i) {
            const ParamDef* def = desc->GetParamDefByIndex(i);
            SCOPED_TRACE(def->local_name);
            EXPECT_FALSE(StringOrEmpty(def->local_name).empty());
        }
    }
}

// The default switch point (100 units, 45 degrees) on a 45-degree camera moves nothing;
// a narrower angle there scales every point by the camera's frame over the path's at the
// point's depth, computed here from the switch point's values.
TEST_F(PerspectiveModifiers, DeformsTheObjectAsTheCameraSeesIt) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Length(Evaluated(i) - points[static_cast<std::size_t>(i)]), 0.0f, 1e-3f) << i;

    SWPoint(0)->GetParamBlock(0)->SetValue(swpoint_fov, 0, 30.0f);
    const double s = TanHalfDeg(30);
    for (int i = 0; i < 3; ++i) {
        const Point3 p = points[static_cast<std::size_t>(i)];
        const double depth = p.y + 300;
        // The path's half width: s times the depth up to the extra key at 200, then the
        // last slope (s again) beyond it.
        const double scale = TanHalfDeg(45) * depth / (s * depth);
        const Point3 got = Evaluated(i);
        EXPECT_NEAR(got.x, p.x * scale, 1e-2) << i;
        EXPECT_NEAR(got.y, p.y, 1e-2) << i;
        EXPECT_NEAR(got.z, p.z * scale, 1e-2) << i;
    }
}

// The modifier's origin offset moves points at the camera plane by the offset itself, and
// less with depth, down to nothing at the first switch point (here beyond the first two
// points; with the camera's own angle nothing is scaled).
TEST_F(PerspectiveModifiers, TheOriginOffsetShiftsPointsByLessWithDepth) {
    SWPoint(0)->GetParamBlock(0)->SetValue(swpoint_rangeValue, 0, 400.0f);
    camMod->GetParamBlock(0)->SetValue(perspcam_offsetH, 0, 10.0f);
    camMod->GetParamBlock(0)->SetValue(perspcam_offsetV, 0, 4.0f);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Point3 p = points[static_cast<std::size_t>(i)];
        const double left = 1.0 - (p.y + 300) / 400.0;  // of the offset at this depth
        const Point3 got = Evaluated(i);
        EXPECT_NEAR(got.x, p.x + 10.0 * left, 1e-2);
        EXPECT_NEAR(got.y, p.y, 1e-2);
        EXPECT_NEAR(got.z, p.z + 4.0 * left, 1e-2);
    }
}

// With "Recalculate Normals" a mesh's explicit normals are dropped, so that the host builds
// them again from the moved faces; without it they are kept, built out and marked as
// carried by a modifier.
TEST_F(PerspectiveModifiers, RecalculateNormalsDropsTheExplicitNormals) {
    for (int recalc : {0, 1}) {
        SCOPED_TRACE(recalc);
        camMod->GetParamBlock(0)->SetValue(perspcam_recalcNormal, 0, recalc);
        TriObject* tri = CreateNewTriObject();
        Mesh& mesh = tri->GetMesh();
        mesh.setNumVerts(3);
        for (int i = 0; i < 3; ++i)
            mesh.setVert(i, points[static_cast<std::size_t>(i)]);
        mesh.setNumFaces(1);
        mesh.faces[0].setVerts(0, 1, 2);
        mesh.SpecifyNormals();
        ObjectState os(tri);
        ModContext mc;
        camMod->DeformObject(0, mc, &os, objectNode, cameraNode);
        const MeshNormalSpec* normals = mesh.GetSpecifiedNormals();
        if (recalc) {
            EXPECT_TRUE(normals == nullptr || normals->GetNumNormals() == 0);
        } else {
            ASSERT_NE(normals, nullptr);
            EXPECT_GT(normals->GetNumNormals(), 0);
            EXPECT_TRUE(normals->GetFlag(MESH_NORMAL_MODIFIER_SUPPORT));
        }
        tri->DeleteThis();
    }
}

// The object modifier without a camera modifier or camera node leaves the object alone.
TEST_F(PerspectiveModifiers, AnUnboundObjectModifierChangesNothing) {
    SWPoint(0)->GetParamBlock(0)->SetValue(swpoint_fov, 0, 30.0f);
    objMod->BindObjMod(nullptr, cameraNode);
    EXPECT_EQ(Evaluated(0), points[0]);
}

// Scripts replace the list: an empty slot and an object of another class are no switch
// points, so the path is built from the real ones alone.
TEST_F(PerspectiveModifiers, EmptySlotsAndOtherObjectsAreNoSwitchPoints) {
    auto* narrow =
        static_cast<Lnt4PerspectiveSWPoint*>(GetLnt4PerspectiveSWPointDesc()->Create(FALSE));
    narrow->GetParamBlock(0)->SetValue(swpoint_fov, 0, 30.0f);
    auto* stranger = static_cast<ReferenceTarget*>(GetLnt4PerspectiveObjModDesc()->Create(FALSE));
    Tab<ReferenceTarget*> list;
    for (ReferenceTarget* entry :
         {static_cast<ReferenceTarget*>(nullptr), static_cast<ReferenceTarget*>(narrow), stranger})
        list.Append(1, &entry);
    FPParams params(1, TYPE_REFTARG_TAB, &list);
    FPValue result;
    ASSERT_EQ(camMod->Invoke(perspcam_setSWPoints, result, &params), FPS_OK);
    EXPECT_EQ(camMod->SWPoints(), (std::vector<ReferenceTarget*>{nullptr, narrow, nullptr}));
    ASSERT_EQ(camMod->Invoke(perspcam_getSWPoints, result), FPS_OK);
    ASSERT_EQ(result.type, TYPE_REFTARG_TAB);
    ASSERT_EQ(result.r_tab->Count(), 3);
    EXPECT_EQ((*result.r_tab)[1], narrow);
    stranger->DeleteThis();

    const double scale = TanHalfDeg(45) / TanHalfDeg(30);
    EXPECT_NEAR(Evaluated(0).x, points[0].x * scale, 1e-2);
}

// Replacing the list is one undo step.
TEST_F(PerspectiveModifiers, ReplacingTheListIsUndone) {
    ReferenceTarget* first = camMod->SWPoints()[0];
    auto* other =
        static_cast<Lnt4PerspectiveSWPoint*>(GetLnt4PerspectiveSWPointDesc()->Create(FALSE));
    theHold.Begin();
    camMod->SetSWPointList({other, first}, 1);
    theHold.Accept(L"Switch Point Change");
    EXPECT_EQ(camMod->SWPoints(), (std::vector<ReferenceTarget*>{other, first}));
    EXPECT_EQ(camMod->SelectedSWPoint(), 1);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(camMod->SWPoints(), (std::vector<ReferenceTarget*>{first}));
    EXPECT_EQ(camMod->SelectedSWPoint(), 0);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(camMod->SWPoints(), (std::vector<ReferenceTarget*>{other, first}));
}

// The undo record keeps the switch points a change took out; one deleted outright all the
// same comes back as an empty slot, never as a pointer to what is gone.
TEST_F(PerspectiveModifiers, ASwitchPointDeletedOutrightComesBackAsAnEmptySlot) {
    ReferenceTarget* first = camMod->SWPoints()[0];
    auto* other =
        static_cast<Lnt4PerspectiveSWPoint*>(GetLnt4PerspectiveSWPointDesc()->Create(FALSE));
    theHold.Begin();
    camMod->SetSWPointList({other}, 0);
    theHold.Accept(L"Switch Point Change");
    first->DeleteMe();
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(camMod->SWPoints(), (std::vector<ReferenceTarget*>{nullptr}));
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(camMod->SWPoints(), (std::vector<ReferenceTarget*>{other}));
}

// A new list tells the modifier's dependents that its sub-animations changed (the track
// view and the scripts see the new switch points).
TEST_F(PerspectiveModifiers, ANewListIsAStructureChange) {
    host_test::MessageListener listener;
    listener.SetRef(camMod);
    auto* other =
        static_cast<Lnt4PerspectiveSWPoint*>(GetLnt4PerspectiveSWPointDesc()->Create(FALSE));
    camMod->SetSWPointList({camMod->SWPoints()[0], other}, 0);
    EXPECT_TRUE(listener.Heard(REFMSG_SUBANIM_STRUCTURE_CHANGED));
    listener.SetRef(nullptr);
}

// A range object places its switch point at its own depth, never nearer than the
// previous one.
TEST_F(PerspectiveModifiers, ARangeObjectPlacesItsSwitchPoint) {
    auto* marker = host::CreateNode(L"Marker");
    marker->SetNodeTM(0, TransMatrix(Point3(40, 100, 0)));  // depth 400
    IParamBlock2* block = SWPoint(0)->GetParamBlock(0);
    block->SetValue(swpoint_rangeType, 0, 1);
    SWPoint(0)->SetSWPointRangeObject(marker);
    const PerspectiveDeformer d = camMod->BuildDeformer(0, cameraNode);
    ASSERT_FALSE(d.Empty());
    EXPECT_NEAR(d.Keys()[0].distance, 400.0f, 1e-3f);

    marker->SetNodeTM(0, TransMatrix(Point3(0, -400, 0)));  // behind the camera
    EXPECT_NEAR(camMod->BuildDeformer(0, cameraNode).Keys()[0].distance, 0.0f, 1e-3f);
}

// An animated range object limits how long the evaluated path holds, but not the camera
// modifier's own validity: its moves reach the modifier as changes of the switch point.
TEST_F(PerspectiveModifiers, AMovingRangeObjectNarrowsThePathNotTheModifier) {
    auto* marker = host::CreateNode(L"Marker");
    marker->AddNodeTMKey(0, TransMatrix(Point3(0, 0, 0)));
    marker->AddNodeTMKey(1000, TransMatrix(Point3(0, 100, 0)));
    IParamBlock2* block = SWPoint(0)->GetParamBlock(0);
    block->SetValue(swpoint_rangeType, 0, 1);
    SWPoint(0)->SetSWPointRangeObject(marker);

    EXPECT_EQ(camMod->LocalValidity(500), FOREVER);
    Interval path = FOREVER;
    camMod->EvaluateSWPoints(500, path);
    EXPECT_TRUE(path.InInterval(500));
    EXPECT_NE(path, FOREVER);
}

// Moving the range object changes the deformed object; deleting it leaves the switch point
// without one (nothing reads the deleted node), and the deformed object shows that at once.
TEST_F(PerspectiveModifiers, TheRangeObjectIsWatched) {
    auto* marker = host::CreateNode(L"Marker");
    marker->SetNodeTM(0, TransMatrix(Point3(0, 0, 0)));  // depth 300
    IParamBlock2* block = SWPoint(0)->GetParamBlock(0);
    block->SetValue(swpoint_rangeType, 0, 1);
    block->SetValue(swpoint_rangeObject, 0, static_cast<ReferenceTarget*>(marker));
    // A narrower second stretch, 100 beyond the range object.
    auto* second =
        static_cast<Lnt4PerspectiveSWPoint*>(GetLnt4PerspectiveSWPointDesc()->Create(FALSE));
    second->GetParamBlock(0)->SetValue(swpoint_fov, 0, 20.0f);
    camMod->SetSWPointList({camMod->SWPoints()[0], second}, 0);
    const Point3 before = Evaluated(2);
    marker->SetNodeTM(0, TransMatrix(Point3(0, 100, 0)));  // depth 400
    EXPECT_NEAR(camMod->BuildDeformer(0, cameraNode).Keys()[0].distance, 400.0f, 1e-3f);
    const Point3 moved = Evaluated(2);
    EXPECT_NE(moved, before);

    ASSERT_TRUE(host::DeleteNode(marker));
    EXPECT_EQ(SWPoint(0)->GetSWPointRangeObject(), nullptr);
    const Point3 afterDeletion = Evaluated(2);
    EXPECT_TRUE(std::isfinite(afterDeletion.x));
    // What a change of the modifier itself makes it evaluate again.
    camMod->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_EQ(afterDeletion, Evaluated(2));
    EXPECT_NE(afterDeletion, moved);
}

// Copies of a switch point watch its range node as it does, and each forgets the node when
// it is deleted: nothing reads the freed node on the next evaluation.
TEST_F(PerspectiveModifiers, CopiesForgetADeletedRangeObject) {
    struct Case {
        const char* name;
        std::function<Lnt4PerspectiveSWPoint*()> copy;
    };
    const Case cases[] = {
        {"switch point clone",
         [this] { return static_cast<Lnt4PerspectiveSWPoint*>(CloneRefHierarchy(SWPoint(0))); }},
        {"camera modifier clone",
         [this] {
             auto* mod = static_cast<Lnt4PerspectiveCamMod*>(CloneRefHierarchy(camMod));
             keep.ReplaceReference(0, mod);
             return AsSWPoint(mod->SWPoints()[0]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* marker = host::CreateNode(L"Marker");
        marker->SetNodeTM(0, TransMatrix(Point3(0, 100, 0)));  // depth 400
        SWPoint(0)->GetParamBlock(0)->SetValue(swpoint_rangeType, 0, 1);
        SWPoint(0)->SetSWPointRangeObject(marker);
        ASSERT_EQ(SWPoint(0)->GetSWPointRangeObject(), marker);
        Lnt4PerspectiveSWPoint* copy = c.copy();
        ASSERT_NE(copy, nullptr);
        if (!keep.GetRef()) keep.ReplaceReference(0, copy);
        EXPECT_EQ(copy->GetSWPointRangeObject(), marker);

        theHold.Begin();
        ASSERT_TRUE(host::DeleteNode(marker));
        theHold.Accept(L"Delete");
        for (Lnt4PerspectiveSWPoint* point : {SWPoint(0), copy}) {
            EXPECT_EQ(point->GetSWPointRangeObject(), nullptr);
            Interval valid = FOREVER;
            SWPointValues values;
            EvaluateSWPoint(*point, 0, valid, values);
            EXPECT_EQ(values.rangeNode, nullptr);
        }
        // Undoing the deletion gives both their node back.
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(SWPoint(0)->GetSWPointRangeObject(), marker);
        EXPECT_EQ(copy->GetSWPointRangeObject(), marker);
        ASSERT_TRUE(host::Redo());
        EXPECT_EQ(copy->GetSWPointRangeObject(), nullptr);
        keep.ReplaceReference(0, nullptr);
        host::ClearUndo();
    }
}

// Any node can be the range object: the switch point's own camera and the objects its
// camera deforms as well as any other. Ranging on a node gives the path that ranging by
// value to the node's depth gives, and moving the node passes one change on (the change
// that comes back from the camera and the deformed object ends at the switch point); other
// changes of the node are not passed on.
TEST_F(PerspectiveModifiers, AnyNodeIsARangeObject) {
    Lnt4PerspectiveSWPoint* point = SWPoint(0);
    IParamBlock2* block = point->GetParamBlock(0);
    block->SetValue(swpoint_fov, 0, 30.0f);
    auto* marker = host::CreateNode(L"Marker");
    marker->SetNodeTM(0, TransMatrix(Point3(0, 100, 0)));
    // The object's node sits at the origin, 300 in front of the camera; the camera at 0.
    const struct Case {
        INode* node;
        float depth;
        Point3 movedTo;
    } cases[] = {{cameraNode, 0.0f, Point3(0, -310, 0)},
                 {objectNode, 300.0f, Point3(0, 20, 0)},
                 {marker, 400.0f, Point3(0, 150, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(host::ToUtf8(c.node->GetName()));
        block->SetValue(swpoint_rangeType, 0, 0);
        block->SetValue(swpoint_rangeValue, 0, c.depth);
        const Point3 byValue = Evaluated(1);

        block->SetValue(swpoint_rangeType, 0, 1);
        point->SetSWPointRangeObject(c.node);
        EXPECT_EQ(point->GetSWPointRangeObject(), c.node);
        EXPECT_EQ(block->GetINode(swpoint_rangeObject, 0), c.node);
        EXPECT_NEAR(camMod->BuildDeformer(0, cameraNode).Keys()[0].distance, c.depth, 1e-3f);
        const Point3 byObject = Evaluated(1);
        EXPECT_NEAR(Length(byObject - byValue), 0.0f, 1e-3f);

        host_test::MessageListener heard;
        heard.SetRef(point);
        const auto changes = [&] { return std::ranges::count(heard.heard, REFMSG_CHANGE); };
        c.node->NotifyDependents(FOREVER, PART_GEOM | PART_TOPO, REFMSG_CHANGE);
        EXPECT_EQ(changes(), 0);  // only moves and deletion are passed on
        Matrix3 was = c.node->GetNodeTM(0);
        Matrix3 moved = TransMatrix(c.movedTo);
        c.node->SetNodeTM(0, moved);
        EXPECT_EQ(changes(), 1);
        EXPECT_TRUE(std::isfinite(Evaluated(1).x));
        c.node->SetNodeTM(0, was);
        EXPECT_EQ(Evaluated(1), byObject);
    }
}

// Deleting a range object that the camera modifier deforms, or the camera itself, reaches
// the switch point through its monitor while the modifier's own objects go: the switch point
// forgets a deleted object, and the camera goes with its modifier and switch points.
TEST_F(PerspectiveModifiers, DeletingARangeObjectThatMovesWithTheModifier) {
    Lnt4PerspectiveSWPoint* point = SWPoint(0);
    point->GetParamBlock(0)->SetValue(swpoint_rangeType, 0, 1);
    auto* ball = host::CreateNode(L"Ball");
    auto* tri = CreateNewTriObject();
    tri->GetMesh().setNumVerts(1);
    ball->SetObjectRef(tri);
    auto* ballMod =
        static_cast<Lnt4PerspectiveObjMod*>(GetLnt4PerspectiveObjModDesc()->Create(FALSE));
    ballMod->BindObjMod(camMod, cameraNode);
    ASSERT_TRUE(host::AddModifier(ball, ballMod));
    point->SetSWPointRangeObject(ball);
    ASSERT_TRUE(host::DeleteNode(ball));
    EXPECT_EQ(point->GetSWPointRangeObject(), nullptr);
    EXPECT_TRUE(std::isfinite(Evaluated(1).x));

    point->SetSWPointRangeObject(cameraNode);
    ASSERT_TRUE(host::DeleteNode(cameraNode));
    EXPECT_EQ(Evaluated(1), points[1]);
}

// The selected camera shows its path over the scene: a closed frame per switch point at
// its depth, in the selected colour for the selected one, and the corners' paths from the
// camera through every key to the extrapolated one. An empty slot has no key.
TEST_F(PerspectiveModifiers, TheSelectedCameraShowsThePathOfItsSwitchPoints) {
    auto* narrow =
        static_cast<Lnt4PerspectiveSWPoint*>(GetLnt4PerspectiveSWPointDesc()->Create(FALSE));
    narrow->GetParamBlock(0)->SetValue(swpoint_fov, 0, 30.0f);
    auto* wide =
        static_cast<Lnt4PerspectiveSWPoint*>(GetLnt4PerspectiveSWPointDesc()->Create(FALSE));
    camMod->SetSWPointList({nullptr, narrow, wide}, 2);
    host::HostViewport view;
    host::HostGraphicsWindow* gw = view.getGW();
    const DWORD limits = gw->getRndLimits();
    camMod->Display(0, cameraNode, &view, 0, nullptr);
    EXPECT_TRUE(gw->DrawnPolylines().empty());  // not selected

    cameraNode->SetSelected(true);
    camMod->Display(0, cameraNode, &view, 0, nullptr);
    EXPECT_EQ(gw->getRndLimits(), limits);
    const double aspect = 4.0 / 3.0;
    const double hw0 = TanHalfDeg(30) * 100;
    const double slope = TanHalfDeg(45);
    const Point3 extraColor = (GetUIColor(41) + GetUIColor(0)) * 0.5f;
    std::vector<const host::HostGraphicsWindow::Polyline*> frames;
    std::vector<const host::HostGraphicsWindow::Polyline*> paths;
    for (const host::HostGraphicsWindow::Polyline& drawn : gw->DrawnPolylines()) {
        EXPECT_EQ(drawn.limits & GW_Z_BUFFER, 0u);
        (drawn.closed ? frames : paths).push_back(&drawn);
    }
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_EQ(paths.size(), 12u);  // four straight corner paths per key, falloff 0
    EXPECT_EQ(frames[0]->color, GetUIColor(0));
    EXPECT_EQ(frames[1]->color, GetUIColor(90));
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(paths[static_cast<std::size_t>(k)]->color, GetUIColor(0));
        EXPECT_EQ(paths[static_cast<std::size_t>(4 + k)]->color, GetUIColor(90));
        EXPECT_EQ(paths[static_cast<std::size_t>(8 + k)]->color, extraColor);
    }

    // The camera looks along +Y from y = -300: depth d lies at y = d - 300, the frame's
    // width along X and its height along Z.
    struct Case {
        const host::HostGraphicsWindow::Polyline* drawn;
        std::size_t index;
        double x, y, z;
    };
    const double hw1 = hw0 + 100 * slope;
    for (const Case& c :
         {Case{frames[0], 0, -hw0, -200, -hw0 / aspect},
          Case{frames[0], 2, hw0, -200, hw0 / aspect}, Case{frames[1], 1, hw1, -100, -hw1 / aspect},
          Case{paths[0], 0, 0, -300, 0}, Case{paths[0], 1, -hw0, -200, -hw0 / aspect},
          Case{paths[10], 1, hw1 + 100 * slope, 0, (hw1 + 100 * slope) / aspect}}) {
        SCOPED_TRACE(c.index);
        ASSERT_LT(c.index, c.drawn->points.size());
        const Point3 p = c.drawn->points[c.index];
        EXPECT_NEAR(p.x, c.x, 1e-3);
        EXPECT_NEAR(p.y, c.y, 1e-3);
        EXPECT_NEAR(p.z, c.z, 1e-3);
    }

    // The bounding box holds the whole path, from the camera to the extrapolated frame.
    Box3 box;
    camMod->GetWorldBoundBox(0, cameraNode, &view, box, nullptr);
    const double hw2 = hw1 + 100 * slope;
    EXPECT_NEAR(box.pmin.x, -hw2, 1e-3);
    EXPECT_NEAR(box.pmax.x, hw2, 1e-3);
    EXPECT_NEAR(box.pmin.y, -300, 1e-3);
    EXPECT_NEAR(box.pmax.y, 0, 1e-3);
    EXPECT_NEAR(box.pmax.z, hw2 / aspect, 1e-3);
    cameraNode->SetSelected(false);
    Box3 unselected;
    camMod->GetWorldBoundBox(0, cameraNode, &view, unselected, nullptr);
    EXPECT_TRUE(unselected.IsEmpty());
}

// A group head is never deformed, and a node that is no camera gives no path.
TEST_F(PerspectiveModifiers, NoPathWithoutACamera) {
    EXPECT_TRUE(camMod->BuildDeformer(0, objectNode).Empty());
    EXPECT_TRUE(camMod->BuildDeformer(0, nullptr).Empty());
}

// A clone gets an idString of its own, except while nodes are cloned; an object modifier
// bound to a camera modifier that is not on its camera node rebinds after the clone pass
// to the one there with the same idString.
TEST_F(PerspectiveModifiers, ClonesKeepTheirIdOnlyWhileNodesAreCloned) {
    DefaultRemapDir remap;
    auto* alone = static_cast<Lnt4PerspectiveCamMod*>(camMod->Clone(remap));
    EXPECT_NE(alone->GetIdString(), camMod->GetIdString());
    ASSERT_EQ(alone->SWPoints().size(), 1u);
    EXPECT_NE(alone->SWPoints()[0], camMod->SWPoints()[0]);
    alone->DeleteThis();

    BroadcastNotification(NOTIFY_PRE_CLONE_PASS);
    DefaultRemapDir remap2;
    auto* twin = static_cast<Lnt4PerspectiveCamMod*>(camMod->Clone(remap2));
    EXPECT_EQ(twin->GetIdString(), camMod->GetIdString());
    objMod->BindObjMod(twin, cameraNode);
    BroadcastNotification(NOTIFY_POST_CLONE_PASS);
    EXPECT_EQ(objMod->GetObjModCamMod(), camMod);
    EXPECT_FALSE(KeepIdStringWhileCloning());
}

// A cloned object modifier shares its camera modifier and camera node: the copy of a
// deformed object is deformed too.
TEST_F(PerspectiveModifiers, AClonedObjectModifierSharesItsCameraModifier) {
    DefaultRemapDir remap;
    auto* copy = static_cast<Lnt4PerspectiveObjMod*>(objMod->Clone(remap));
    EXPECT_EQ(copy->GetObjModCamMod(), camMod);
    EXPECT_EQ(copy->GetObjModCameraNode(), cameraNode);
    copy->DeleteThis();
}

// A clone pass, an undo and a redo each make an object modifier that points at a camera
// modifier off its camera node rebind to the one there with the same idString; of several
// there, to the first in the stack's order.
TEST_F(PerspectiveModifiers, EachSceneEditRebindsToTheFirstModifierOfTheSameId) {
    DefaultRemapDir remap;
    auto* away = static_cast<Lnt4PerspectiveCamMod*>(camMod->Clone(remap));
    away->GetParamBlock(0)->SetValue(perspcam_idString, 0, camMod->GetIdString().c_str());
    keep.SetRef(away);
    for (int code : {NOTIFY_POST_CLONE_PASS, NOTIFY_SCENE_UNDO, NOTIFY_SCENE_REDO}) {
        SCOPED_TRACE(code);
        objMod->BindObjMod(away, cameraNode);
        BroadcastNotification(code);
        EXPECT_EQ(objMod->GetObjModCamMod(), camMod);
    }
    auto* twin = static_cast<Lnt4PerspectiveCamMod*>(GetLnt4PerspectiveCamModDesc()->Create(FALSE));
    twin->GetParamBlock(0)->SetValue(perspcam_idString, 0, camMod->GetIdString().c_str());
    ASSERT_TRUE(host::AddModifier(cameraNode, twin));
    Tab<Modifier*> stack;
    dynamic_cast<host::DerivedObject*>(cameraNode->GetObjectRef())->GetModifierList(stack, TRUE);
    ASSERT_EQ(stack.Count(), 2);
    objMod->BindObjMod(away, cameraNode);
    BroadcastNotification(NOTIFY_SCENE_UNDO);
    EXPECT_EQ(objMod->GetObjModCamMod(), stack[0]);
}

// A camera modifier's data as a scene file keeps it; the host gives the loaded modifier its
// references (the block and the switch points) after Load.
std::vector<std::uint8_t> SavedData(Lnt4PerspectiveCamMod* mod) {
    host::ChunkSave save;
    EXPECT_EQ(mod->Save(&save), IO_OK);
    EXPECT_EQ(save.OpenChunkCount(), 0);
    return save.Bytes();
}

Lnt4PerspectiveCamMod* LoadedCamMod(const std::vector<std::uint8_t>& data, IOResult& result) {
    auto* mod = static_cast<Lnt4PerspectiveCamMod*>(GetLnt4PerspectiveCamModDesc()->Create(TRUE));
    host::ChunkLoad load(data);
    result = mod->Load(&load);
    return mod;
}

// The data of a camera modifier with this switch point count.
std::vector<std::uint8_t> CountChunk(std::int32_t count) {
    host::ChunkSave save;
    save.BeginChunk(PerspCamCountChunk);
    WriteValue(&save, count);
    save.EndChunk();
    return save.Bytes();
}

TEST_F(PerspectiveModifiers, SavedSwitchPointsComeBackInOrderWithAnId) {
    std::vector<ReferenceTarget*> list;
    for (int i = 1; i <= 3; ++i) {
        auto* point =
            static_cast<Lnt4PerspectiveSWPoint*>(GetLnt4PerspectiveSWPointDesc()->Create(FALSE));
        point->SetSWPointNameFromNumber(i);
        list.push_back(point);
    }
    camMod->SetSWPointList(list, 2);

    IOResult result = IO_ERROR;
    auto* loaded = LoadedCamMod(SavedData(camMod), result);
    ASSERT_EQ(result, IO_OK);
    EXPECT_EQ(loaded->SWPoints(), (std::vector<ReferenceTarget*>{nullptr, nullptr, nullptr}));
    for (int k = 0; k < 3; ++k)
        loaded->ReplaceReference(k + 1, list[static_cast<std::size_t>(k)]);
    EXPECT_EQ(loaded->SWPoints(), list);

    // A file block without an id gets a fresh one once everything has loaded; a stored
    // id is kept.
    loaded->GetParamBlock(0)->SetValue(perspcam_idString, 0, L"");
    host::RunPostLoadCallbacks(nullptr);
    EXPECT_EQ(loaded->GetIdString().size(), 16u);
    const std::wstring id = camMod->GetIdString();
    auto* again = LoadedCamMod(SavedData(camMod), result);
    again->GetParamBlock(0)->SetValue(perspcam_idString, 0, id.c_str());
    host::RunPostLoadCallbacks(nullptr);
    EXPECT_EQ(again->GetIdString(), id);
    loaded->DeleteThis();
    again->DeleteThis();
}

TEST_F(PerspectiveModifiers, DamagedCountsFailTheLoadAndKeepTheList) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
    };
    std::vector<std::uint8_t> cut = CountChunk(3);
    cut.resize(cut.size() - 2);
    std::vector<std::uint8_t> shortCount = {0x00, 0x40, 8, 0, 0, 0, 1, 0};
    const std::vector<Case> cases = {
        {"negative", CountChunk(-1)},
        {"lowest", CountChunk(INT_MIN)},
        {"above the limit", CountChunk(MaxStoredSWPoints + 1)},
        {"cut off", cut},
        {"count of two bytes", shortCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IOResult result = IO_OK;
        auto* mod = LoadedCamMod(c.data, result);
        EXPECT_EQ(result, IO_ERROR);
        EXPECT_EQ(mod->SWPoints().size(), 1u);
        EXPECT_EQ(host::PendingPostLoadCallbackCount(), 0u);
        mod->DeleteThis();
    }
}

TEST_F(PerspectiveModifiers, CountsUpToTheLimitLoadAndOlderDataKeepsOneSlot) {
    IOResult result = IO_ERROR;
    auto* full = LoadedCamMod(CountChunk(MaxStoredSWPoints), result);
    EXPECT_EQ(result, IO_OK);
    EXPECT_EQ(full->NumRefs(), MaxStoredSWPoints + 1);
    full->DeleteThis();

    auto* none = LoadedCamMod(CountChunk(0), result);
    EXPECT_EQ(result, IO_OK);
    EXPECT_TRUE(none->SWPoints().empty());
    EXPECT_EQ(none->SelectedSWPoint(), -1);
    none->DeleteThis();

    host::ChunkSave unknown;
    unknown.BeginChunk(0x4100);
    unknown.EndChunk();
    auto* older = LoadedCamMod(unknown.Bytes(), result);
    EXPECT_EQ(result, IO_OK);
    EXPECT_EQ(older->SWPoints().size(), 1u);
    older->DeleteThis();
}

// Deleting the camera modifier from its camera, or the camera node, takes the bound
// object modifiers off their objects.
TEST_F(PerspectiveModifiers, ObjectModifiersLeaveWithTheirCamera) {
    ASSERT_TRUE(host::FindModifier(objectNode, objMod));
    // Another modifier leaving the camera takes none of them.
    auto* other = static_cast<Modifier*>(GetLnt4PerspectiveCamModDesc()->Create(FALSE));
    ASSERT_TRUE(host::AddModifier(cameraNode, other));
    ASSERT_TRUE(host::DeleteModifier(cameraNode, other));
    EXPECT_EQ(host::NumModifiers(objectNode), 1);
    ASSERT_TRUE(host::DeleteModifier(cameraNode, camMod));
    EXPECT_EQ(host::NumModifiers(objectNode), 0);
}

TEST_F(PerspectiveModifiers, ObjectModifiersLeaveWithTheirCameraNode) {
    ASSERT_TRUE(host::DeleteNode(cameraNode));
    EXPECT_EQ(host::NumModifiers(objectNode), 0);
}

}  // namespace
}  // namespace camera_modifiers_test
