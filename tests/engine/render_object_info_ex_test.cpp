/*
 * Tests the derived data of RenderObjectInfoEx and the Deferred type all of its items are held in.
 * It covers ComputeScreenRect on object boxes, the per-face bytes, normals and screen boxes, the
 * settings bits that Update applies, and the face tree and kinds. Each object is built by
 * SceneMaker and gets its info from Scene::Setup. Items are computed when first asked through Get.
 * Update with new settings can reset the tree and kinds so they are computed again.
 */
#include "engine/render_object_info_ex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/detection_settings.h"
#include "engine/scene.h"
#include "engine/testkit/scene_maker.h"
#include "tests/engine/box_near.h"
#include "tests/engine/face_tree_fixtures.h"

namespace Lnt4Lib {
namespace {

using SceneMaker::MakeView;
using testing::ExpectBoxNear;
using TestScenes::TreeFace;

// Wraps ComputeScreenRect for a bare object that has only a box and an object-to-camera transform,
// so each case sets nothing else.
Box2 RectOfBox(const SceneView& view, const Box3& box, const AffineMatrix& toCamera = {}) {
    RenderObject object;
    object.objectBox = box;
    object.objectToCamera = toCamera;
    return ComputeScreenRect(view, object);
}

TEST(ScreenRect, VisibleBoxProjectsItsCorners) {
    AffineMatrix toCamera;
    // Moves the box to z from -20 to -10. The corners at z = -10 give 320 +- 400 / 10 and 240 +-
    // 40, and the farther corners give a smaller rect inside that one.
    toCamera.T = {0, 0, -15};
    ExpectBoxNear(RectOfBox(MakeView(), {{-1, -1, -5}, {1, 1, 5}}, toCamera),
                  {{280, 200}, {360, 280}});
}

TEST(ScreenRect, EmptyWhenNothingCanAppear) {
    const SceneView view = MakeView();
    // Box3{} is the empty box, so there are no corners to project.
    EXPECT_TRUE(RectOfBox(view, Box3{}).IsEmpty());
    EXPECT_TRUE(RectOfBox(view, {{-1, -1, -0.5f}, {1, 1, 3}}).IsEmpty());    // all near-clipped
    EXPECT_TRUE(RectOfBox(view, {{-1, -1, -300}, {1, 1, -200}}).IsEmpty());  // all beyond far
    // This box lies wholly between the near and far planes, so only the hidden flag can make the
    // rect empty.
    RenderObject hidden;
    hidden.objectBox = {{-1, -1, -20}, {1, 1, -10}};
    hidden.hidden = true;
    EXPECT_TRUE(ComputeScreenRect(view, hidden).IsEmpty());
}

TEST(ScreenRect, BoxCrossingTheNearPlaneIsExtendedByTheCrossings) {
    // The z edges cross z = -1 at (+-1, +-1, -1), which projects to 320 +- 400, 240 +- 400.
    ExpectBoxNear(RectOfBox(MakeView(), {{-1, -1, -5}, {1, 1, 0}}), {{-80, -160}, {720, 640}});
}

TEST(ScreenRect, BoxCrossingTheFarPlaneIsExtendedByTheCrossings) {
    // Inside corners at z = -50 give 320 +- 8; the far crossings at z = -100 give 320 +- 4.
    ExpectBoxNear(RectOfBox(MakeView(), {{-1, -1, -200}, {1, 1, -50}}), {{312, 232}, {328, 248}});
}

// Fixture holding one object and its scene. Each SetupObject call replaces both, so only infos
// returned after a call describe the new faces.
class FaceFlagsTest : public ::testing::Test {
protected:
    // 0-2: a small triangle facing the camera at z = -10; 3-5 in front of the near plane;
    // 6 a single near-clipped vertex; 7 nearly in line with 0 and 1 on screen.
    std::vector<Point3> vertices{{0, 0, -10},  {1, 0, -10},  {0, 1, -10},        {0, 0, 0.5f},
                                 {1, 0, 0.5f}, {0, 1, 0.5f}, {0.2f, 0.2f, 0.5f}, {2, 1e-7f, -10}};

