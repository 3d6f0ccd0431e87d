// Scenes of the plug-in's objects through the stand-in's scene files, with the plug-in
// loaded as it is delivered: a saved scene loads back to one that saves the same bytes,
// a toon-material scene merged into another undoes to the target as it was, and a file
// whose reference slot names the wrong kind of object is refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <malloc.h>

#include <nlohmann/json.hpp>

#include "host/base/debug_output.h"
#include "host/core/interface.h"
#include "host/os/profile.h"
#include "host/plugin/builtin_class_ids.h"
#include "host/plugin/class_directory.h"
#include "host/plugin/superclass_ids.h"
#include "host/ref/animatable.h"
#include "host/ref/hold.h"
#include "host/ref/post_load_callback.h"
#include "host/render/render_effect.h"
#include "host/render/render_loop.h"
#include "host/scene/camera_object.h"
#include "host/scene/demo_scene.h"
#include "host/scene/inode.h"
#include "host/scene/mesh_select_modifier.h"
#include "host/scene/object.h"
#include "host/scene/scene.h"
#include "host/scene/simple_camera.h"
#include "host/scene/simple_object.h"
#include "host/scene/tri_object.h"
#include "host/scenefile/scene_file.h"
#include "host/scenefile/xref_scene.h"
#include "host/shade/mtl.h"
#include "host/testkit/host_fixture.h"
#include "lintra-host/plugin_objects.h"
#include "tests/lintra-host/scene_file_bytes.h"
#include "tests/support/sanitized.h"

namespace lintrahost {
namespace {

using nlohmann::json;
using scenefilebytes::ParamEntryAt;
using scenefilebytes::ReadLE;
using scenefilebytes::SceneBytes;
using scenefilebytes::StoredObject;
using scenefilebytes::StoredObjects;

// The sanitizers keep a heap of their own, which the C library's figures do not see.
constexpr bool SanitizerHeap = lnt4test::Sanitized;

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

    // The demo scene with `count` default line sets in one line effect.
    static void PlaceLinesets(int count) {
        host::BuildDemoScene();
        std::string sets;
        for (int i = 0; i < count; ++i)
            sets += std::string(i ? "," : "") + R"({"class": "Lintra4_Lineset"})";
        Place((R"({"effects": [{"class": "Lintra4_Line", "main": {"linesets": [)" + sets + "]}}]}")
                  .c_str());
    }

    static bool Load(const SceneBytes& bytes, bool merge) {
        std::string error;
        const bool loaded =
            merge ? host::MergeSceneBytes(bytes, error) : host::LoadSceneBytes(bytes, error);
        EXPECT_TRUE(loaded) << error;
        return loaded;
    }

    static std::int64_t CountLiveAnimatables() {
        struct Counter : EnumAnimList {
            bool proc(Animatable*) override {
                ++count;
                return true;
            }
            std::int64_t count = 0;
        } counter;
        Animatable::EnumerateAllAnimatables(counter);
        return counter.count;
    }

    static int CountToonMaterials() {
        int count = 0;
        host::WalkNodes(host::SceneRoot(), [&](INode* n) {
            if (n->GetMtl() && n->GetMtl()->ClassID() == ToonMtlClassID) ++count;
        });
        return count;
    }

