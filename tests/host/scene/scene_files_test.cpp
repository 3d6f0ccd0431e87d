#include "host/scene/obj_scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/base/parallel_for.h"
#include "host/ref/hold.h"
#include "host/render/check_abort_callback.h"
#include "host/scene/camera_object.h"
#include "host/scene/demo_scene.h"
#include "host/scene/light_object.h"
#include "host/scene/mesh_normals.h"
#include "host/scene/scene.h"
#include "host/scene/scene_description.h"
#include "host/scene/simple_camera.h"
#include "host/scene/tri_object.h"
#include "host/shade/mtl.h"
#include "host/testkit/non_regular_files.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Records what the builders ask for and hands out no material.
struct MaterialLog {
    std::vector<host::SceneMaterialSpec> asked;
    host::SceneMaterialMaker Maker() {
        return [this](const host::SceneMaterialSpec& spec) -> Mtl* {
            asked.push_back(spec);
            return nullptr;
        };
    }
};

class SceneFilesTest : public ::testing::Test {
protected:
    void SetUp() override { host::ResetScene(); }
    void TearDown() override {
        host::ClearUndo();
        host::ResetScene();
    }
    fs::path Write(const std::string& name, const std::string& text) {
        return scratch.Write(name, text);
    }
    static int NodeCount() { return host::SceneRoot()->NumberOfChildren(); }
    static Mesh WorldMesh(INode* node) {
        ObjectState os = node->EvalWorldState(0);
        Object* tri = os.obj->ConvertToType(0, triObjectClassID);
        Mesh mesh = static_cast<TriObject*>(tri)->mesh;
        if (tri != os.obj) tri->DeleteThis();
        Matrix3 tm = os.GetTM() != nullptr ? *os.GetTM() : Matrix3();
        for (Point3& p : mesh.verts)
            p = p * tm;
        return mesh;
    }
    const ScratchFolder scratch{"lintra-scene"};
    const fs::path& dir = scratch.path;
    MaterialLog materials;
};

// Two groups and two materials; the quad of "Left" is fanned and "Right" uses one material.
const char* TwoGroupsObj =
    "mtllib two.mtl\n"
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 3 0 0\nv 2 1 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "o Left\n"
    "usemtl Red\ns 1\nf 1/1 2/2 3/3 4/4\n"
    "usemtl Blue\ns off\nf 2/2 5/1 3/3\n"
    "o Right\n"
    "usemtl Blue\nf 5 6 7\n";
const char* TwoMtl =
    "newmtl Red\nKd 1 0 0\nNs 50\n"
    "newmtl Blue\nKd 0 0 1\n";

