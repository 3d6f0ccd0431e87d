#include "host/scenefile/scene_file.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <vector>

#include "host/core/interface.h"
#include "host/notify/notify.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/class_directory.h"
#include "host/ref/hold.h"
#include "host/ref/indirect_reference.h"
#include "host/render/render_effect.h"
#include "host/scene/camera_object.h"
#include "host/scene/inode.h"
#include "host/scene/light_object.h"
#include "host/scene/scene.h"
#include "host/scene/simple_object.h"
#include "host/scene/tri_object.h"
#include "host/scene/xref_object.h"
#include "host/scenefile/chunk_io.h"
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

// A scene file as a tree of chunks, so that a test can change what one object says.
struct Chunk {
    USHORT id = 0;
    Bytes data;               // a leaf's content
    std::vector<Chunk> kids;  // a container's chunks
};

constexpr USHORT FileChunkId = 0x0001;
constexpr USHORT ObjectsChunkId = 0x0010;
constexpr USHORT ObjectChunkId = 0x0011;
constexpr USHORT RefsChunkId = 0x0016;
constexpr USHORT NodeNameChunkId = 0x001A;
constexpr USHORT EffectsChunkId = 0x0020;
constexpr USHORT CameraChunkId = 0x0021;
constexpr ULONG NoRef = 0xFFFFFFFF;

std::uint32_t ReadLE(const std::uint8_t* at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return v;
}

std::vector<Chunk> SplitChunks(const std::uint8_t* at, std::size_t size) {
    std::vector<Chunk> out;
    for (std::size_t pos = 0; pos + 6 <= size;) {
        Chunk c;
        c.id = static_cast<USHORT>(ReadLE(at + pos, 2));
        const std::size_t length = ReadLE(at + pos + 2, 4);
        if (c.id == FileChunkId || c.id == ObjectsChunkId || c.id == ObjectChunkId)
            c.kids = SplitChunks(at + pos + 6, length - 6);
        else
            c.data.assign(at + pos + 6, at + pos + length);
        out.push_back(std::move(c));
        pos += length;
    }
    return out;
}

void JoinChunks(const std::vector<Chunk>& chunks, ISave& out) {
    for (const Chunk& c : chunks) {
        out.BeginChunk(c.id);
        if (c.kids.empty()) {
            ULONG written = 0;
            out.Write(c.data.data(), static_cast<ULONG>(c.data.size()), &written);
        } else {
            JoinChunks(c.kids, out);
        }
        out.EndChunk();
    }
}

