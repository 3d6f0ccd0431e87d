#include "host/scenefile/scene_file.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <vector>

#include "host/core/interface.h"
#include "host/notify/notify.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/class_directory.h"
#include "host/ref/hold.h"
#include "host/ref/indirect_ref_targ_container.h"
#include "host/render/render_effect.h"
#include "host/scene/camera_object.h"
#include "host/scene/derived_object.h"
#include "host/scene/inode.h"
#include "host/scene/light_object.h"
#include "host/scene/mesh_normals.h"
#include "host/scene/poly_object.h"
#include "host/scene/scene.h"
#include "host/scene/simple_object.h"
#include "host/scene/tri_object.h"
#include "host/scene/xref_object.h"
#include "host/scenefile/chunk_io.h"
#include "host/scenefile/xref_scene.h"
#include "host/shade/checker_map.h"
#include "host/shade/constant_color_map.h"
#include "host/shade/double_sided_mtl.h"
#include "host/shade/multi_mtl.h"
#include "host/shade/std_mtl.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// An object no part of the host knows how to save.
class UnsavedObject : public GeomObject {
public:
    Class_ID ClassID() override { return Class_ID(0x55, 0x1); }
    void GetClassName(std::wstring& s) override { s = L"Unsaved"; }
};

// Counts its applications in its local data, which it saves, and holds a list of materials
// in an indirect reference container (its reference 0).
struct CountData : LocalModData {
    std::int32_t count = 0;
    LocalModData* Clone() override { return new CountData(*this); }  // the context owns it
};

const Class_ID CountingClassID(0x43, 0x1);

class CountingModifier : public OSModifier {
public:
    Class_ID ClassID() override { return CountingClassID; }
    void GetClassName(std::wstring& s) override { s = L"Counting"; }
    void ModifyObject(TimeValue, ModContext&, ObjectState*, INode*) override {}
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? list : nullptr; }
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) list = dynamic_cast<IIndirectRefTargContainer*>(target);
    }
    IOResult SaveLocalData(ISave* isave, LocalModData* ld) override {
        return WriteValue(isave, static_cast<CountData*>(ld)->count);
    }
    IOResult LoadLocalData(ILoad* iload, LocalModData** pld) override {
        auto* data = new CountData();  // handed to the mod context, which owns it
        *pld = data;
        return ReadValue(iload, data->count);
    }
    IIndirectRefTargContainer* list = nullptr;
};

class CountingDesc : public ClassDesc {
public:
    int IsPublic() override { return 0; }
    void* Create(BOOL) override { return new CountingModifier(); }  // the host deletes it
    const wchar_t* ClassName() override { return L"Counting"; }
    SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
    Class_ID ClassID() override { return CountingClassID; }
    const wchar_t* Category() override { return L""; }
};

std::vector<int> heard;

void Listen(void* /*param*/, NotifyInfo* info) {
    heard.push_back(info->intcode);
}

// A render effect with no data of its own.
const Class_ID PlainEffectClassID(0x45, 0x1);

class PlainEffect : public Effect {
public:
    Class_ID ClassID() override { return PlainEffectClassID; }
    void GetClassName(std::wstring& s) override { s = L"Plain"; }
};

class PlainEffectDesc : public ClassDesc {
public:
    int IsPublic() override { return 0; }
    void* Create(BOOL) override { return new PlainEffect(); }  // the effect list owns it
    const wchar_t* ClassName() override { return L"Plain"; }
    SClass_ID SuperClassID() override { return RENDER_EFFECT_CLASS_ID; }
    Class_ID ClassID() override { return PlainEffectClassID; }
    const wchar_t* Category() override { return L""; }
};