TEST_F(SceneFilesTest, DemoSceneHoldsEveryEdgeMaker) {
    host::DemoScene demo = host::BuildDemoScene(materials.Maker());
    EXPECT_EQ(NodeCount(), 5);
    for (INode* n : std::initializer_list<INode*>{demo.sphere, demo.box, demo.twoMaterials,
                                                  demo.camera, demo.light})
        ASSERT_NE(n, nullptr);
    EXPECT_EQ(std::wstring(demo.sphere->GetName()), L"Sphere");
    EXPECT_EQ(host::RenderCameraNode(), demo.camera);

    // The box cuts into the sphere: some of its corners lie inside it, some outside.
    Box3 sphereBox = WorldMesh(demo.sphere).getBoundingBox();
    const Point3 centre = sphereBox.Center();
    const float radius = sphereBox.Width().x * 0.5f;
    int inside = 0;
    Mesh box = WorldMesh(demo.box);
    for (const Point3& p : box.verts)
        inside += Length(p - centre) < radius ? 1 : 0;
    EXPECT_GT(inside, 0);
    EXPECT_LT(inside, box.getNumVerts());

    // The two-material object: two material ids and two smoothing kinds.
    Mesh two = WorldMesh(demo.twoMaterials);
    std::set<int> ids;
    std::set<DWORD> groups;
    for (int f = 0; f < two.getNumFaces(); ++f) {
        ids.insert(two.getFaceMtlIndex(f));
        groups.insert(two.faces[static_cast<std::size_t>(f)].smGroup);
    }
    EXPECT_EQ(ids, std::set<int>({0, 1}));
    EXPECT_EQ(groups, std::set<DWORD>({0, 1}));
    // The renderer's way to the polygon object's triangles.
    BOOL needDelete = FALSE;
    auto* geom = static_cast<GeomObject*>(demo.twoMaterials->EvalWorldState(0).obj);
    Mesh* renderMesh = geom->GetRenderMesh(0, demo.twoMaterials, needDelete);
    ASSERT_NE(renderMesh, nullptr);
    EXPECT_EQ(renderMesh->getNumFaces(), two.getNumFaces());
    EXPECT_TRUE(needDelete);
    delete renderMesh;

    // Outward faces: every face normal points away from its object's centre.
    for (INode* n : std::initializer_list<INode*>{demo.sphere, demo.box, demo.twoMaterials}) {
        SCOPED_TRACE(testing::Message() << std::string(n->GetName(), n->GetName() + 3));
        Mesh m = WorldMesh(n);
        Point3 centre = m.getBoundingBox().Center();
        for (int f = 0; f < m.getNumFaces(); ++f) {
            const Face& face = m.faces[static_cast<std::size_t>(f)];
            Point3 mid = (m.verts[face.v[0]] + m.verts[face.v[1]] + m.verts[face.v[2]]) / 3.0f;
            ASSERT_GT(DotProd(m.FaceNormal(f), mid - centre), 0.0f) << "face " << f;
        }
    }

    // The camera sees the objects: they lie in front of it (camera looks down -Z).
    CameraState cs;
    Interval valid = FOREVER;
    ObjectState cam = demo.camera->EvalWorldState(0);
    ASSERT_EQ(cam.obj->SuperClassID(), CAMERA_CLASS_ID);
    EXPECT_EQ(static_cast<CameraObject*>(cam.obj)->EvalCameraState(0, valid, &cs), REF_SUCCEED);
    Matrix3 worldToCam = Inverse(demo.camera->GetObjectTM(0));
    for (INode* n : std::initializer_list<INode*>{demo.sphere, demo.box, demo.twoMaterials})
        EXPECT_LT((n->GetObjectTM(0).GetTrans() * worldToCam).z, 0.0f);
    EXPECT_EQ(demo.light->EvalWorldState(0).obj->SuperClassID(), LIGHT_CLASS_ID);

    // Materials: one each, and a two-slot multi-material for the two-material object.
    ASSERT_EQ(materials.asked.size(), 3u);
    EXPECT_EQ(materials.asked[2].subs.size(), 2u);
}

TEST_F(SceneFilesTest, DemoSceneGetsStandardMaterialsByDefault) {
    host::DemoScene demo = host::BuildDemoScene();
    ASSERT_NE(demo.twoMaterials->GetMtl(), nullptr);
    EXPECT_EQ(demo.twoMaterials->GetMtl()->NumSubMtls(), 2);
    EXPECT_NE(demo.sphere->GetMtl(), nullptr);
    EXPECT_EQ(demo.camera->GetMtl(), nullptr);
}

TEST_F(SceneFilesTest, ObjKeepsGroupsMaterialIdsAndHiddenDiagonals) {
    Write("two.mtl", TwoMtl);
    std::vector<INode*> nodes;
    std::string error;
    ASSERT_TRUE(host::LoadObjFile(Write("two.obj", TwoGroupsObj), TransMatrix({0, 0, 5}), nodes,
                                  error, materials.Maker()))
        << error;
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(std::wstring(nodes[0]->GetName()), L"Left");
    EXPECT_EQ(std::wstring(nodes[1]->GetName()), L"Right");
    EXPECT_EQ(nodes[0]->GetNodeTM(0).GetTrans(), Point3(0, 0, 5));

    Mesh& left = static_cast<TriObject*>(nodes[0]->GetObjectRef())->mesh;
    ASSERT_EQ(left.getNumFaces(), 3);
    EXPECT_EQ(left.getNumVerts(), 5);
    EXPECT_EQ(left.getFaceMtlIndex(0), 0);
    EXPECT_EQ(left.getFaceMtlIndex(1), 0);
    EXPECT_EQ(left.getFaceMtlIndex(2), 1);
    EXPECT_EQ(left.faces[0].smGroup, 1u);
    EXPECT_EQ(left.faces[2].smGroup, 0u);
    EXPECT_FALSE(left.faces[0].getEdgeVis(2));  // the quad's diagonal
    EXPECT_FALSE(left.faces[1].getEdgeVis(0));
    EXPECT_TRUE(left.faces[2].getEdgeVis(0));
    ASSERT_TRUE(left.mapSupport(1));
    EXPECT_EQ(left.getNumMapVerts(1), 4);
    EXPECT_EQ(left.mapVerts(1)[left.mapFaces(1)[0].t[1]], UVVert(1, 0, 0));

    Mesh& right = static_cast<TriObject*>(nodes[1]->GetObjectRef())->mesh;
    EXPECT_EQ(right.getNumFaces(), 1);
    EXPECT_EQ(right.getNumVerts(), 3);
    EXPECT_FALSE(right.mapSupport(1));  // no texture coordinates there

    ASSERT_EQ(materials.asked.size(), 2u);
    const host::SceneMaterialSpec& multi = materials.asked[0];
    ASSERT_EQ(multi.subs.size(), 2u);
    EXPECT_EQ(multi.subs[0].name, L"Red");
    EXPECT_EQ(multi.subs[0].diffuse, Color(1, 0, 0));
    EXPECT_EQ(multi.subs[1].name, L"Blue");
    EXPECT_EQ(materials.asked[1].name, L"Blue");
    EXPECT_TRUE(materials.asked[1].subs.empty());
}

