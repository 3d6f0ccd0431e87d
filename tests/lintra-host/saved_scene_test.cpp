// Scenes of the plug-in's objects through the stand-in's scene files, with the plug-in
// loaded as it is delivered: a saved scene loads back to one that saves the same bytes,
// and a toon-material scene merged into another undoes to the target as it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/core/interface.h"
#include "host/plugin/class_directory.h"
#include "host/ref/hold.h"
#include "host/render/render_effect.h"
#include "host/scene/demo_scene.h"
#include "host/scene/inode.h"
#include "host/scene/mesh_select_modifier.h"
#include "host/scene/scene.h"
#include "host/scene/simple_object.h"
#include "host/scene/tri_object.h"
#include "host/scenefile/scene_file.h"
#include "host/shade/mtl.h"
#include "host/testkit/host_fixture.h"
#include "lintra-host/plugin_objects.h"

namespace lintrahost {
namespace {

using SceneBytes = std::vector<std::uint8_t>;
using nlohmann::json;

// The toon material's class.
const Class_ID ToonMtlClassID(0x20160205, 0x081454de);

// The demo's sphere in a toon material of three zones, one of them hatched by a stroke map;
// the box under a mesh select and a select edge modifier, the cylinder (a poly object) taking the
// sphere's normals; a line effect over all of it and a line merge helper that merges by itself.
const char* const ToonScene = R"({
  "materials": [{"class": "Lintra4_Material", "nodes": ["Sphere"], "basic": {"zones": [
    {"class": "Lintra4_Zone", "basic": {"posMin": 0, "posMax": 30, "color": [0.1, 0.2, 0.5],
     "strokes": [{"class": "Lintra4_Stroke", "strokes": {"size": 3, "angle": 45}}]}},
    {"class": "Lintra4_Zone", "basic": {"posMin": 30, "posMax": 80, "color": [0.3, 0.5, 0.8]}},
    {"class": "Lintra4_Zone", "basic": {"posMin": 80, "posMax": 100, "color": [0.7, 0.9, 1]}}]}}],
  "modifiers": [
    {"class": "Mesh_Select", "nodes": ["Box"], "main": {"level": 3, "faces": [0, 1]}},
    {"class": "Lintra4_SelectEdgeMod", "nodes": ["Box"], "main": {"applyBoundaryOnly": true}},
    {"class": "Lintra4_NormalCopyModifier", "nodes": ["TwoMaterials"], "basic": {"object": "Sphere"}}],
  "effects": [{"class": "Lintra4_Line", "main": {"linesets": [
    {"class": "Lintra4_Lineset", "main": {"name": "Ink", "objects": ["*"]}}]}}],
  "helpers": [{"class": "Lintra4_HelperLineMerge", "name": "Line Merge",
               "basic": {"auto": true}}]
})";

class SavedSceneTest : public host::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        ASSERT_NE(LoadPlugin(LNT4_DLT_2017), nullptr);
        host::RegisterMeshSelectClass();
    }

    static void Place(const char* text) {
        try {
            PluginObjects objects(json::parse(text), "/scenes");
            objects.Place();
        } catch (const DescriptionFault& fault) {
            FAIL() << fault.Text();
        }
    }

    static SceneBytes Saved() {
        SceneBytes bytes;
        std::string error;
        EXPECT_TRUE(host::SaveSceneBytes(bytes, error)) << error;
        return bytes;
    }

    static int CountToonMaterials() {
        int count = 0;
        host::WalkNodes(host::SceneRoot(), [&](INode* n) {
            if (n->GetMtl() && n->GetMtl()->ClassID() == ToonMtlClassID) ++count;
        });
        return count;
    }
};

TEST_F(SavedSceneTest, LoadedSceneSavesTheSameBytes) {
    host::BuildDemoScene();
    Place(ToonScene);
    const SceneBytes first = Saved();
    host::NewScene();
    std::string error;
    ASSERT_TRUE(host::LoadSceneBytes(first, error)) << error;
    EXPECT_EQ(CountToonMaterials(), 1);
    // Everything each object wrote came back: the loaded scene writes it again.
    EXPECT_EQ(Saved(), first);
}

// What a description takes, a scene file takes too, and the other way round: indirect
// references that lead back to their holder (a switch point ranging on its own camera or on
// an object its camera deforms, two toon materials each masking the other's object) are no
// reference loops. The loaded scene holds them and saves the same bytes.
TEST_F(SavedSceneTest, IndirectReferencesBackToTheirHolderRoundTrip) {
    host::BuildDemoScene();
    Place(R"({
      "materials": [
        {"class": "Lintra4_Material", "nodes": ["Box"], "basic": {"lineFunctionsMaterial":
          {"basic": {"maskingOffTargetsEnable": true, "maskingOffObjects": ["Sphere"]}}}},
        {"class": "Lintra4_Material", "nodes": ["Sphere"], "basic": {"lineFunctionsMaterial":
          {"basic": {"maskingOffTargetsEnable": true, "maskingOffObjects": ["Box"]}}}}],
      "modifiers": [{"class": "Lintra4_PerspectiveCameraModifier", "nodes": ["Camera"],
        "switchPoints": [{"basic": {"rangeType": 1, "rangeObject": "Camera"}},
                         {"basic": {"rangeType": 1, "rangeObject": "Box"}}],
        "targets": ["Box", "Sphere"]}]})");
    const SceneBytes first = Saved();
    host::NewScene();
    std::string error;
    ASSERT_TRUE(host::LoadSceneBytes(first, error)) << error;
    EXPECT_EQ(CountToonMaterials(), 2);
    EXPECT_EQ(Saved(), first);
}

TEST_F(SavedSceneTest, ToonSceneMergesAndUndoesToTheTargetAsItWas) {
    host::BuildDemoScene();
    Place(ToonScene);
    const SceneBytes source = Saved();
    host::NewScene();
    INode* slab = host::CreateNode(L"Slab");
    TriObject* tri = CreateNewTriObject();  // owned by the node's reference
    tri->mesh = host::BuildBoxMesh(40, 40, 4);
    slab->SetObjectRef(tri);
    Place(R"({"effects": [{"class": "Lintra4_Line", "main": {"linesets": [
              {"class": "Lintra4_Lineset", "main": {"name": "Slab", "objects": ["Slab"]}}]}}]})");
    host::ClearUndo();
    const SceneBytes before = Saved();
    const int effectsBefore = GetCOREInterface()->NumEffects();

    std::string error;
    ASSERT_TRUE(host::MergeSceneBytes(source, error)) << error;
    EXPECT_EQ(CountToonMaterials(), 1);
    EXPECT_EQ(GetCOREInterface()->NumEffects(), effectsBefore + 1);  // the helper's lines

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(CountToonMaterials(), 0);
    EXPECT_EQ(GetCOREInterface()->NumEffects(), effectsBefore);
    EXPECT_EQ(Saved(), before);
}

}  // namespace
}  // namespace lintrahost