    std::shared_ptr<RenderObjectInfoEx> SetupObject(std::vector<RenderFace> faces,
                                                    const SceneView& view = MakeView()) {
        // Built from the current vertices, so tests push extra vertices before calling this.
        object = SceneMaker::MakeObject(vertices, std::move(faces));
        scene = std::make_unique<Scene>();
        scene->Setup(view, {object});
        // The info is attached by Scene::Setup, so it is fetched only after that call.
        return object->GetInfo();
    }

    std::shared_ptr<RenderObject> object;
    std::unique_ptr<Scene> scene;
};

// All cases sit in one object and each face's byte is checked on its own. The equal-index, all
// near-clipped and sliver faces share one byte, so these degenerate routes are not told apart.
// One-sided and two-sided back faces get different bytes.
TEST_F(FaceFlagsTest, ClassifiesEachFace) {
    struct Case {
        const char* name;
        RenderFace face;
        std::uint8_t flags;
    };
    const Case cases[] = {
        {"front", TreeFace(0, 1, 2), 0x00},
        {"back, one-sided: culled", TreeFace(0, 2, 1), 0x34},
        {"back, two-sided", TreeFace(0, 2, 1, RenderFaceFlag::TwoSided), 0x0C},
        {"two equal indices", TreeFace(0, 0, 1), 0x33},
        {"two equal indices, two-sided", TreeFace(1, 2, 1, RenderFaceFlag::TwoSided), 0x3B},
        {"all near-clipped", TreeFace(3, 4, 5), 0x33},
        {"one near-clipped", TreeFace(6, 2, 1), 0x01},
        {"screen sliver", TreeFace(0, 1, 7), 0x33},
    };
    std::vector<RenderFace> faces;
    for (const Case& c : cases)
        faces.push_back(c.face);
    const auto info = SetupObject(faces);
    const UnfilledList<std::uint8_t>& flags = info->faceFlags.Get();
    // One byte per face, in face order.
    ASSERT_EQ(flags.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(flags[i], cases[i].flags);
    }
}

// Index 8 differs from index 1 but has the same position, so degeneracy is found from camera
// positions, not from equal indices; the byte equals the equal-index case.
TEST_F(FaceFlagsTest, CoincidentCameraVerticesAreDegenerate) {
    vertices.push_back(vertices[1]);  // index 8 repeats vertex 1
    const auto info = SetupObject({TreeFace(0, 1, 8)});
    EXPECT_EQ(info->faceFlags.Get()[0], 0x33);
}

TEST_F(FaceFlagsTest, MirroredObjectFlipsFacingAndNormals) {
    auto info = SetupObject({TreeFace(0, 1, 2), TreeFace(0, 2, 1)});
    // The winding 0, 1, 2 gives (1, 0, 0) x (0, 1, 0) = (0, 0, 1), toward the camera; the reversed
    // winding gives the opposite normal.
    EXPECT_EQ(info->faceNormals.Get()[0], (Point3{0, 0, 1}));
    EXPECT_EQ(info->faceNormals.Get()[1], (Point3{0, 0, -1}));

    // A negative Z row makes IsMirrored true, as the RenderObject tests show, so the next Setup
    // swaps which winding faces the camera.
    object->normalToCamera.Z = {0, 0, -1};
    Scene mirrored;
    mirrored.Setup(MakeView(), {object});
    // Fetched again after the new Setup rather than reusing the pointer from the first scene.
    info = object->GetInfo();
    EXPECT_EQ(info->faceFlags.Get()[0], 0x34);  // camera-facing winding is now the back
    EXPECT_EQ(info->faceFlags.Get()[1], 0x00);
    EXPECT_EQ(info->faceNormals.Get()[0], (Point3{0, 0, -1}));
    EXPECT_EQ(info->faceNormals.Get()[1], (Point3{0, 0, 1}));
}

TEST_F(FaceFlagsTest, OrthographicUsesTheScreenWindingAndCoarserSliverLimit) {
    // A sliver whose smallest edge-pair sine (1e-5) lies between the perspective limit
    // 1e-6 and the orthographic limit 1e-4.
    vertices.push_back({2, 2e-5f, -10});  // index 8
    // In the orthographic view, the culled back face and the all near-clipped face keep their
    // perspective bytes, while the sliver now counts as degenerate.
    const auto info =
        SetupObject({TreeFace(0, 1, 2), TreeFace(0, 2, 1), TreeFace(0, 1, 8), TreeFace(3, 4, 5)},
                    MakeView({.projection = ProjectionOrthographic}));
    const std::vector<std::uint8_t> expected{0x00, 0x34, 0x33, 0x33};
    EXPECT_EQ(info->faceFlags.Get(), expected);
    // In a perspective view the same sliver is an ordinary front face, since 1e-5 is above the
    // 1e-6 limit; this call replaces the orthographic scene.
    const auto perspective = SetupObject({TreeFace(0, 1, 8)});
    EXPECT_EQ(perspective->faceFlags.Get()[0], 0x00);
}

TEST_F(FaceFlagsTest, FaceBoxesCoverTheVisiblePartOnly) {
    vertices.push_back({0.3f, 0.1f, 0.5f});  // index 8, near-clipped
    const auto info = SetupObject({TreeFace(0, 1, 2), TreeFace(0, 2, 1), TreeFace(6, 2, 1),
                                   TreeFace(6, 0, 8), TreeFace(3, 4, 5)});
    const FaceBoundingPack& pack = info->faceBounds.Get();
    ASSERT_EQ(pack.faceBoxes.size(), 5u);
    // Face 0 projects (0, 0), (1, 0) and (0, 1) at z = -10 to (320, 240), (360, 240) and (320,
    // 200), since screen y grows downward.
    ExpectBoxNear(pack.faceBoxes[0], {{320, 200}, {360, 240}});
    EXPECT_TRUE(pack.faceBoxes[1].IsEmpty());  // culled
    // One near-clipped vertex: the two near-plane crossings and the two other vertices.
    const SceneView view = MakeView();
    Box2 expected;
    expected.Extend(ProjectNearCrossing(view, vertices[6], vertices[2]));
    expected.Extend(ProjectNearCrossing(view, vertices[6], vertices[1]));
    expected.Extend(Point2{320, 200});
    expected.Extend(Point2{360, 240});
    ExpectBoxNear(pack.faceBoxes[2], expected);
    // The edge from vertex 6 (z = 0.5) to vertex 1 (z = -10) meets z = -1 at t = 1.5 / 10.5 = 1/7.
    // There x = 0.2 + 0.8 / 7 = 0.3143, which projects to 320 + 400 * 0.3143 = 445.71. The edge to
    // vertex 2 gives y = 240 - 125.71 = 114.29.
    ExpectBoxNear(pack.faceBoxes[2], {{320, 114.2857f}, {445.7143f, 240}});
    // Face 3 has two near-clipped vertices, 6 and 8, so its box is vertex 0 plus the crossings of
    // its two edges to them.
    ASSERT_EQ(info->faceFlags.Get()[3] & FaceFlag::NearCountMask, 2);
    Box2 twoClipped;
    twoClipped.Extend(Point2{320, 240});
    twoClipped.Extend(ProjectNearCrossing(view, vertices[0], vertices[6]));
    twoClipped.Extend(ProjectNearCrossing(view, vertices[0], vertices[8]));
    ExpectBoxNear(pack.faceBoxes[3], twoClipped);
    // The all-clipped face gets an empty box but still has its entry, as the culled one does.
    EXPECT_TRUE(pack.faceBoxes[4].IsEmpty());
    Box2 all = pack.faceBoxes[0];
    all.Extend(pack.faceBoxes[2]);
    all.Extend(pack.faceBoxes[3]);
    // bounds is exactly the union of the non-empty face boxes.
    EXPECT_EQ(pack.bounds, all);
}

TEST_F(FaceFlagsTest, HiddenObjectHasNoFaceBoxes) {
    object = SceneMaker::MakeObject(vertices, {TreeFace(0, 1, 2)});
    object->hidden = true;
    Scene hiddenScene;
    hiddenScene.Setup(MakeView(), {object});
    const auto info = object->GetInfo();
    EXPECT_TRUE(info->screenRect.IsEmpty());
    // Unlike a culled face, a hidden object gets no entries at all, not one empty box per face.
    EXPECT_TRUE(info->faceBounds.Get().faceBoxes.empty());
    EXPECT_TRUE(info->faceBounds.Get().bounds.IsEmpty());
}

TEST_F(FaceFlagsTest, CameraBoxAndVerticesUseTheObjectTransform) {
    object = SceneMaker::MakeObject({{0, 0, 0}, {1, 2, 3}}, {});
    object->objectToCamera.T = {0, 0, -20};
    Scene moved;
    moved.Setup(MakeView(), {object});
    const auto info = object->GetInfo();
    // Camera vertices are the object vertices plus T, so (1, 2, 3) becomes (1, 2, -17), and the
    // box spans both moved vertices.
    EXPECT_EQ(info->cameraVertices.Get()[1], (Point3{1, 2, -17}));
    EXPECT_EQ(info->cameraBox.Get(), (Box3{{0, 0, -20}, {1, 2, -17}}));
    EXPECT_EQ(info->screenVertices.Get()[1], ProjectPoint(MakeView(), {1, 2, -17}));
    Scene none;
    // An object with no vertices or faces gives an empty box, no bytes and an empty rect rather
    // than failing.
    none.Setup(MakeView(), {SceneMaker::MakeObject({}, {})});
    EXPECT_TRUE(none.objects[0]->info->cameraBox.Get().IsEmpty());
    EXPECT_TRUE(none.objects[0]->info->faceFlags.Get().empty());
    EXPECT_TRUE(none.objects[0]->info->screenRect.IsEmpty());
}

TEST_F(FaceFlagsTest, NonFiniteVerticesGiveNoNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    vertices.push_back({nan, 0, -10});  // 8
    vertices.push_back({inf, 1, -10});  // 9
    const auto info = SetupObject({TreeFace(0, 1, 8), TreeFace(0, 9, 2), TreeFace(0, 1, 2)});
    const auto& flags = info->faceFlags.Get();
    // Faces with a NaN or an infinite vertex take the same byte as the equal-index faces, and
    // their normals stay finite.
    EXPECT_EQ(flags[0], 0x33);
    EXPECT_EQ(flags[1], 0x33);
    EXPECT_EQ(flags[2], 0x00);
    for (const Point3& n : info->faceNormals.Get()) {
        EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
    }
    const FaceBoundingPack& pack = info->faceBounds.Get();
    EXPECT_TRUE(pack.faceBoxes[0].IsEmpty());
    // The bounds equal face 2's box alone, so the non-finite faces add nothing to them.
    ExpectBoxNear(pack.bounds, {{320, 200}, {360, 240}});
}

// Adds per-slot settings to the fixture; the fifth TreeFace argument is the material slot.
// Slot-indexed tables wrap by taking the slot modulo the table size, so 5 reads index 2 of three
// and index 1 of two.
class SettingsFlagsTest : public FaceFlagsTest {
protected:
    // Four front faces with material slots 0, 1, 2 and 5; one culled and one degenerate.
    std::shared_ptr<RenderObjectInfoEx> SetupFaces() {
        return SetupObject({TreeFace(0, 1, 2, 0, 0), TreeFace(0, 1, 2, 0, 1),
                            TreeFace(0, 1, 2, 0, 2), TreeFace(0, 1, 2, 0, 5),
                            TreeFace(0, 2, 1, 0, 0), TreeFace(0, 0, 1, 0, 0)});
    }