void PutLE(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A counted list of ids, as references and effects are written.
Bytes Ids(std::initializer_list<ULONG> ids) {
    Bytes out;
    PutLE(out, static_cast<std::uint32_t>(ids.size()));
    for (ULONG id : ids)
        PutLE(out, id);
    return out;
}

class EditedFile {
public:
    explicit EditedFile(const Bytes& bytes) : top(SplitChunks(bytes.data(), bytes.size())) {}

    Bytes Joined() const {
        ISave out;
        JoinChunks(top, out);
        return out.Bytes();
    }
    Chunk& Part(USHORT id) {
        for (Chunk& c : top.at(0).kids)
            if (c.id == id) return c;
        throw std::runtime_error("no such chunk");
    }
    std::vector<Chunk>& Objects() { return Part(ObjectsChunkId).kids; }
    // The file's id of the node of that name.
    ULONG NodeId(const std::wstring& name) {
        for (std::size_t k = 0; k < Objects().size(); ++k)
            for (const Chunk& c : Objects()[k].kids)
                if (c.id == NodeNameChunkId && NameOf(c.data) == name) return static_cast<ULONG>(k);
        throw std::runtime_error("no such node");
    }
    Bytes& Refs(ULONG id) {
        for (Chunk& c : Objects().at(id).kids)
            if (c.id == RefsChunkId) return c.data;
        throw std::runtime_error("no references");
    }
    ULONG Ref(ULONG id, int slot) { return ReadLE(Refs(id).data() + 4 + 4 * slot, 4); }

private:
    static std::wstring NameOf(const Bytes& utf16) {
        std::wstring name;
        for (std::size_t i = 0; i + 1 < utf16.size(); i += 2)
            name.push_back(static_cast<wchar_t>(ReadLE(utf16.data() + i, 2)));
        return name;
    }
    std::vector<Chunk> top;
};

// A render effect with nothing of its own to save.
class PlainEffect : public Effect {
public:
    Class_ID ClassID() override { return Class_ID(0x5ce7e1, 0x5ce7e2); }
    void GetClassName(std::wstring& s) override { s = L"Plain Effect"; }
};

class PlainEffectDesc : public ClassDesc {
public:
    int IsPublic() override { return 0; }
    void* Create(BOOL /*loading*/) override { return new PlainEffect(); }  // owned by its taker
    const wchar_t* ClassName() override { return L"Plain Effect"; }
    SClass_ID SuperClassID() override { return RENDER_EFFECT_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(0x5ce7e1, 0x5ce7e2); }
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

TEST_F(SceneFileTest, MergeUndoKeepsWhatTheMergeAddedAndBringsTheSceneBackExactly) {
    BuildScene();
    const Bytes source = Saved();
    host::NewScene();
    // A target much larger than what is merged into it.
    for (int i = 0; i < 300; ++i) {
        INode* n = host::CreateNode(L"Target");
        n->SetNodeTM(0, TransMatrix(Point3(static_cast<float>(i), 0, 0)));
    }
    const Bytes before = Saved();
    std::vector<Bytes> after;
    const std::uint64_t written = host::SceneBytesWritten();
    std::string error;
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(host::MergeSceneBytes(source, error)) << error;
        after.push_back(Saved());
    }
    // Only the test's own saves wrote the scene: no merge kept a copy of it.
    std::uint64_t saves = 0;
    for (const Bytes& b : after)
        saves += b.size();
    EXPECT_EQ(host::SceneBytesWritten() - written, saves);
    ASSERT_EQ(host::UndoStepLabels().size(), 3u);
    for (int k = 2; k >= 0; --k) {
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(Saved(), k == 0 ? before : after[static_cast<std::size_t>(k - 1)]) << k;
    }
    for (const Bytes& expected : after) {
        ASSERT_TRUE(host::Redo());
        EXPECT_EQ(Saved(), expected);
    }
    EXPECT_EQ(host::FindNodeByName(L"Light")->GetParentNode(), host::FindNodeByName(L"Box"));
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

TEST_F(SceneFileTest, ObjectsInPlacesTheyCannotFillAreRefused) {
    PlainEffectDesc effectDesc;
    ClassDirectory::Instance().Add(&effectDesc);
    BuildScene();
    GetCOREInterface()->AddEffect(new PlainEffect());  // owned by the effect list
    const Bytes good = Saved();
    EditedFile probe(good);
    const ULONG box = probe.NodeId(L"Box");
    const ULONG light = probe.NodeId(L"Light");
    const ULONG multi = probe.Ref(box, 0);
    const ULONG effect = ReadLE(probe.Part(EffectsChunkId).data.data() + 4, 4);
    struct Case {
        const char* what;
        std::function<void(EditedFile&)> edit;
        const char* message;
    };
    const auto camera = [](ULONG id) {
        return [id](EditedFile& f) {
            f.Part(CameraChunkId).data.clear();
            PutLE(f.Part(CameraChunkId).data, id);
        };
    };
    const Case cases[] = {
        {"a mesh as the render camera", camera(box), "the render camera is not a camera"},
        {"a light as the render camera", camera(light), "the render camera is not a camera"},
        {"one effect listed twice",
         [&](EditedFile& f) {
             f.Part(EffectsChunkId).data = Ids({effect, effect});
         },
         "an effect is listed twice"},
        {"an effect as a node's object",
         [&](EditedFile& f) {
             f.Refs(box) = Ids({multi, effect});
         },
         "a reference names the wrong kind of object"},
        {"a material as a node's object",
         [&](EditedFile& f) {
             f.Refs(box) = Ids({multi, multi});
         },
         "a reference names the wrong kind of object"},
        {"a node in a material's empty slot",
         [&](EditedFile& f) {
             f.Refs(multi) = Ids({light, f.Ref(multi, 1)});
         },
         "a reference names the wrong kind of object"},
        {"a material that holds itself",
         [&](EditedFile& f) {
             f.Refs(multi) = Ids({multi, f.Ref(multi, 1)});
         },
         "its references make a loop"},
    };
    host::NewScene();
    INode* keep = host::CreateNode(L"Keep");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditedFile file(good);
        c.edit(file);
        std::string error;
        EXPECT_FALSE(host::LoadSceneBytes(file.Joined(), error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(host::FindNodeByName(L"Keep"), keep);
        EXPECT_EQ(host::FindNodeByName(L"Box"), nullptr);
        EXPECT_EQ(GetCOREInterface()->NumEffects(), 0);
    }
    host::NewScene();
    ClassDirectory::Instance().Remove(&effectDesc);
}

// A chain of nodes, each the child of the one before.
void BuildChain(int count) {
    INode* parent = nullptr;
    for (int i = 0; i < count; ++i)
        parent = host::CreateNode(L"Link", parent);
}

TEST_F(SceneFileTest, NodeTreesDeeperThanALimitAreRefused) {
    BuildChain(1000);
    const Bytes deepest = Saved();
    host::NewScene();
    BuildChain(1001);
    const Bytes tooDeep = Saved();
    host::NewScene();
    std::string error;
    // Each link's transform is worked out once, not once for every link below it.
    const std::uint64_t before = host::WorldTransformEvaluations();
    EXPECT_TRUE(host::LoadSceneBytes(deepest, error)) << error;
    EXPECT_LE(host::WorldTransformEvaluations() - before, std::uint64_t{3 * 1000});
    EXPECT_FALSE(host::LoadSceneBytes(tooDeep, error));
    EXPECT_NE(error.find("nests nodes deeper than 1000 levels"), std::string::npos) << error;
}

}  // namespace