    // The scene saved, opened in a new scene, holds `toonMaterials` toon materials and saves
    // the same bytes: everything each object wrote came back.
    static void ExpectLoadsBackTheSame(int toonMaterials) {
        const SceneBytes first = Saved();
        host::NewScene();
        std::string error;
        ASSERT_TRUE(host::LoadSceneBytes(first, error)) << error;
        EXPECT_EQ(CountToonMaterials(), toonMaterials);
        EXPECT_EQ(Saved(), first);
    }
};

TEST_F(SavedSceneTest, LoadedSceneSavesTheSameBytes) {
    host::BuildDemoScene();
    Place(ToonScene);
    ExpectLoadsBackTheSame(1);
}

// A saved line set costs about what its description does: loading it reads the brush
// defaults file once per key, not once per brush detail it holds (a default line set holds
// eighteen), whether it opens or is merged.
TEST_F(SavedSceneTest, LoadingLinesetsReadsTheBrushDefaultsOnceAKey) {
    auto readsToLoad = [](int linesets, bool merge) {
        host::NewScene();
        PlaceLinesets(linesets);
        const SceneBytes bytes = Saved();
        host::NewScene();
        const std::uint64_t before = host::ProfileFileReads();
        Load(bytes, merge);
        return host::ProfileFileReads() - before;
    };
    for (bool merge : {false, true}) {
        SCOPED_TRACE(merge ? "merge" : "open");
        EXPECT_EQ(readsToLoad(4, merge), readsToLoad(1, merge));
    }
}

// Opening makes the objects the file holds and no others: no brush detail, curve control or
// parameter block made by default only for the file's own to replace it, which doubled what
// a loaded line set cost. Everything made is alive in the opened scene.
TEST_F(SavedSceneTest, OpeningMakesOnlyTheObjectsTheFileHolds) {
    PlaceLinesets(3);
    const SceneBytes bytes = Saved();
    host::NewScene();
    host::ClearUndo();
    const std::int64_t liveBefore = CountLiveAnimatables();
    const std::uint64_t madeBefore = host::AnimatablesMade();
    ASSERT_TRUE(Load(bytes, false));
    const auto made = static_cast<std::int64_t>(host::AnimatablesMade() - madeBefore);
    EXPECT_GT(made, 3 * 100);
    EXPECT_EQ(made, CountLiveAnimatables() - liveBefore);
}

// What the loader holds beside the scene it makes is bounded by the file: its records point
// into the file's bytes instead of holding every parameter value again in full. Measured
// while the post-load steps run, when the records and the whole scene are alive.
TEST_F(SavedSceneTest, LoaderHoldsLessThanTheFileBesideTheScene) {
    if (SanitizerHeap) GTEST_SKIP() << "the sanitizers keep a heap the C library does not count";
    PlaceLinesets(8);
    const SceneBytes bytes = Saved();
    host::NewScene();
    struct HeapWhileLoading : PostLoadCallback {
        void proc(ILoad*) override { bytes = mallinfo2().uordblks; }
        std::size_t bytes = 0;
    } whileLoading;
    host::RegisterPostLoadCallback(&whileLoading);
    ASSERT_TRUE(Load(bytes, false));
    const std::size_t after = mallinfo2().uordblks;
    ASSERT_GT(whileLoading.bytes, after);
    // A record per object, smaller than what the file spends on it; holding every value
    // again as a full parameter value took more than three times the file.
    EXPECT_LT(whileLoading.bytes - after, bytes.size());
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
    ExpectLoadsBackTheSame(2);
}

TEST_F(SavedSceneTest, ToonSceneMergesAndUndoesToTheTargetAsItWas) {
    host::BuildDemoScene();
    Place(ToonScene);
    const SceneBytes source = Saved();
    host::NewScene();
    auto* slab = host::CreateNode(L"Slab");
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

// Which object a row names: a node, a parameter block, or the first object of a class (of
// any class of the superclass when the class id is (0, 0)).
struct Kind {
    const char* name;
    SClass_ID superClassId = 0;
    Class_ID classId;
    bool node = false;
    bool block = false;
};

bool IsOfKind(const StoredObject& o, const Kind& k) {
    return k.node    ? o.node
           : k.block ? o.block
                     : !o.node && !o.block && o.superClassId == k.superClassId &&
                           (k.classId == Class_ID() || o.classId == k.classId);
}

std::optional<std::uint32_t> FindStored(const std::vector<StoredObject>& objects, const Kind& k) {
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (IsOfKind(objects[i], k)) return static_cast<std::uint32_t>(i);
    return std::nullopt;
}

const Kind ToonMtlKind{"toon material", MATERIAL_CLASS_ID, ToonMtlClassID};
const Kind MtlExKind{"advanced settings", MATERIAL_CLASS_ID, Class_ID(0x6f223fda, 0x2f974568)};
const Kind MtlLineKind{"line functions", MATERIAL_CLASS_ID, Class_ID(0x20152057, 0x08140140)};
const Kind ZoneKind{"zone", REF_TARGET_CLASS_ID, Class_ID(0x06bd2229, 0x7d7d6ca5)};
const Kind StrokeKind{"stroke map", TEXMAP_CLASS_ID, Class_ID(0x1b9d7cc6, 0x19e06b02)};
const Kind PolygonCtrlKind{"polygon control", REF_TARGET_CLASS_ID,
                           Class_ID(0x54022257, 0x081400cc)};
const Kind LinesetKind{"line set", REF_TARGET_CLASS_ID, Class_ID(0x7dd9314a, 0x42da53ee)};
const Kind BrushKind{"brush", TEXMAP_CLASS_ID, Class_ID(0x73ff07c0, 0x251f4b0f)};
const Kind BrushDetailKind{"brush detail", TEXMAP_CLASS_ID, Class_ID(0x1efd57dd, 0x46032733)};
const Kind ReductionKind{"reduction", TEXMAP_CLASS_ID, Class_ID(0x4f331e9a, 0x665178d7)};
const Kind CamModKind{"camera modifier", OSM_CLASS_ID, Class_ID(0x21651fed, 0x2512351c)};
const Kind NormalCopyKind{"normal copy modifier", OSM_CLASS_ID, Class_ID(0x56a3263b, 0x622a476f)};
const Kind LineMergeKind{"line merge helper", HELPER_CLASS_ID, Class_ID(0x12235376, 0x62083ce5)};
const Kind UserDefinedKind{"user-defined attribute", CUST_ATTRIB_CLASS_ID,
                           Class_ID(0x5eb210d1, 0x081a5a7c)};
const Kind MeshKind{"mesh", GEOMOBJECT_CLASS_ID, triObjectClassID};
const Kind LightKind{"light", LIGHT_CLASS_ID, Class_ID()};
const Kind StackKind{"modifier stack", GEN_DERIVOB_CLASS_ID, derivObjClassID};
const Kind StandardKind{"standard material", MATERIAL_CLASS_ID, DMTL_CLASS_ID};
const Kind CurveKind{"curve control", REF_MAKER_CLASS_ID, CurveControlClassID};
const Kind NodeKind{"node", 0, Class_ID(), true};
const Kind BlockKind{"parameter block", 0, Class_ID(), false, true};

// The toon scene with a camera modifier of one switch point on the demo's camera, bound to
// the box through an object modifier.
const char* const CameraModifierScene = R"({"modifiers": [
    {"class": "Lintra4_PerspectiveCameraModifier", "nodes": ["Camera"],
     "switchPoints": [{"basic": {"name": "Near", "rangeValue": 300, "fov": 45}}],
     "targets": ["Box"]}]})";