TEST_F(SceneFilesTest, ObjVertexNormalsBecomeSpecifiedNormals) {
    // "Bent" gives every corner a normal (one not of unit length); "Partial" gives some
    // corners none, so smoothing groups shade it.
    const char* text =
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
        "vn 0 0 2\nvn 0 1 0\n"
        "o Bent\nf 1//1 2//1 3//2 4//2\n"
        "o Partial\nf 1//1 2 3//2\n";
    std::vector<INode*> nodes;
    std::string error;
    ASSERT_TRUE(host::LoadObjFile(Write("normals.obj", text), Matrix3(), nodes, error)) << error;
    ASSERT_EQ(nodes.size(), 2u);

    Mesh& bent = static_cast<TriObject*>(nodes[0]->GetObjectRef())->mesh;
    MeshNormalSpec* spec = bent.GetSpecifiedNormals();
    ASSERT_NE(spec, nullptr);
    ASSERT_EQ(spec->GetNumFaces(), 2);  // the quad's fan
    EXPECT_EQ(spec->GetNumNormals(), 2);
    EXPECT_EQ(spec->GetNormal(0, 0), Point3(0, 0, 1));
    EXPECT_EQ(spec->GetNormal(0, 2), Point3(0, 1, 0));
    EXPECT_EQ(spec->GetNormal(1, 2), Point3(0, 1, 0));
    EXPECT_TRUE(spec->Face(1).GetSpecified(1));
    EXPECT_TRUE(spec->GetNormalExplicit(1));

    Mesh& partial = static_cast<TriObject*>(nodes[1]->GetObjectRef())->mesh;
    EXPECT_EQ(partial.GetSpecifiedNormals(), nullptr);
}

TEST_F(SceneFilesTest, BrokenObjFilesGiveAnErrorAndAddNothing) {
    struct Case {
        const char* name;
        const char* text;  // null: the file is missing
        const char* hint;
    };
    for (const Case& c :
         {Case{"missing.obj", nullptr, "no such file"},
          Case{"badindex.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n", "vertex"},
          Case{"nofaces.obj", "v 0 0 0\nv 1 0 0\n", "no faces"}, Case{"empty.obj", "", "no faces"},
          Case{"binary.obj", "\x7f\x45\x4c\x46\x02\x01\x01\x00\xff\xfe", "no faces"}}) {
        SCOPED_TRACE(c.name);
        fs::path p = c.text != nullptr ? Write(c.name, c.text) : dir / c.name;
        std::vector<INode*> nodes;
        std::string error;
        EXPECT_FALSE(host::LoadObjFile(p, Matrix3(), nodes, error));
        EXPECT_NE(error.find(c.hint), std::string::npos) << error;
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
        EXPECT_TRUE(nodes.empty());
        EXPECT_EQ(NodeCount(), 0);
    }
}

TEST_F(SceneFilesTest, ObjOrMtlThatIsNotAFileIsRefusedByName) {
    Write("uses.obj", "mtllib special.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    for (host::NonRegularFile kind : host::NonRegularFiles) {
        SCOPED_TRACE(host::NonRegularFileName(kind));
        const char* why =
            kind == host::NonRegularFile::Folder ? "is a folder" : "not a regular file";
        for (const char* name : {"special.obj", "special.mtl"}) {
            host::MakeNonRegularFile(dir / name, kind);
            const fs::path obj = std::string(name) == "special.obj" ? dir / name : dir / "uses.obj";
            std::vector<INode*> nodes;
            std::string error;
            EXPECT_FALSE(host::LoadObjFile(obj, Matrix3(), nodes, error));
            EXPECT_NE(error.find((dir / name).string()), std::string::npos) << error;
            EXPECT_NE(error.find(why), std::string::npos) << error;
            EXPECT_EQ(NodeCount(), 0);
            fs::remove(dir / name);
        }
    }
}