    static LineDetectionSettings MakeSettings() {
        LineDetectionSettings settings;
        // Two line sets; only the second masks hidden lines of others, and this object uses the
        // first.
        settings.lineSetEdgeFlags.resize(2);
        settings.lineSetEdgeFlags[1].maskHiddenLinesOfOtherLinesets = true;
        ObjectDetectionSettings object;
        object.lineSetIndex = 0;
        object.isectDisabled = {true, false, false};             // slot 5 wraps to 2
        object.maskingDisabled = {false, true};                  // slot 2 wraps to 0, 5 to 1
        object.maskingOffTargets = {{}, {}, {NodeMaskEntry{}}};  // slot 2
        settings.objectSettings.push_back(object);
        return settings;
    }
};

// Slot 0 reads isectDisabled[0], slot 1 reads maskingDisabled[1] and slot 2 reads
// maskingOffTargets[2]. Slot 5 reads the same masking entry as slot 1, so faces 1 and 3 share a
// byte.
TEST_F(SettingsFlagsTest, SlotTablesWrapAround) {
    const LineDetectionSettings settings = MakeSettings();
    const auto info = SetupFaces();
    info->Update(scene.get(), &settings);
    const auto& flags = info->faceFlags.Get();
    EXPECT_EQ(flags[0], 0x10);
    EXPECT_EQ(flags[1], 0x20);
    EXPECT_EQ(flags[2], 0x40);
    EXPECT_EQ(flags[3], 0x20);  // masking disabled hides the targets
    EXPECT_EQ(flags[4], 0x34);  // culled and degenerate faces keep their bytes
    EXPECT_EQ(flags[5], 0x33);
}

TEST_F(SettingsFlagsTest, MaskHiddenLinesFromTargetsAndLineSets) {
    LineDetectionSettings settings = MakeSettings();
    ObjectDetectionSettings& object = settings.objectSettings[0];
    object.isectDisabled.clear();
    object.maskingDisabled.clear();
    object.maskingOffTargets.clear();
    // With two entries, slots 0 and 2 read the non-empty first entry and slots 1 and 5 the empty
    // second one; slot 5 gets its bit from line set 1 instead.
    object.maskHiddenLinesTargets = {{NodeMaskEntry{}}, {}};
    object.materialLineSets = {0, 0, 1};  // slot 5 wraps to 2: line set 1 masks others
    const auto info = SetupFaces();
    info->Update(scene.get(), &settings);
    const auto& flags = info->faceFlags.Get();
    EXPECT_EQ(flags[0], 0x80);
    EXPECT_EQ(flags[1], 0x00);
    EXPECT_EQ(flags[2], 0x80);
    EXPECT_EQ(flags[3], 0x80);

    // Without per-slot tables, the object's own lineSetIndex picks the line set, so slot 1 now
    // gets the bit through line set 1.
    object.materialLineSets.clear();
    object.maskHiddenLinesTargets.clear();
    object.lineSetIndex = 1;
    // SetupFaces makes a new object and scene; the settings reach it only through the Update
    // below.
    const auto byLineSet = SetupFaces();
    byLineSet->Update(scene.get(), &settings);
    EXPECT_EQ(byLineSet->faceFlags.Get()[1], 0x80);
}

// second has no masking tables and has isectDisabled {false, true}. Slots 0 and 2 read index 0,
// slots 1 and 5 read index 1, and no bit from first survives.
TEST_F(SettingsFlagsTest, UpdateAgainReplacesTheSettingsBits) {
    const LineDetectionSettings first = MakeSettings();
    LineDetectionSettings second = MakeSettings();
    second.objectSettings[0].isectDisabled = {false, true};
    second.objectSettings[0].maskingDisabled.clear();
    second.objectSettings[0].maskingOffTargets.clear();
    const auto info = SetupFaces();
    info->Update(scene.get(), &first);
    // Get computes the flags here, so the second Update must replace bits already computed, not
    // only a pending job.
    ASSERT_EQ(info->faceFlags.Get()[1], 0x20);
    info->Update(scene.get(), &second);
    const auto& flags = info->faceFlags.Get();
    EXPECT_EQ(flags[0], 0x00);
    EXPECT_EQ(flags[1], 0x10);
    EXPECT_EQ(flags[2], 0x00);
    EXPECT_EQ(flags[3], 0x10);
}

TEST_F(SettingsFlagsTest, FaceKindsListStackedFacesOnceAndFollowTheRebuiltTree) {
    // Faces 0 to 3 share one geometry (only their slots differ); the culled and the degenerate
    // face stay out of the tree.
    const auto info = SetupFaces();
    const ISectTree& tree = info->faceTree.Get();
    const std::vector<NodeFaceKinds>& kinds = info->faceKinds.Get();
    ASSERT_EQ(kinds.size(), tree.nodes.size());
    EXPECT_EQ(kinds[0].count, 1);

    // The settings bits rebuild the tree, so kinds of the old one would be stale.
    const LineDetectionSettings settings = MakeSettings();
    info->Update(scene.get(), &settings);
    // Update has reset faceKinds, and asking again builds them for the new tree.
    EXPECT_FALSE(info->faceKinds.IsReady());
    EXPECT_EQ(info->faceKinds.Get().size(), info->faceTree.Get().nodes.size());
}

// Each line effect of a frame runs detection over the whole scene: an object whose settings
// bits stay the same between runs must keep its tree, not be rebuilt once per effect.
TEST_F(SettingsFlagsTest, UpdateRebuildsTheTreeOnlyWhenTheBitsChange) {
    const LineDetectionSettings first = MakeSettings();
    // Other entries and tables that name no slot in use give the same bits.
    LineDetectionSettings same = MakeSettings();
    // Index 3 is true, but the slots in use read 0, 1, 2 and 5, which hold the values the first
    // table gives them (5 % 3 = 2 and 5 % 6 = 5 are both false).
    same.objectSettings[0].isectDisabled = {true, false, false, true, false, false};
    // An entry for another object index does not touch this object.
    same.objectSettings.push_back(ObjectDetectionSettings{});
    LineDetectionSettings notCovering = MakeSettings();
    // With no entry for the object, it keeps the bits it already has, so nothing is rebuilt.
    notCovering.objectSettings.clear();
    LineDetectionSettings changed = MakeSettings();
    changed.objectSettings[0].lineSetIndex = 1;  // masks the hidden lines of others
    changed.objectSettings[0].maskingDisabled.clear();

    const auto info = SetupFaces();
    info->Update(scene.get(), &first);
    const std::vector<std::uint8_t> firstFlags(info->faceFlags.Get().begin(),
                                               info->faceFlags.Get().end());
    // Builds the tree so the next Update has a ready tree to keep or drop.
    info->faceTree.Get();
    // The first run whose flags were computed by its jobs does not know their bits yet.
    info->Update(scene.get(), &first);
    // Both items are built before the first case, which asserts that they are ready.
    info->faceTree.Get();
    info->faceKinds.Get();

    struct Case {
        const char* name;
        const LineDetectionSettings* settings;
        bool rebuilt;
    };
    const Case cases[] = {
        {"the same settings", &first, false},
        {"other settings with the same bits", &same, false},
        {"settings that do not cover the object", &notCovering, false},
        {"cleared settings", nullptr, false},
        {"settings that change the bits", &changed, true},
        {"back to the first bits", &first, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from built items, so a ready item afterwards means it was kept, and a
        // not-ready one means this Update reset it.
        ASSERT_TRUE(info->faceTree.IsReady() && info->faceKinds.IsReady());
        info->Update(scene.get(), c.settings);
        EXPECT_EQ(info->faceTree.IsReady(), !c.rebuilt);
        EXPECT_EQ(info->faceKinds.IsReady(), !c.rebuilt);
        const auto& flags = info->faceFlags.Get();
        // Flags match the first run in every case but the changed one, including cleared settings,
        // which keep the bits already computed.
        EXPECT_EQ(std::vector<std::uint8_t>(flags.begin(), flags.end()) == firstFlags,
                  c.settings != &changed);
        // A rebuilt tree is built from the new flags.
        if (c.rebuilt) {
            // A fresh tree from CalcISectTree with the current flags is the reference for the
            // rebuilt one.
            const ISectTree rebuilt = CalcISectTree(scene.get(), object.get(), 0);
            const ISectTree& tree = info->faceTree.Get();
            ASSERT_EQ(tree.nodes.size(), rebuilt.nodes.size());
            EXPECT_EQ(tree.nodes[0].flags, rebuilt.nodes[0].flags);
            EXPECT_EQ(tree.faceIndices, rebuilt.faceIndices);
        }
        // Builds the kinds again so the next case's readiness assertion holds.
        info->faceKinds.Get();
    }
}

// Bits that a flag job has already computed survive ClearSettings. If the settings are cleared
// before any Get, the job that runs later finds no settings and gives no bits.
TEST_F(SettingsFlagsTest, ClearedSettingsKeepComputedBitsAndSkipLaterJobs) {
    const LineDetectionSettings settings = MakeSettings();
    const auto computed = SetupFaces();
    computed->Update(scene.get(), &settings);
    computed->faceFlags.Get();
    computed->ClearSettings();
    EXPECT_EQ(computed->faceFlags.Get()[0], 0x10);

    const auto later = SetupFaces();
    later->Update(scene.get(), &settings);
    later->ClearSettings();
    EXPECT_EQ(later->faceFlags.Get()[0], 0x00);
}

// An object with no entry gets no bits when nothing was computed before, and a hidden object gets
// none even from full settings.
TEST_F(SettingsFlagsTest, SettingsThatMissTheObjectGiveNoBits) {
    LineDetectionSettings settings = MakeSettings();
    settings.objectSettings.clear();
    const auto info = SetupFaces();
    info->Update(scene.get(), &settings);
    EXPECT_EQ(info->faceFlags.Get()[0], 0x00);

    object = SceneMaker::MakeObject(vertices, {TreeFace(0, 1, 2)});
    object->hidden = true;
    Scene hiddenScene;
    hiddenScene.Setup(MakeView(), {object});
    const LineDetectionSettings full = MakeSettings();
    object->info->Update(&hiddenScene, &full);
    EXPECT_EQ(object->info->faceFlags.Get()[0], 0x00);
}

// A default Deferred has no job, so Get throws std::future_error with no_state instead of
// returning a value.
TEST(Deferred, AskingWithoutAJobRaisesNoState) {
    Deferred<int> empty;
    try {
        empty.Get();
        FAIL() << "no exception";
    } catch (const std::future_error& e) {
        EXPECT_EQ(e.code(), std::future_errc::no_state);
    }
}

TEST(Deferred, RunsOnceAndKeepsAFailureForEveryAsker) {
    int runs = 0;
    // The job runs on the first Get only; later Gets return the stored 10.
    Deferred<int> value([&] { return ++runs * 10; });
    EXPECT_FALSE(value.IsReady());
    EXPECT_EQ(value.Get(), 10);
    EXPECT_EQ(value.Get(), 10);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(value.IsReady());

    // A failing job also runs only once, and its exception is kept and thrown to each later Get.
    // runs reaching 2 counts the first job plus this one, and Reset installs a new job that Get
    // then runs.
    Deferred<int> failing([&]() -> int {
        ++runs;
        throw std::runtime_error("no memory");
    });
    EXPECT_THROW(failing.Get(), std::runtime_error);
    EXPECT_THROW(failing.Get(), std::runtime_error);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(failing.IsReady());
    EXPECT_EQ(failing.ReadyValue(), nullptr);
    failing.Reset([] { return 5; });
    EXPECT_EQ(failing.Get(), 5);
}

}  // namespace
}  // namespace Lnt4Lib