// A plug-in scene with bytes changed anywhere (its parameter blocks, the objects' own data):
// a refusal says where the file is wrong, never only that it is damaged.
TEST_F(SavedSceneTest, DamagedSceneFilesNameWhatIsWrong) {
    host::BuildDemoScene();
    Place(ToonScene);
    const SceneBytes good = Saved();
    std::uint32_t seed = 61;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        SceneBytes bytes = good;
        bytes[next() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (next() % 8));
        host::NewScene();
        std::string error;
        if (host::LoadSceneBytes(bytes, error)) continue;
        ++refused;
        SCOPED_TRACE(round);
        const bool named = error.find("object ") != std::string::npos ||
                           error.find(" chunk (0x") != std::string::npos ||
                           error.find("at byte ") != std::string::npos ||
                           error.find("bytes its header gives") != std::string::npos ||
                           error.find("version") != std::string::npos ||
                           error == "not a scene file";
        EXPECT_TRUE(named) << error;
    }
    EXPECT_GT(refused, 30);
}

// Every byte of a brush detail's own data changed in turn (its name's length and characters,
// its flags): a refused file says which value of the data chunk is wrong and where, not only
// that the object could not read it.
TEST_F(SavedSceneTest, ABrushDetailsDamagedDataSaysWhichValueIsWrong) {
    host::BuildDemoScene();
    Place(ToonScene);
    const SceneBytes good = Saved();
    const std::vector<StoredObject> objects = StoredObjects(good);
    const std::optional<std::uint32_t> detail = FindStored(objects, BrushDetailKind);
    ASSERT_TRUE(detail);
    std::size_t dataStart = 0;
    std::size_t dataEnd = 0;
    const StoredObject& o = objects[*detail];
    scenefilebytes::ForChunks(good, o.objectHeader + 6,
                              o.objectHeader + scenefilebytes::ReadLE(good, o.objectHeader + 2, 4),
                              [&](std::uint16_t id, std::size_t start, std::size_t end) {
                                  if (id == 0x0015) {
                                      dataStart = start;
                                      dataEnd = end;
                                  }
                              });
    ASSERT_LT(dataStart, dataEnd);
    const std::string prefix =
        "damaged scene file: an object of class \"Brush Details\" could not "
        "read its data (object " +
        std::to_string(*detail) + ", its data chunk (0x0015)): at byte ";
    int refused = 0;
    for (std::size_t at = dataStart; at < dataEnd; ++at) {
        SCOPED_TRACE(at - dataStart);
        SceneBytes bytes = good;
        bytes[at] ^= 0x40;
        host::NewScene();
        std::string error;
        if (host::LoadSceneBytes(bytes, error)) continue;
        ++refused;
        ASSERT_TRUE(error.starts_with(prefix)) << error;
        const bool value = error.find(": the count ") != std::string::npos ||
                           error.find(" bytes were to be read, ") != std::string::npos;
        EXPECT_TRUE(value) << error;
    }
    EXPECT_GT(refused, 0);
}