TEST_F(SceneFilesTest, ObjNumbersBeyondTheirTypesAreRefusedWithTheirLine) {
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    struct Case {
        const char* name;
        std::string text;
        const char* hint;  // the line and the number
    };
    for (const Case& c : {
             Case{"float overflow", "v 0 0 0\nv 1e39 0 0\nv 0 1 0\nf 1 2 3\n", "line 2: 1e39"},
             Case{"double overflow", tri + "v 0 0 -1e400\nf 1 2 4\n", "line 4: -1e400"},
             Case{"not a number", tri + "v 0 nan 0\nf 1 2 3\n", "line 4: nan"},
             Case{"CR LF ends", "v 0 0 0\r\n\r\nv 1 0 0\r\nv 0 1 0\r\nvn 0 0 1e39\r\nf 1 2 3\r\n",
                  "line 5: 1e39"},
             Case{"texture coordinate", tri + "vt 0 0\nvt 1e39 1\nf 1/1 2/2 3/1\n", "line 5: 1e39"},
             Case{"index wraps to 1", tri + "f 1 2 4294967297\n", "line 4: index 4294967297"},
             Case{"index beyond a long", tri + "f 1 2 99999999999999999999\n",
                  "line 4: index 99999999999999999999"},
             Case{"negative index", tri + "f -1 -2 -3000000000\n", "line 4: index -3000000000"},
             Case{"normal index", tri + "vn 0 0 1\n\nf 1//1 2//1 3//2147483648\n",
                  "line 6: index 2147483648"},
         }) {
        SCOPED_TRACE(c.name);
        std::vector<INode*> nodes;
        std::string error;
        EXPECT_FALSE(host::LoadObjFile(Write("big.obj", c.text), Matrix3(), nodes, error));
        EXPECT_NE(error.find(c.hint), std::string::npos) << error;
        EXPECT_NE(error.find("big.obj"), std::string::npos) << error;
        EXPECT_EQ(NodeCount(), 0);
    }
}

TEST_F(SceneFilesTest, ObjMaterialsThatCannotBeFoundAreErrors) {
    Write("two.mtl", TwoMtl);
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> hints;
    };
    for (const Case& c : {
             Case{"missing library",
                  "mtllib gone.mtl\n" + tri + "f 1 2 3\n",
                  {(dir / "gone.mtl").string(), "no such file", "mats.obj"}},
             Case{"missing second library",
                  "mtllib two.mtl gone.mtl\n" + tri + "f 1 2 3\n",
                  {(dir / "gone.mtl").string(), "no such file"}},
             Case{"undefined material",
                  "mtllib two.mtl\n" + tri + "usemtl Green\nf 1 2 3\n",
                  {"mats.obj", "line 5: material \"Green\""}},
             Case{"material before its library",
                  tri + "usemtl Red\nf 1 2 3\nmtllib two.mtl\nusemtl Red\nf 1 2 3\n",
                  {"line 4: material \"Red\""}},
             Case{"no library at all", tri + "usemtl Red\nf 1 2 3\n", {"line 4", "\"Red\""}},
         }) {
        SCOPED_TRACE(c.name);
        std::vector<INode*> nodes;
        std::string error;
        EXPECT_FALSE(host::LoadObjFile(Write("mats.obj", c.text), Matrix3(), nodes, error));
        for (const std::string& hint : c.hints)
            EXPECT_NE(error.find(hint), std::string::npos) << error;
        EXPECT_EQ(NodeCount(), 0);
    }
}