class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::NewScene();
        host::ClearUndo();
        heard.clear();
        for (int code : Codes)
            RegisterNotification(Listen, nullptr, code);
    }
    void TearDown() override {
        for (int code : Codes)
            UnRegisterNotification(Listen, nullptr, code);
        host::NewScene();
        host::ClearUndo();
    }
    static constexpr int Codes[] = {NOTIFY_SYSTEM_PRE_RESET, NOTIFY_SYSTEM_PRE_NEW,
                                    NOTIFY_FILE_PRE_OPEN,    NOTIFY_FILE_POST_OPEN,
                                    NOTIFY_FILE_PRE_MERGE,   NOTIFY_FILE_POST_MERGE,
                                    NOTIFY_FILE_PRE_SAVE,    NOTIFY_FILE_POST_SAVE,
                                    NOTIFY_EXTERNAL_MERGED,  NOTIFY_EXTERNAL_MERGED_NODE};

    // A box with a multi-material of two standard materials, a child light and a camera.
    static void BuildScene() {
        auto* red = new StdMat();  // owned by the multi-material's reference
        red->SetName(L"Red");
        red->SetDiffuse(Color(1, 0, 0), 0);
        red->SetGBufID(3);
        auto* multi = new MultiMtl(2);  // owned by the node's reference
        multi->SetName(L"Multi");
        multi->SetSubMtl(1, red);
        TriObject* tri = CreateNewTriObject();  // owned by the node's reference
        tri->mesh = host::BuildBoxMesh(10, 20, 30);
        INode* box = host::CreateNode(L"Box");
        box->SetObjectRef(tri);
        box->SetMtl(multi);
        box->SetNodeTM(0, TransMatrix(Point3(1, 2, 3)));
        box->SetWireColor(0x00123456);
        INode* light = host::CreateNode(L"Light", box);
        light->SetObjectRef(new LightObject(LightKind::Directional));  // owned as above
        INode* camera = host::CreateNode(L"Camera");
        auto* cam = new CameraObject();  // owned as above
        cam->SetFOV(0.5f);
        camera->SetObjectRef(cam);
        host::SetRenderCameraNode(camera);
    }

    static Bytes Saved() {
        Bytes bytes;
        std::string error;
        EXPECT_TRUE(host::SaveSceneBytes(bytes, error)) << error;
        return bytes;
    }
};

TEST_F(SceneFileTest, SavedSceneLoadsBackWithItsTreeObjectsAndMaterials) {
    BuildScene();
    const Bytes bytes = Saved();
    host::NewScene();
    std::string error;
    ASSERT_TRUE(host::LoadSceneBytes(bytes, error)) << error;
    INode* box = host::FindNodeByName(L"Box");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetWireColor(), 0x00123456u);
    EXPECT_EQ(box->GetNodeTM(0).GetTrans(), Point3(1, 2, 3));
    auto* tri = dynamic_cast<TriObject*>(box->GetObjectRef());
    ASSERT_TRUE(tri);
    EXPECT_EQ(tri->mesh.getNumFaces(), host::BuildBoxMesh(10, 20, 30).getNumFaces());
    auto* multi = dynamic_cast<MultiMtl*>(box->GetMtl());
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->GetName(), L"Multi");
    ASSERT_EQ(multi->NumSubMtls(), 2);
    EXPECT_EQ(multi->GetSubMtl(0), nullptr);
    ASSERT_TRUE(multi->GetSubMtl(1));
    EXPECT_EQ(multi->GetSubMtl(1)->GetName(), L"Red");
    EXPECT_EQ(multi->GetSubMtl(1)->GetDiffuse(), Color(1, 0, 0));
    EXPECT_EQ(multi->GetSubMtl(1)->GetGBufID(), 3u);
    INode* light = host::FindNodeByName(L"Light");
    ASSERT_TRUE(light);
    EXPECT_EQ(light->GetParentNode(), box);
    EXPECT_EQ(static_cast<LightObject*>(light->GetObjectRef())->Kind(), LightKind::Directional);
    ASSERT_TRUE(host::RenderCameraNode());
    EXPECT_FLOAT_EQ(static_cast<CameraObject*>(host::RenderCameraNode()->GetObjectRef())->GetFOV(),
                    0.5f);
}