const Kind ObjModKind{"object modifier", WSM_CLASS_ID, Class_ID(0x0c253c2a, 0x649c3c79)};
const Kind MultiKind{"multi material", MATERIAL_CLASS_ID, MULTI_CLASS_ID};

// The saved bytes with the 4-byte object id at `at` replaced by `id`.
SceneBytes WithIdAt(const SceneBytes& bytes, std::size_t at, std::uint32_t id) {
    SceneBytes changed = bytes;
    scenefilebytes::WriteLE32(changed, at, id);
    return changed;
}

// A slot refuses only what its type cannot hold (a mesh in a map slot, a map in a
// material slot, a node or a block where a map goes) and keeps anything else its owner's
// SetReference keeps, which the owner reads as none where it wants one class: one reference
// of a saved scene rewritten per row. A refused file is named by its slot and leaves the
// scene as it was, never called a loop; a kept one loads, saves the slot and renders.
TEST_F(SavedSceneTest, SlotsRefuseOnlyWhatTheirTypeCannotHold) {
    host::BuildDemoScene();
    Place(ToonScene);
    Place(CameraModifierScene);
    const SceneBytes good = Saved();
    const std::vector<StoredObject> objects = StoredObjects(good);
    struct Case {
        const Kind& owner;
        int slot;
        const Kind& other;
    };
    const Case refused[] = {
        {ToonMtlKind, 4, MeshKind},         {ToonMtlKind, 4, BrushKind},
        {ToonMtlKind, 5, ZoneKind},         {ToonMtlKind, 6, NormalCopyKind},
        {ToonMtlKind, 3, StandardKind},     {ToonMtlKind, 7, MeshKind},
        {ToonMtlKind, 7, NodeKind},  // the node that wears the material: a slot, not a loop
        {ToonMtlKind, 8, LightKind},        {ToonMtlKind, 9, StackKind},
        {ToonMtlKind, 10, CurveKind},       {ToonMtlKind, 11, UserDefinedKind},
        {ToonMtlKind, 11, PolygonCtrlKind}, {MtlExKind, 1, MeshKind},
        {MtlExKind, 2, ZoneKind},           {MtlExKind, 3, PolygonCtrlKind},
        {MtlExKind, 4, CurveKind},          {MtlExKind, 5, StandardKind},
        {MtlLineKind, 1, NodeKind},         {ZoneKind, 1, MeshKind},
        {StrokeKind, 5, MeshKind},          {StrokeKind, 6, BrushKind},
        {LinesetKind, 6, MeshKind},         {LinesetKind, 7, NodeKind},
        {LinesetKind, 8, StandardKind},     {LinesetKind, 9, StackKind},
        {LinesetKind, 10, NormalCopyKind},  {LinesetKind, 11, BlockKind},
        {BrushKind, 1, MeshKind},           {BrushKind, 1, StandardKind},
        {BrushKind, 2, MeshKind},           {BrushDetailKind, 6, ZoneKind},
        {BrushDetailKind, 8, MeshKind},     {ReductionKind, 1, BrushKind},
        {CamModKind, 1, MeshKind},          {CamModKind, 1, StandardKind},
        {ObjModKind, 1, MeshKind},          {ObjModKind, 1, StandardKind},
        {ObjModKind, 1, NormalCopyKind},    {StackKind, 1, StandardKind},
        {StackKind, 0, NormalCopyKind},     {LineMergeKind, 0, MeshKind},
        {LineMergeKind, 0, StackKind},      {StandardKind, 0, MeshKind},
        {StandardKind, 1, NormalCopyKind},  {NormalCopyKind, 0, BlockKind},
    };
    // A map of another class where a brush, a reduction or a detail is read, and any material
    // in the toon material's advanced and line-functions slots.
    const Case kept[] = {
        {LinesetKind, 6, ReductionKind},  {LinesetKind, 17, BrushKind},
        {LinesetKind, 19, ReductionKind}, {LinesetKind, 18, StrokeKind},
        {BrushKind, 1, ReductionKind},    {BrushKind, 1, StrokeKind},
        {ToonMtlKind, 5, StandardKind},   {ToonMtlKind, 5, MultiKind},
        {ToonMtlKind, 5, MtlLineKind},    {ToonMtlKind, 6, StandardKind},
        {ToonMtlKind, 6, MultiKind},      {ToonMtlKind, 6, MtlExKind},
    };
    host::NewScene();
    auto* keep = host::CreateNode(L"Keep");
    std::vector<std::pair<Case, bool>> cases;
    for (const Case& c : refused)
        cases.emplace_back(c, false);
    for (const Case& c : kept)
        cases.emplace_back(c, true);
    for (const auto& [c, isKept] : cases) {
        SCOPED_TRACE(std::string(c.owner.name) + " slot " + std::to_string(c.slot) + " <- " +
                     c.other.name);
        const std::optional<std::uint32_t> owner = FindStored(objects, c.owner);
        const std::optional<std::uint32_t> other = FindStored(objects, c.other);
        ASSERT_TRUE(owner && other);
        const StoredObject& o = objects[*owner];
        ASSERT_LT(c.slot, o.refCount);
        const SceneBytes changed =
            WithIdAt(good, o.refsAt + 4 * static_cast<std::size_t>(c.slot), *other);
        std::string error;
        if (isKept) {
            ASSERT_TRUE(host::LoadSceneBytes(changed, error)) << error;
            // Saved again, the owner's slot still names an object of that kind.
            const SceneBytes again = Saved();
            const std::vector<StoredObject> now = StoredObjects(again);
            const std::optional<std::uint32_t> saved = FindStored(now, c.owner);
            ASSERT_TRUE(saved);
            const auto held = static_cast<std::size_t>(
                ReadLE(again, now[*saved].refsAt + 4 * static_cast<std::size_t>(c.slot), 4));
            ASSERT_LT(held, now.size());
            EXPECT_EQ(now[held].superClassId, c.other.superClassId);
            EXPECT_EQ(now[held].classId, c.other.classId);
            // And renders, reading the slot as its owner does.
            host::RenderOptions options;
            options.width = 48;
            options.height = 32;
            const host::RenderResult result = host::RenderScene(options);
            EXPECT_TRUE(result.completed) << result.error;
            host::NewScene();
            keep = host::CreateNode(L"Keep");
            continue;
        }
        EXPECT_FALSE(host::LoadSceneBytes(changed, error));
        EXPECT_NE(error.find("damaged scene file: a reference names the wrong kind of object"),
                  std::string::npos)
            << error;
        EXPECT_EQ(host::FindNodeByName(L"Keep"), keep);
        EXPECT_EQ(host::FindNodeByName(L"Sphere"), nullptr);
    }
    // The file as saved still loads.
    std::string error;
    EXPECT_TRUE(host::LoadSceneBytes(good, error)) << error;
    EXPECT_EQ(CountToonMaterials(), 1);
}