TEST_F(SceneFilesTest, ObjReadsEveryLibraryOfAnMtllibLine) {
    Write("red.mtl", "newmtl Red\nKd 1 0 0\n");
    Write("blue.mtl", "newmtl Blue\nKd 0 0 1\n");
    const char* text =
        "mtllib red.mtl blue.mtl\nmtllib red.mtl\n"
        "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
        "usemtl Red\nf 1 2 3\nusemtl Blue\nf 1 3 2\n";
    std::vector<INode*> nodes;
    std::string error;
    ASSERT_TRUE(
        host::LoadObjFile(Write("both.obj", text), Matrix3(), nodes, error, materials.Maker()))
        << error;
    ASSERT_EQ(materials.asked.size(), 1u);
    const host::SceneMaterialSpec& multi = materials.asked[0];
    ASSERT_EQ(multi.subs.size(), 2u);
    EXPECT_EQ(multi.subs[0].diffuse, Color(1, 0, 0));
    EXPECT_EQ(multi.subs[1].name, L"Blue");
    EXPECT_EQ(multi.subs[1].diffuse, Color(0, 0, 1));
}

TEST_F(SceneFilesTest, DescriptionPlacesMeshesCameraAndLights) {
    Write("two.mtl", TwoMtl);
    Write("two.obj", TwoGroupsObj);
    fs::path json = Write("scene.json", R"({
        "objects": [{"file": "two.obj", "position": [10, 0, 0], "rotation": [0, 0, 90],
                     "scale": 2}],
        "camera": {"name": "Cam", "position": [0, -100, 0], "target": [0, 0, 0], "fov": 60},
        "lights": [{"type": "directional", "position": [0, 0, 100], "target": [0, 0, 0],
                    "color": [1, 0.5, 0.25], "intensity": 2, "shadows": true},
                   {"name": "Fill", "position": [5, 5, 5]}]
    })");
    std::string error;
    ASSERT_TRUE(host::LoadSceneDescription(json, error, materials.Maker())) << error;
    auto* left = host::FindNodeByName(L"Left");
    ASSERT_NE(left, nullptr);
    Point3 p = Point3(1, 0, 0) * left->GetNodeTM(0);  // scaled, turned, moved
    EXPECT_NEAR(p.x, 10.0f, 1e-4f);
    EXPECT_NEAR(p.y, 2.0f, 1e-4f);

    auto* cam = host::FindNodeByName(L"Cam");
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(host::RenderCameraNode(), cam);
    auto* camera = static_cast<host::SimpleCamera*>(cam->GetObjectRef());
    EXPECT_NEAR(camera->GetFOV(), 60.0f * 3.14159265f / 180.0f, 1e-5f);
    EXPECT_NEAR(camera->GetTDist(), 100.0f, 1e-4f);

    auto* sun = host::FindNodeByName(L"Light");
    ASSERT_NE(sun, nullptr);
    auto* light = static_cast<LightObject*>(sun->GetObjectRef());
    EXPECT_EQ(light->Kind(), LightKind::Directional);
    EXPECT_EQ(light->GetRGBColor(0), Point3(1, 0.5f, 0.25f));
    EXPECT_FLOAT_EQ(light->GetIntensity(0), 2.0f);
    EXPECT_TRUE(light->GetShadow());
    EXPECT_FALSE(
        static_cast<LightObject*>(host::FindNodeByName(L"Fill")->GetObjectRef())->GetShadow());
    Point3 dir = host::LightDirection(sun, 0);
    EXPECT_NEAR(dir.z, -1.0f, 1e-5f);
    ASSERT_NE(host::FindNodeByName(L"Fill"), nullptr);
    EXPECT_EQ(NodeCount(), 5);
}

// Placing one small file many times reads it once, and a small file is read on the
// calling thread alone: starting threads for it costs more than the reading.
TEST_F(SceneFilesTest, DescriptionReadsEachFileOnceAndSmallFilesOnOneThread) {
    Write("two.mtl", TwoMtl);
    Write("two.obj", TwoGroupsObj);
    fs::path json = Write("scene.json", R"({
        "objects": [{"file": "two.obj"}, {"file": "two.obj", "position": [5, 0, 0]},
                    {"file": "./two.obj"}, {"file": "two.obj", "position": [9, 0, 0]}],
        "camera": {"position": [0, -100, 0], "target": [0, 0, 0]}
    })");
    const std::int64_t readsBefore = host::ObjFileReads();
    const std::int64_t threadsBefore = host::ParallelForThreadsStarted();
    std::string error;
    ASSERT_TRUE(host::LoadSceneDescription(json, error, materials.Maker(), {}, nullptr, 8))
        << error;
    EXPECT_EQ(host::ObjFileReads() - readsBefore, 1);
    EXPECT_EQ(host::ParallelForThreadsStarted() - threadsBefore, 0);
    EXPECT_EQ(NodeCount(), 4 * 2 + 1);
}