// The host's other materials and maps keep their values and their sub-objects.
TEST_F(SceneFileTest, DoubleSidedMaterialsAndMapsKeepTheirValues) {
    auto* checker = host::NewCheckerMap();  // owned by the front material's reference
    checker->SetColor(0, AColor(1, 0, 0, 1));
    checker->SetSoften(0.2f);
    auto* front = new StdMat();  // owned by the double-sided material's reference
    front->SetSubTexmap(StdMat::DiffuseMapSlot, checker);
    auto* back = new StdMat();  // owned as above
    back->SetSubTexmap(StdMat::DiffuseMapSlot, host::NewConstantColorMap(AColor(0, 0, 1, 1)));
    auto* sides = new DoubleSidedMtl();  // owned by the node's reference
    sides->SetSubMtl(DoubleSidedMtl::FrontSlot, front);
    sides->SetSubMtl(DoubleSidedMtl::BackSlot, back);
    sides->SetTranslucency(0.25f);
    host::CreateNode(L"Sides")->SetMtl(sides);
    const Bytes bytes = Saved();
    host::NewScene();
    std::string error;
    ASSERT_TRUE(host::LoadSceneBytes(bytes, error)) << error;
    auto* loaded = dynamic_cast<DoubleSidedMtl*>(host::FindNodeByName(L"Sides")->GetMtl());
    ASSERT_TRUE(loaded);
    EXPECT_FLOAT_EQ(loaded->GetTranslucency(), 0.25f);
    Mtl* loadedFront = loaded->GetSubMtl(DoubleSidedMtl::FrontSlot);
    Mtl* loadedBack = loaded->GetSubMtl(DoubleSidedMtl::BackSlot);
    ASSERT_TRUE(loadedFront && loadedBack);
    auto* loadedChecker = dynamic_cast<CheckerMap*>(loadedFront->GetSubTexmap(0));
    ASSERT_TRUE(loadedChecker);
    EXPECT_EQ(loadedChecker->GetColor(0), AColor(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(loadedChecker->GetSoften(), 0.2f);
    EXPECT_TRUE(loadedChecker->GetTheUVGen());
    auto* loadedColor = dynamic_cast<ConstantColorMap*>(loadedBack->GetSubTexmap(0));
    ASSERT_TRUE(loadedColor);
    EXPECT_EQ(loadedColor->GetColor(), AColor(0, 0, 1, 1));
}

TEST_F(SceneFileTest, FileCommandsBroadcastTheirNotifications) {
    BuildScene();
    const Bytes bytes = Saved();
    std::string error;
    ASSERT_TRUE(host::LoadSceneBytes(bytes, error));
    ASSERT_TRUE(host::MergeSceneBytes(bytes, error));
    host::NewScene();
    host::ResetSceneAndEffects();
    EXPECT_EQ(heard, (std::vector<int>{NOTIFY_FILE_PRE_SAVE, NOTIFY_FILE_POST_SAVE,
                                       NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_POST_OPEN,
                                       NOTIFY_FILE_PRE_MERGE, NOTIFY_FILE_POST_MERGE,
                                       NOTIFY_SYSTEM_PRE_NEW, NOTIFY_SYSTEM_PRE_RESET}));
}

TEST_F(SceneFileTest, MergeAddsUnderTheParentAndUndoes) {
    BuildScene();
    const Bytes bytes = Saved();
    host::NewScene();
    INode* holder = host::CreateNode(L"Holder");
    std::string error;
    ASSERT_TRUE(host::MergeSceneBytes(bytes, error, holder)) << error;
    ASSERT_EQ(holder->NumberOfChildren(), 2);
    EXPECT_STREQ(holder->GetChildNode(0)->GetName(), L"Box");
    // A merge keeps the scene's render camera.
    EXPECT_EQ(host::RenderCameraNode(), nullptr);
    EXPECT_EQ(host::UndoStepLabels(), std::vector<std::wstring>{L"Merge"});
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(host::FindNodeByName(L"Box"), nullptr);
    ASSERT_TRUE(host::FindNodeByName(L"Holder"));
    ASSERT_TRUE(host::Redo());
    EXPECT_TRUE(host::FindNodeByName(L"Box"));
}

TEST_F(SceneFileTest, ObjectsTheHostCannotSaveRefuseTheSave) {
    INode* node = host::CreateNode(L"Thing");
    node->SetObjectRef(new UnsavedObject());  // owned by the node's reference
    Bytes bytes;
    std::string error;
    EXPECT_FALSE(host::SaveSceneBytes(bytes, error));
    EXPECT_NE(error.find("cannot save an object of class \"Unsaved\""), std::string::npos);
}

// The mesh parts a render or a modifier reads: positions, faces with their smoothing groups,
// edge flags and material ids, selections, a map channel and specified normals.
void ExpectSameMesh(const Mesh& a, const Mesh& b) {
    EXPECT_EQ(a.verts, b.verts);
    ASSERT_EQ(a.faces.size(), b.faces.size());
    for (std::size_t f = 0; f < a.faces.size(); ++f) {
        EXPECT_EQ(std::vector<DWORD>(a.faces[f].v, a.faces[f].v + 3),
                  std::vector<DWORD>(b.faces[f].v, b.faces[f].v + 3));
        EXPECT_EQ(a.faces[f].smGroup, b.faces[f].smGroup);
        EXPECT_EQ(a.faces[f].flags, b.faces[f].flags);
    }
    EXPECT_EQ(a.selLevel, b.selLevel);
    EXPECT_EQ(a.vertSel.NumberSet(), b.vertSel.NumberSet());
    EXPECT_EQ(a.faceSel[1], b.faceSel[1]);
    Mesh& ma = const_cast<Mesh&>(a);
    Mesh& mb = const_cast<Mesh&>(b);
    ASSERT_EQ(ma.mapSupport(1), mb.mapSupport(1));
    if (ma.mapSupport(1)) {
        EXPECT_EQ(ma.Map(1)->tv, mb.Map(1)->tv);
        EXPECT_EQ(ma.Map(1)->tf, mb.Map(1)->tf);
    }
    ASSERT_EQ(ma.GetSpecifiedNormals() != nullptr, mb.GetSpecifiedNormals() != nullptr);
    if (MeshNormalSpec* na = ma.GetSpecifiedNormals()) {
        MeshNormalSpec* nb = mb.GetSpecifiedNormals();
        ASSERT_EQ(na->GetNumNormals(), nb->GetNumNormals());
        EXPECT_EQ(na->Normal(2), nb->Normal(2));
        EXPECT_EQ(na->GetNormalIndex(1, 2), nb->GetNormalIndex(1, 2));
        EXPECT_EQ(nb->GetParent(), &mb);
    }
}

// A box with a map channel, a face selection and specified normals on a triangle object, a
// sphere primitive and a poly box with a material id set; answers the box's mesh.
Mesh AddMeshObjects() {
    Mesh box = host::BuildBoxMesh(10, 20, 30);
    box.setMapSupport(1);
    for (std::size_t f = 0; f < box.faces.size(); ++f)
        box.Map(1)->tf[f] = TVFace(0, 1, 2);
    box.Map(1)->tv = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)};
    box.SetSelLevel(MESH_FACE);
    box.faceSel.SetSize(box.getNumFaces());
    box.faceSel.Set(1);
    box.SpecifyNormals()->CheckNormals();
    TriObject* tri = CreateNewTriObject();  // owned by the node's reference
    tri->mesh = box;
    host::CreateNode(L"Tri")->SetObjectRef(tri);
    auto* sphere = new SimpleObject();  // owned as above
    sphere->mesh = host::BuildSphereMesh(5, 8, 4);
    host::CreateNode(L"Sphere")->SetObjectRef(sphere);
    PolyObject* poly = CreateEditablePolyObject();  // owned as above
    poly->mm.SetFromTri(host::BuildBoxMesh(4, 4, 4));
    poly->mm.InitMap(1);
    poly->mm.f[2].material = 5;
    host::CreateNode(L"Poly")->SetObjectRef(poly);
    return box;
}

