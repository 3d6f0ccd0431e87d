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
#include "host/ref/indirect_reference.h"
#include "host/scene/camera_object.h"
#include "host/scene/inode.h"
#include "host/scene/light_object.h"
#include "host/scene/scene.h"
#include "host/scene/simple_object.h"
#include "host/scene/tri_object.h"
#include "host/scene/xref_object.h"
#include "host/scenefile/xref_scene.h"
#include "host/shade/mtl.h"
#include "host/shade/multi_mtl.h"
#include "host/shade/std_mtl.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<int> heard;

void Listen(void* /*param*/, NotifyInfo* info) {
    heard.push_back(info->intcode);
}

// A material that watches a node without referencing it, and asks the host to keep that
// node with it as its indirect reference.
class WatchingMtl : public Mtl, public IRefTargMonitor, public IIndirectReferenceMaker {
public:
    static constexpr Class_ID Id{0x57617463, 1};
    Class_ID ClassID() override { return Id; }
    using Mtl::GetInterface;
    void* GetInterface(ULONG id) override {
        if (id == IID_IINDIRECTREFERENCEMAKER) return static_cast<IIndirectReferenceMaker*>(this);
        return Mtl::GetInterface(id);
    }
    RefResult ProcessRefTargMonitorMsg(const Interval&, RefTargetHandle, PartID&, RefMessage, bool,
                                       bool, RefTargMonitorRefMaker*) override {
        return REF_SUCCEED;
    }
    int NumIndirectRefs() override { return 1; }
    RefTargetHandle GetIndirectReference(int i) override {
        return i == 0 ? monitor.GetRef() : nullptr;
    }
    void SetIndirectReference(int i, RefTargetHandle target) override {
        if (i == 0) monitor.SetRef(target);
    }
    BOOL ShouldPersistIndirectRef(RefTargetHandle target) override { return target != nullptr; }

    RefTargMonitorRefMaker monitor{*this};
};

class WatchingMtlDesc : public ClassDesc {
public:
    int IsPublic() override { return 0; }
    void* Create(BOOL) override { return new WatchingMtl; }  // the host deletes it
    const wchar_t* ClassName() override { return L"Watching"; }
    SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
    Class_ID ClassID() override { return WatchingMtl::Id; }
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
    INode* light = host::FindNodeByName(L"Light");
    ASSERT_TRUE(light);
    EXPECT_EQ(light->GetParentNode(), box);
    EXPECT_EQ(static_cast<LightObject*>(light->GetObjectRef())->Kind(), LightKind::Directional);
    ASSERT_TRUE(host::RenderCameraNode());
    EXPECT_FLOAT_EQ(static_cast<CameraObject*>(host::RenderCameraNode()->GetObjectRef())->GetFOV(),
                    0.5f);
}

// An object's indirect references are saved with it and point at the loaded targets.
TEST_F(SceneFileTest, IndirectReferencesLoadBackOntoTheLoadedTargets) {
    WatchingMtlDesc desc;
    ClassDirectory::Instance().Add(&desc);
    INode* watched = host::CreateNode(L"Watched");
    INode* wearer = host::CreateNode(L"Wearer");
    auto* mtl = new WatchingMtl();  // owned by the node's reference
    mtl->SetIndirectReference(0, watched);
    wearer->SetMtl(mtl);
    const Bytes bytes = Saved();
    host::NewScene();
    std::string error;
    ASSERT_TRUE(host::LoadSceneBytes(bytes, error)) << error;
    auto* loaded = dynamic_cast<WatchingMtl*>(host::FindNodeByName(L"Wearer")->GetMtl());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetIndirectReference(0), host::FindNodeByName(L"Watched"));
    host::NewScene();
    ClassDirectory::Instance().Remove(&desc);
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
    INode* node = host::CreateNode(L"Sphere");
    node->SetObjectRef(new SimpleObject());  // owned by the node's reference
    Bytes bytes;
    std::string error;
    EXPECT_FALSE(host::SaveSceneBytes(bytes, error));
    EXPECT_NE(error.find("cannot save"), std::string::npos);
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

}  // namespace