TEST_F(SceneFilesTest, BrokenDescriptionsGiveAnErrorAndLeaveTheSceneAlone) {
    Write("two.mtl", TwoMtl);
    Write("two.obj", TwoGroupsObj);
    const std::string cam = R"("camera": {"position": [0, -1, 0], "target": [0, 0, 0]})";
    struct Case {
        const char* name;
        std::string text;
        const char* hint;
    };
    for (const Case& c : {
             Case{"syntax", "{\"objects\": [", "line 1, column 14: syntax error"},
             Case{"not an object", "[1, 2]", "must be an object"},
             Case{"unknown key", "{\"camrea\": {}}",
                  "unknown key \"camrea\" (did you mean \"camera\"?)"},
             Case{"no camera", "{\"objects\": []}", "camera"},
             Case{"bad fov",
                  R"({"camera": {"position": [0, -1, 0], "target": [0, 0, 0], "fov": 180}})",
                  "camera.fov"},
             Case{"same point", R"({"camera": {"position": [1, 1, 1], "target": [1, 1, 1]}})",
                  "same point"},
             Case{"short vector", R"({"camera": {"position": [0, 1], "target": [0, 0, 0]}})",
                  "three numbers"},
             Case{"missing obj", "{" + cam + R"(, "objects": [{"file": "nope.obj"}]})", "nope.obj"},
             Case{"obj after a good one",
                  "{" + cam + R"(, "objects": [{"file": "two.obj"}, {"file": "nope.obj"}]})",
                  "objects[1]"},
             Case{"zero scale", "{" + cam + R"(, "objects": [{"file": "two.obj", "scale": 0}]})",
                  "scale"},
             Case{"light type",
                  "{" + cam + R"(, "lights": [{"type": "spot", "position": [0, 0, 0]}]})", "omni"},
             Case{"shadow switch",
                  "{" + cam + R"(, "lights": [{"position": [0, 0, 0], "shadows": 1}]})",
                  "lights[0].shadows"},
             Case{"key twice", "{" + cam + ", " + cam + "}", "camera: is given twice"},
             Case{"nested key twice",
                  "{" + cam + R"(, "objects": [{"file": "two.obj", "file": "nope.obj"}]})",
                  "objects[0].file: is given twice"},
             Case{"member too large",
                  R"({"camera": {"position": [0, -1, 0], "target": [0, 0, 0], "fov": 1e400}})",
                  "camera.fov: '1e400' is too large a number"},
             Case{"entry too large",
                  R"({"camera": {"position": [0, -1, -1e999], "target": [0, 0, 0]}})",
                  "camera.position[2]: '-1e999' is too large a number"},
         }) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(host::LoadSceneDescription(Write("bad.json", c.text), error));
        EXPECT_NE(error.find(c.hint), std::string::npos) << error;
        EXPECT_EQ(NodeCount(), 0);
        EXPECT_EQ(host::RenderCameraNode(), nullptr);
    }
    std::string error;
    EXPECT_FALSE(host::LoadSceneDescription(dir / "absent.json", error));
    EXPECT_NE(error.find("absent.json"), std::string::npos);
}

// Deep nesting and NUL characters are refused where they are, before anything reads them.
TEST_F(SceneFilesTest, DeepNestingAndNulCharactersAreRefusedByPlace) {
    const std::string deep = "[" + std::string(150000, '[') + std::string(150000, ']') + "]";
    std::string deepest = "effects[0].main.randomSeed";
    for (int i = 0; i < 60; ++i)
        deepest += "[0]";
    std::string nested = "1";
    for (std::size_t i = 1; i < host::MaxDescriptionNesting; ++i)
        nested = "[" + nested + "]";
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    for (const Case& c : {
             Case{"150,000 arrays",
                  R"({"demo": true, "effects": [{"main": {"randomSeed": )" + deep + "}}]}",
                  deepest + ": nests more than 64 levels deep"},
             Case{"NUL in a text",
                  R"({"demo": true, "effects": [{"name": ["a", "out\u0000.eps"]}]})",
                  "effects[0].name[1]: holds a NUL character"},
             Case{"NUL in a key", R"({"demo": true, "effects": [{"na\u0000me": 1}]})",
                  "effects[0].na"},
             Case{"NUL in a file name", R"({"objects": [{"file": "two.obj\u0000x"}]})",
                  "objects[0].file: holds a NUL character"},
         }) {
        SCOPED_TRACE(c.name);
        std::string error;
        constexpr std::string_view keys[] = {"effects"};
        nlohmann::json part;
        EXPECT_FALSE(host::LoadSceneDescription(Write("bad.json", c.text), error, materials.Maker(),
                                                keys, &part));
        EXPECT_NE(error.find(c.message), std::string::npos) << error.substr(0, 300);
        EXPECT_EQ(NodeCount(), 0);
    }
    // The deepest nesting taken.
    const fs::path path = Write("deep.json", R"({"demo": true, "effects": )" + nested + "}");
    constexpr std::string_view keys[] = {"effects"};
    std::string error;
    nlohmann::json part;
    EXPECT_TRUE(host::LoadSceneDescription(path, error, materials.Maker(), keys, &part)) << error;
}