TEST_F(SceneFileTest, MeshesComeBackWithTheirChannelsSelectionsAndNormals) {
    const Mesh box = AddMeshObjects();
    const Bytes bytes = Saved();
    host::NewScene();
    std::string error;
    ASSERT_TRUE(host::LoadSceneBytes(bytes, error)) << error;

    auto* loadedTri = dynamic_cast<TriObject*>(host::FindNodeByName(L"Tri")->GetObjectRef());
    ASSERT_TRUE(loadedTri);
    ExpectSameMesh(box, loadedTri->mesh);
    auto* loadedSphere =
        dynamic_cast<SimpleObject*>(host::FindNodeByName(L"Sphere")->GetObjectRef());
    ASSERT_TRUE(loadedSphere);
    ExpectSameMesh(host::BuildSphereMesh(5, 8, 4), loadedSphere->mesh);
    auto* loadedPoly = dynamic_cast<PolyObject*>(host::FindNodeByName(L"Poly")->GetObjectRef());
    ASSERT_TRUE(loadedPoly);
    MNMesh expected;
    expected.SetFromTri(host::BuildBoxMesh(4, 4, 4));
    ASSERT_EQ(loadedPoly->mm.FNum(), expected.FNum());
    EXPECT_EQ(loadedPoly->mm.ENum(), expected.ENum());
    EXPECT_EQ(loadedPoly->mm.f[3].vtx, expected.f[3].vtx);
    EXPECT_EQ(loadedPoly->mm.f[2].material, 5);
    ASSERT_TRUE(loadedPoly->mm.M(1));
    EXPECT_FALSE(loadedPoly->mm.M(1)->GetFlag(MN_DEAD));
    EXPECT_EQ(loadedPoly->mm.M(1)->f[3].tv, loadedPoly->mm.f[3].vtx);
    EXPECT_EQ(loadedPoly->mm.P(7), expected.P(7));
}