// The lists of a toon material hold what their type holds: any map among a zone's strokes
// (a brush, which draws nothing there, said so on the debug output), any entry in the zone
// list, an empty one included (left out of the gradation). Each such file loads and renders,
// saying so once; a stroke entry that is no map at all is refused.
TEST_F(SavedSceneTest, ZoneListsKeepWhatTheirTypeHolds) {
    host::BuildDemoScene();
    Place(ToonScene);
    const SceneBytes good = Saved();
    const std::vector<StoredObject> objects = StoredObjects(good);
    struct Case {
        const char* what;
        Class_ID owner;
        std::uint16_t param;
        std::optional<Kind> other;  // none: an empty entry
        bool kept;
        const char* said;  // on the debug output at load and render, or in the refusal
    };
    const Case cases[] = {
        {"a brush among a zone's strokes", ZoneKind.classId, 12, BrushKind, true,
         "Lintra: stroke 1 of a toon material's zone is \"Brush Settings"},
        {"a reduction among a zone's strokes", ZoneKind.classId, 12, ReductionKind, true,
         "(Reduction Settings), a map that draws no stroke"},
        {"a brush detail among a zone's strokes", ZoneKind.classId, 12, BrushDetailKind, true,
         "(Brush Details), a map that draws no stroke"},
        {"a line set among a zone's strokes", ZoneKind.classId, 12, LinesetKind, false,
         "damaged scene file"},
        {"an empty entry in the zone list", ToonMtlClassID, 34, std::nullopt, true,
         "entry 0 of its zones holds no zone; the gradation leaves it out"},
        {"a mesh in the zone list", ToonMtlClassID, 34, MeshKind, true,
         "entry 0 of its zones holds no zone; the gradation leaves it out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t at = ParamEntryAt(good, c.owner, c.param, 0);
        ASSERT_NE(at, 0u);
        std::uint32_t id = 0xFFFFFFFF;
        if (c.other) {
            const std::optional<std::uint32_t> found = FindStored(objects, *c.other);
            ASSERT_TRUE(found);
            id = *found;
        }
        const SceneBytes changed = WithIdAt(good, at, id);
        host::NewScene();
        host::ResetDebugOutput();
        host::CaptureDebugOutput(true);
        std::string error;
        if (!c.kept) {
            EXPECT_FALSE(host::LoadSceneBytes(changed, error));
            EXPECT_NE(error.find(c.said), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(host::LoadSceneBytes(changed, error)) << error;
        host::RenderOptions options;
        options.width = 64;
        options.height = 48;
        const host::RenderResult result = host::RenderScene(options);
        EXPECT_TRUE(result.completed) << result.error;
        // Once, however many frames and zones' updates meet it.
        int said = 0;
        for (const std::string& record : host::DebugOutputRecords())
            said += record.find(c.said) != std::string::npos;
        EXPECT_EQ(said, 1);
    }
    host::ResetDebugOutput();
}

// A camera modifier whose stack no longer ends in a camera (the file's stack rewritten to
// stand on a mesh) loads, as the host loads any modifier, but the run refuses it as a
// description refuses a camera modifier on an object that is not a camera.
TEST_F(SavedSceneTest, CameraModifierOnAnObjectThatIsNoCameraIsRefused) {
    host::BuildDemoScene();
    // A second camera, so that the render camera stays one.
    host::CreateNode(L"Side")->SetObjectRef(new host::SimpleCamera());  // owned by the node
    Place(R"({"modifiers": [{"class": "Lintra4_PerspectiveCameraModifier", "nodes": ["Side"]}]})");
    EXPECT_EQ(CameraModifierOffACamera(), "");
    const SceneBytes good = Saved();
    const std::vector<StoredObject> objects = StoredObjects(good);
    const std::optional<std::uint32_t> stack = FindStored(objects, StackKind);
    const std::optional<std::uint32_t> mesh = FindStored(objects, MeshKind);
    ASSERT_TRUE(stack && mesh);
    SceneBytes moved = good;
    for (int i = 0; i < 4; ++i)
        moved[objects[*stack].refsAt + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(*mesh >> (8 * i));
    host::NewScene();
    std::string error;
    ASSERT_TRUE(host::LoadSceneBytes(moved, error)) << error;
    EXPECT_EQ(CameraModifierOffACamera(),
              "\"Side\" carries a perspective camera modifier but is not a camera");
}

// Every object the render effects reach through references, each once.
std::vector<ReferenceTarget*> ReachedFromEffects() {
    std::vector<ReferenceTarget*> reached;
    Interface* core = GetCOREInterface();
    for (int i = 0; i < core->NumEffects(); ++i)
        reached.push_back(core->GetEffect(i));
    for (std::size_t k = 0; k < reached.size(); ++k)
        for (int i = 0; i < reached[k]->NumRefs(); ++i)
            if (ReferenceTarget* r = reached[k]->GetReference(i);
                r && std::find(reached.begin(), reached.end(), r) == reached.end())
                reached.push_back(r);
    return reached;
}

// The loader sets only the references a file lists, and keeps a record that lists fewer
// than its class holds. A brush, brush detail or reduction whose list leaves out its default
// parts (the detail, the curve controls) gets those construction gives, as the host's loader
// leaves what construction made; a slot the file lists as empty stays empty.
TEST_F(SavedSceneTest, DefaultPartsComeOnlyWhereAFileLeavesThemOut) {
    PlaceLinesets(1);
    const SceneBytes good = Saved();
    struct Case {
        const Kind& owner;
        int listed;  // what a short list keeps: the blocks
        std::vector<int> parts;
        const Kind& part;
    };
    const Case cases[] = {
        {BrushKind, 1, {1}, BrushDetailKind},
        {BrushDetailKind, 6, {6, 7}, CurveKind},
        {ReductionKind, 1, {1}, CurveKind},
    };
    for (const Case& c : cases) {
        for (bool listedEmpty : {false, true}) {
            SCOPED_TRACE(std::string(c.owner.name) + (listedEmpty ? ", listed empty" : ", short"));
            SceneBytes file = good;
            int rewritten = 0;
            for (std::size_t k = 0;; ++k) {
                // Offsets move with every list written, so the objects are read again.
                const std::vector<StoredObject> objects = StoredObjects(file);
                if (k >= objects.size()) break;
                const StoredObject& o = objects[k];
                if (!IsOfKind(o, c.owner)) continue;
                std::vector<std::uint32_t> ids = scenefilebytes::References(file, o);
                if (listedEmpty) {
                    for (int part : c.parts)
                        ids[static_cast<std::size_t>(part)] = scenefilebytes::NoObject;
                } else {
                    ids.resize(static_cast<std::size_t>(c.listed));
                }
                scenefilebytes::WriteReferences(file, o, ids);
                ++rewritten;
            }
            ASSERT_GT(rewritten, 0);
            host::NewScene();
            ASSERT_TRUE(Load(file, false));
            int loaded = 0;
            for (ReferenceTarget* t : ReachedFromEffects()) {
                if (t->SuperClassID() != c.owner.superClassId || !(t->ClassID() == c.owner.classId))
                    continue;
                ++loaded;
                for (int part : c.parts) {
                    ReferenceTarget* r = t->GetReference(part);
                    if (listedEmpty) {
                        EXPECT_EQ(r, nullptr) << part;
                    } else {
                        ASSERT_NE(r, nullptr) << part;
                        EXPECT_EQ(r->SuperClassID(), c.part.superClassId) << part;
                        EXPECT_TRUE(r->ClassID() == c.part.classId) << part;
                    }
                }
            }
            EXPECT_EQ(loaded, rewritten);
        }
    }
}

// A file refused while its objects are made sends no end of its load. The plug-in's unload
// after it touches nothing already gone (the sanitizer tree reports such a touch).
TEST_F(SavedSceneTest, UnloadAfterAFileRefusedWhileItsObjectsAreMade) {
    PlaceLinesets(1);
    SceneBytes file = Saved();
    const std::vector<StoredObject> objects = StoredObjects(file);
    const std::optional<std::uint32_t> brush = FindStored(objects, BrushKind);
    ASSERT_TRUE(brush);
    std::vector<std::uint32_t> ids = scenefilebytes::References(file, objects[*brush]);
    ids.push_back(scenefilebytes::NoObject);  // one more than a brush holds
    scenefilebytes::WriteReferences(file, objects[*brush], ids);
    host::NewScene();
    // A plug-in loaded anew, whose first read of the brush defaults is the refused file's.
    ASSERT_NE(LoadPlugin(LNT4_DLT_2017), nullptr);
    std::string error;
    EXPECT_FALSE(host::LoadSceneBytes(file, error));
    EXPECT_NE(error.find("damaged scene file: more references than the object has"),
              std::string::npos)
        << error;
    UnloadPlugin();
}

// The render effects alive, wherever they are held.
int LiveEffects() {
    struct Counter : EnumAnimList {
        bool proc(Animatable* a) override {
            if (a->SuperClassID() == RENDER_EFFECT_CLASS_ID) ++count;
            return true;
        }
        int count = 0;
    } counter;
    Animatable::EnumerateAllAnimatables(counter);
    return counter.count;
}

std::size_t ThreadCount() {
    std::error_code ec;
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/task", ec), {}));
}

// Whether the module's file is mapped in the process (a look that loads nothing).
bool ModuleMapped() {
    void* handle = dlopen(LNT4_DLT_2017, RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// Line effects merged in from another file and referenced from an external one go with the
// scene before the plug-in is unloaded, as lintra-host's teardown releases them: the merge's
// undo step holds the effect lists it changed, and the external reference effect, taken out
// of the list when its tree goes, is held by a callback it posted. One left over would keep
// its workers and the engine's shared buffers past the unload of the module's code; instead
// the module is left mapped, so the test also asks whether it really went.
TEST_F(SavedSceneTest, MergedAndReferencedEffectsGoBeforeTheModule) {
    host::RenderOptions options;
    options.width = 64;
    options.height = 48;
    options.threadCount = 2;
    host::BuildDemoScene();
    // The host's own render threads stay for the next render; the plug-in's may not.
    ASSERT_TRUE(host::RenderScene(options).completed);
    const std::size_t threadsBefore = ThreadCount();
    Place(R"({"effects": [{"class": "Lintra4_Line", "main": {"linesets": [
                 {"class": "Lintra4_Lineset"}]}}],
              "helpers": [{"class": "Lintra4_HelperLineMerge", "name": "Line Merge",
                           "basic": {"auto": true}}]})");
    const SceneBytes sourceBytes = Saved();
    const std::filesystem::path source = Root() / "source.scene";
    std::ofstream(source, std::ios::binary)
        .write(reinterpret_cast<const char*>(sourceBytes.data()),
               static_cast<std::streamsize>(sourceBytes.size()));
    host::NewScene();
    PlaceLinesets(1);
    ASSERT_TRUE(Load(sourceBytes, true));
    std::string error;
    ASSERT_TRUE(host::XRefSceneFile(source, L"source", error)) << error;
    // The scene's own, the merged one, the external reference and the line effect it draws.
    ASSERT_EQ(LiveEffects(), 4);
    const host::RenderResult rendered = host::RenderScene(options);
    ASSERT_TRUE(rendered.completed) << rendered.error;

    host::ReleaseSceneObjects();
    EXPECT_EQ(LiveEffects(), 0);
    UnloadPlugin();
    EXPECT_FALSE(ModuleMapped());
    EXPECT_EQ(ThreadCount(), threadsBefore);
}

// The host frees a library only once its objects are gone: while one lives, the library
// stays as it was, its code mapped and its classes known, and the unload names the object;
// once it is gone, the unload goes through.
TEST_F(SavedSceneTest, UnloadWaitsForTheModulesObjects) {
    const Class_ID lineClass(0x20150208, 0x0814032e);
    auto* effect = static_cast<ReferenceTarget*>(CreateInstance(RENDER_EFFECT_CLASS_ID, lineClass));
    ASSERT_NE(effect, nullptr);
    host::PluginLibrary* library = Plugin();
    library->Unload();
    EXPECT_TRUE(library->IsLoaded());
    EXPECT_EQ(library->LeftAliveText(),
              "1 object of the plug-in alive at its unload: Lintra 4 Line (1)");
    EXPECT_TRUE(ModuleMapped());
    EXPECT_NE(ClassDirectory::Instance().FindClass(RENDER_EFFECT_CLASS_ID, lineClass), nullptr);
    effect->MaybeAutoDelete();
    library->Unload();
    EXPECT_FALSE(library->IsLoaded());
    EXPECT_EQ(library->LeftAliveText(), "");
    EXPECT_FALSE(ModuleMapped());
}

}  // namespace
}  // namespace lintrahost