TEST_F(SceneFilesTest, DescriptionThatIsNotAFileIsRefusedByName) {
    for (host::NonRegularFile kind : host::NonRegularFiles) {
        SCOPED_TRACE(host::NonRegularFileName(kind));
        host::MakeNonRegularFile(dir / "scene.json", kind);
        std::string error;
        EXPECT_FALSE(host::LoadSceneDescription(dir / "scene.json", error));
        EXPECT_NE(error.find((dir / "scene.json").string()), std::string::npos) << error;
        EXPECT_NE(error.find(kind == host::NonRegularFile::Folder ? "is a folder"
                                                                  : "is not a regular file"),
                  std::string::npos)
            << error;
        EXPECT_EQ(NodeCount(), 0);
        fs::remove(dir / "scene.json");
    }
}

// Each OBJ file of a description tells its reading; a stop answered while the second is
// read fails the load, names the object and adds nothing.
TEST_F(SceneFilesTest, DescriptionReadingTellsProgressAndStopsWhenAsked) {
    struct StopAtTitle : CheckAbortCallback {
        int stopAtTitle = 0;
        std::vector<std::wstring> titles;
        BOOL Check() override { return FALSE; }
        BOOL Progress(int, int) override {
            return static_cast<int>(titles.size()) >= stopAtTitle ? TRUE : FALSE;
        }
        void SetTitle(const MCHAR* title) override { titles.emplace_back(title); }
    };
    Write("a.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    Write("b.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const fs::path json = Write("two.json", R"({"objects": [{"file": "a.obj"}, {"file": "b.obj"}],
        "camera": {"position": [0, -100, 0], "target": [0, 0, 0]}})");
    StopAtTitle progress;
    progress.stopAtTitle = 2;
    std::string error;
    EXPECT_FALSE(host::LoadSceneDescription(json, error, {}, {}, nullptr, 2, &progress));
    EXPECT_EQ(progress.titles, (std::vector<std::wstring>{L"Reading a.obj", L"Reading b.obj"}));
    EXPECT_NE(error.find("objects[1]"), std::string::npos) << error;
    EXPECT_NE(error.find("was stopped"), std::string::npos) << error;
    EXPECT_EQ(NodeCount(), 0);
}

TEST_F(SceneFilesTest, DescriptionCanAddTheDemoScene) {
    std::string error;
    ASSERT_TRUE(host::LoadSceneDescription(Write("demo.json", R"({"demo": true})"), error,
                                           materials.Maker()))
        << error;
    EXPECT_EQ(NodeCount(), 5);
    EXPECT_EQ(host::RenderCameraNode(), host::FindNodeByName(L"Camera"));
}

TEST_F(SceneFilesTest, CallerKeysAreHandedBackUnchecked) {
    const fs::path path =
        Write("part.json", R"({"demo": true, "effects": [{"class": "X"}], "modifiers": 3})");
    constexpr std::string_view keys[] = {"effects", "materials", "modifiers"};
    std::string error;
    nlohmann::json part;
    ASSERT_TRUE(host::LoadSceneDescription(path, error, materials.Maker(), keys, &part)) << error;
    EXPECT_EQ(part, nlohmann::json::parse(R"({"effects": [{"class": "X"}], "modifiers": 3})"));
    host::ResetScene();
    EXPECT_FALSE(host::LoadSceneDescription(path, error, materials.Maker()));
    EXPECT_NE(error.find("unknown key \"effects\""), std::string::npos) << error;
    EXPECT_EQ(NodeCount(), 0);
}

}  // namespace