// Every count and index in a mesh is checked before it is used: a file with bytes changed
// anywhere loads or fails, and never reads outside what it made (run under the sanitizer).
TEST_F(SceneFileTest, ChangedBytesInMeshesNeverCrashTheLoader) {
    AddMeshObjects();
    const Bytes good = Saved();
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    int failed = 0;
    for (int round = 0; round < 400; ++round) {
        Bytes bytes = good;
        for (int k = 0; k < 4; ++k)
            bytes[next() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (next() % 8));
        std::string error;
        failed += host::LoadSceneBytes(bytes, error) ? 0 : 1;
    }
    EXPECT_GT(failed, 0);
}

TEST_F(SceneFileTest, ModifierStacksKeepOrderSwitchesLocalDataAndReferences) {
    CountingDesc desc;
    ClassDirectory::Instance().Add(&desc);
    auto* list = IIndirectRefTargContainer::CreateInstance();  // owned by the reference below
    auto* first = new StdMat();                                // owned by the container's reference
    first->SetName(L"First");
    auto* last = new StdMat();  // owned as above
    last->SetName(L"Last");
    list->SetItem(0, first);
    list->SetItem(2, last);                 // item 1 stays empty
    auto* top = new CountingModifier();     // owned by the stack's reference
    auto* bottom = new CountingModifier();  // owned as above
    auto* derived = new IDerivedObject();   // owned by the node's reference
    TriObject* tri = CreateNewTriObject();  // owned by the stack's reference
    tri->mesh = host::BuildBoxMesh(1, 1, 1);
    derived->ReferenceObject(tri);
    derived->AddModifier(bottom);
    derived->AddModifier(top);
    top->ReplaceReference(0, list);
    bottom->DisableMod();
    auto* counted = new CountData();  // owned by the mod context
    counted->count = 7;
    derived->GetModContext(0)->localData = counted;
    host::CreateNode(L"Stacked")->SetObjectRef(derived);
    const Bytes bytes = Saved();
    host::NewScene();
    std::string error;
    const bool loaded = host::LoadSceneBytes(bytes, error);
    ClassDirectory::Instance().Remove(&desc);
    ASSERT_TRUE(loaded) << error;

    auto* stack = dynamic_cast<IDerivedObject*>(host::FindNodeByName(L"Stacked")->GetObjectRef());
    ASSERT_TRUE(stack);
    ASSERT_EQ(stack->NumModifiers(), 2);
    auto* loadedTop = dynamic_cast<CountingModifier*>(stack->GetModifier(0));
    auto* loadedBottom = dynamic_cast<CountingModifier*>(stack->GetModifier(1));
    ASSERT_TRUE(loadedTop && loadedBottom);
    EXPECT_TRUE(loadedTop->IsEnabled());
    EXPECT_FALSE(loadedBottom->IsEnabled());
    auto* data = dynamic_cast<CountData*>(stack->GetModContext(0)->localData);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->count, 7);
    EXPECT_EQ(stack->GetModContext(1)->localData, nullptr);
    EXPECT_TRUE(dynamic_cast<TriObject*>(stack->GetObjRef()));
    ASSERT_TRUE(loadedTop->list);
    ASSERT_EQ(loadedTop->list->GetNumItems(), 3);
    EXPECT_EQ(static_cast<StdMat*>(loadedTop->list->GetItem(0))->GetName(), L"First");
    EXPECT_EQ(loadedTop->list->GetItem(1), nullptr);
    EXPECT_EQ(static_cast<StdMat*>(loadedTop->list->GetItem(2))->GetName(), L"Last");
    host::NewScene();  // the modifiers go while their code is still here
}

// The effect list comes back in order, each effect with its name and its switch.
TEST_F(SceneFileTest, EffectsKeepTheirOrderNamesAndSwitches) {
    PlainEffectDesc desc;
    ClassDirectory::Instance().Add(&desc);
    Interface* core = GetCOREInterface();
    for (const wchar_t* name : {L"Glow", L"Blur"}) {
        auto* effect = new PlainEffect();  // owned by the effect list
        effect->name = name;
        core->AddEffect(effect);
    }
    core->GetEffect(1)->SetActive(false);
    const Bytes bytes = Saved();
    host::NewScene();
    std::string error;
    const bool loaded = host::LoadSceneBytes(bytes, error);
    ClassDirectory::Instance().Remove(&desc);
    ASSERT_TRUE(loaded) << error;
    ASSERT_EQ(core->NumEffects(), 2);
    EXPECT_EQ(core->GetEffect(0)->name, L"Glow");
    EXPECT_TRUE(core->GetEffect(0)->Active(0));
    EXPECT_EQ(core->GetEffect(1)->name, L"Blur");
    EXPECT_FALSE(core->GetEffect(1)->Active(0));
    host::NewScene();  // the effects go while their code is still here
}

TEST_F(SceneFileTest, FileOfANewerVersionIsRefusedAsSuch) {
    BuildScene();
    Bytes bytes = Saved();
    host::NewScene();
    INode* keep = host::CreateNode(L"Keep");
    // The version follows the file's and the version chunk's headers.
    constexpr std::size_t VersionAt = 12;
    ASSERT_EQ(bytes[VersionAt], 2);
    bytes[VersionAt] = 3;
    std::string error;
    EXPECT_FALSE(host::LoadSceneBytes(bytes, error));
    EXPECT_NE(error.find("scene file version 3 is newer"), std::string::npos) << error;
    EXPECT_FALSE(host::MergeSceneBytes(bytes, error));
    EXPECT_EQ(host::FindNodeByName(L"Keep"), keep);
    EXPECT_EQ(host::FindNodeByName(L"Box"), nullptr);
}

TEST_F(SceneFileTest, DamagedFilesLeaveTheSceneAsItWas) {
    BuildScene();
    const Bytes good = Saved();
    host::NewScene();
    INode* keep = host::CreateNode(L"Keep");
    std::string error;
    for (std::size_t cut : {std::size_t{0}, std::size_t{7}, good.size() / 3, good.size() - 1}) {
        SCOPED_TRACE(cut);
        const Bytes cutFile(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(host::LoadSceneBytes(cutFile, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(host::FindNodeByName(L"Keep"), keep);
        EXPECT_EQ(host::FindNodeByName(L"Box"), nullptr);
    }
}

TEST_F(SceneFileTest, DamagedMergeStartsNoMergeAndLeavesNoUndoStep) {
    BuildScene();
    const Bytes good = Saved();
    host::NewScene();
    heard.clear();
    const Bytes cutFile(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    std::string error;
    EXPECT_FALSE(host::MergeSceneBytes(cutFile, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(host::UndoStepLabels().empty());
    EXPECT_EQ(host::FindNodeByName(L"Box"), nullptr);
}

TEST_F(SceneFileTest, ExternalReferenceWrappersKeepTheirFiles) {
    auto* xref = new XRefObject();  // owned by the node's reference
    xref->SetFile({L"C:\\scenes\\caf\u00e9.max", L"{1234}"});
    host::CreateNode(L"Wrapped")->SetObjectRef(xref);
    auto* container = new ContainerObject();  // owned as above
    container->SetDefinitionFiles({L"local.maxc", L""}, {L"source.maxc", L"{5678}"});
    host::CreateNode(L"Box Container")->SetObjectRef(container);
    const Bytes bytes = Saved();
    host::NewScene();
    std::string error;
    ASSERT_TRUE(host::LoadSceneBytes(bytes, error)) << error;
    INode* wrapped = host::FindNodeByName(L"Wrapped");
    ASSERT_TRUE(wrapped);
    auto* loadedXRef = dynamic_cast<XRefObject*>(wrapped->GetObjectRef());
    ASSERT_TRUE(loadedXRef);
    EXPECT_EQ(loadedXRef->GetFile().fileName, L"C:\\scenes\\caf\u00e9.max");
    EXPECT_EQ(loadedXRef->GetFile().assetId, L"{1234}");
    INode* holder = host::FindNodeByName(L"Box Container");
    ASSERT_TRUE(holder);
    auto* loadedContainer = dynamic_cast<ContainerObject*>(holder->GetObjectRef());
    ASSERT_TRUE(loadedContainer);
    EXPECT_EQ(loadedContainer->GetLocalDefinitionFile().fileName, L"local.maxc");
    EXPECT_EQ(loadedContainer->GetLocalDefinitionFile().assetId, L"");
    EXPECT_EQ(loadedContainer->GetSourceDefinitionFile().fileName, L"source.maxc");
    EXPECT_EQ(loadedContainer->GetSourceDefinitionFile().assetId, L"{5678}");
}

TEST_F(SceneFileTest, ExternalSceneHangsUnderItsTreeAndIsListed) {
    BuildScene();
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("lnt4_xref_" + std::to_string(::getpid()) + ".scene");
    std::string error;
    ASSERT_TRUE(host::SaveSceneFile(path, error)) << error;
    host::NewScene();
    heard.clear();
    INode* tree = host::XRefSceneFile(path, L"asset", error);
    std::filesystem::remove(path);
    ASSERT_TRUE(tree) << error;
    EXPECT_EQ(heard, std::vector<int>{NOTIFY_EXTERNAL_MERGED});
    INode* box = host::FindNodeByName(L"Box");
    ASSERT_TRUE(box);
    EXPECT_TRUE(host::IsNodeInXRefScene(box));
    ASSERT_EQ(host::XRefScenes().size(), 1u);
    EXPECT_EQ(host::XRefScenes()[0].file.assetId, L"asset");
    host::DeleteNode(tree);
    EXPECT_TRUE(host::XRefScenes().empty());
}

int CountNodes(const wchar_t* name) {
    int n = 0;
    host::WalkNodes(host::SceneRoot(),
                    [&](INode* node) { n += std::wcscmp(node->GetName(), name) == 0; });
    return n;
}

TEST_F(SceneFileTest, ExternalScenesAreSavedAsTheirFilesAndReadAgain) {
    BuildScene();
    const auto folder = std::filesystem::temp_directory_path();
    const auto tag = std::to_string(::getpid());
    const std::filesystem::path external = folder / ("lnt4_external_" + tag + ".scene");
    const std::filesystem::path outer = folder / ("lnt4_outer_" + tag + ".scene");
    std::string error;
    ASSERT_TRUE(host::SaveSceneFile(external, error)) << error;
    host::NewScene();
    host::CreateNode(L"Local");
    ASSERT_TRUE(host::XRefSceneFile(external, L"asset", error)) << error;
    ASSERT_TRUE(host::SaveSceneFile(outer, error)) << error;
    host::NewScene();
    heard.clear();
    ASSERT_TRUE(host::LoadSceneFile(outer, error)) << error;
    // Once, from the external file, and listed as external again.
    EXPECT_EQ(CountNodes(L"Box"), 1);
    EXPECT_TRUE(host::IsNodeInXRefScene(host::FindNodeByName(L"Box")));
    ASSERT_EQ(host::XRefScenes().size(), 1u);
    EXPECT_EQ(host::XRefScenes()[0].file.assetId, L"asset");
    EXPECT_EQ(heard, (std::vector<int>{NOTIFY_FILE_PRE_OPEN, NOTIFY_EXTERNAL_MERGED,
                                       NOTIFY_FILE_POST_OPEN}));
    // Without its external file the scene does not open, and nothing changes.
    std::filesystem::remove(external);
    host::NewScene();
    INode* keep = host::CreateNode(L"Keep");
    EXPECT_FALSE(host::LoadSceneFile(outer, error));
    EXPECT_NE(error.find("lnt4_external_"), std::string::npos) << error;
    EXPECT_EQ(host::FindNodeByName(L"Keep"), keep);
    EXPECT_EQ(host::FindNodeByName(L"Local"), nullptr);
    std::filesystem::remove(outer);
}

}  // namespace
