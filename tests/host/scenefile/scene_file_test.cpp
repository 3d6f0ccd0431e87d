#include "host/scenefile/scene_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <stdexcept>
#include <vector>

#include "host/base/strings.h"
#include "host/core/interface.h"
#include "host/notify/notify.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/class_directory.h"
#include "host/ref/hold.h"
#include "host/ref/indirect_ref_targ_container.h"
#include "host/ref/indirect_reference.h"
#include "host/render/render_effect.h"
#include "host/scene/camera_object.h"
#include "host/scene/derived_object.h"
#include "host/scene/inode.h"
#include "host/scene/light_object.h"
#include "host/scene/mesh_normals.h"
#include "host/scene/poly_object.h"
#include "host/scene/scene.h"
#include "host/scene/simple_camera.h"
#include "host/scene/simple_object.h"
#include "host/scene/tri_object.h"
#include "host/scene/xref_object.h"
#include "host/scenefile/chunk_io.h"
#include "host/scenefile/xref_scene.h"
#include "host/shade/checker_map.h"
#include "host/shade/constant_color_map.h"
#include "host/shade/double_sided_mtl.h"
#include "host/shade/mtl.h"
#include "host/shade/multi_mtl.h"
#include "host/shade/std_mtl.h"
#include "host/testkit/plain_mtl.h"
#include "tests/support/scratch_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// An object no part of the host knows how to save.
class UnsavedObject : public GeomObject {
public:
    Class_ID ClassID() override { return Class_ID(0x55, 0x1); }
    void GetClassName(MSTR& s) override { s = L"Unsaved"; }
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
    void GetClassName(MSTR& s) override { s = L"Counting"; }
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

// A material that watches a node without referencing it, and asks the host to keep that
// node with it as its indirect reference.
class WatchingMtl : public host::PlainMtl, public IRefTargMonitor, public IIndirectReferenceMaker {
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
constexpr USHORT VersionChunkId = 0x0002;
constexpr USHORT ObjectsChunkId = 0x0010;
constexpr USHORT ObjectChunkId = 0x0011;
constexpr USHORT ClassChunkId = 0x0012;
constexpr USHORT DataChunkId = 0x0015;
constexpr USHORT RefsChunkId = 0x0016;
constexpr USHORT NodeChunkId = 0x0019;
constexpr USHORT NodeNameChunkId = 0x001A;
constexpr USHORT EffectsChunkId = 0x0020;
constexpr USHORT CameraChunkId = 0x0021;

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

void JoinChunks(const std::vector<Chunk>& chunks, host::ChunkSave& out) {
    for (const Chunk& c : chunks) {
        out.BeginChunk(c.id);
        if (c.kids.empty()) {
            ULONG written = 0;
            out.WriteVoid(c.data.data(), static_cast<ULONG>(c.data.size()), &written);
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
        host::ChunkSave out;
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

// A change to a saved file, and what the refusal of the changed file must say.
struct EditCase {
    const char* what;
    std::function<void(EditedFile&)> edit;
    std::string message;
};

// Each changed file is refused with its message and leaves the scene (one node "Keep") and
// its effects as they were.
void ExpectEachRefused(const Bytes& good, std::span<const EditCase> cases) {
    host::NewScene();
    auto* keep = host::CreateNode(L"Keep");
    for (const EditCase& c : cases) {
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
}

// A render effect with nothing of its own to save.
// A render effect with no data of its own.
const Class_ID PlainEffectClassID(0x5ce7e1, 0x5ce7e2);

class PlainEffect : public Effect {
public:
    Class_ID ClassID() override { return PlainEffectClassID; }
    void GetClassName(MSTR& s) override { s = L"Plain Effect"; }
};

class PlainEffectDesc : public ClassDesc {
public:
    int IsPublic() override { return 0; }
    void* Create(BOOL /*loading*/) override { return new PlainEffect(); }  // owned by its taker
    const wchar_t* ClassName() override { return L"Plain Effect"; }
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
        if (effectAdded) ClassDirectory::Instance().Remove(&effectDesc);
    }

    // The scene of BuildScene with an effect (of a class known until the test ends), saved,
    // and the ids its file gives the box, the light and the box's material.
    struct SavedProbe {
        Bytes bytes;
        ULONG box = 0;
        ULONG light = 0;
        ULONG multi = 0;
    };
    SavedProbe SavedWithAnEffect() {
        ClassDirectory::Instance().Add(&effectDesc);
        effectAdded = true;
        BuildScene();
        GetCOREInterface()->AddEffect(new PlainEffect());  // owned by the effect list
        SavedProbe out{Saved()};
        EditedFile probe(out.bytes);
        out.box = probe.NodeId(L"Box");
        out.light = probe.NodeId(L"Light");
        out.multi = probe.Ref(out.box, 0);
        return out;
    }
    PlainEffectDesc effectDesc;
    bool effectAdded = false;
    static constexpr int Codes[] = {
        NOTIFY_SYSTEM_PRE_RESET,     NOTIFY_SYSTEM_PRE_NEW,  NOTIFY_FILE_PRE_OPEN,
        NOTIFY_FILE_POST_OPEN,       NOTIFY_FILE_PRE_MERGE,  NOTIFY_FILE_POST_MERGE,
        NOTIFY_FILE_PRE_SAVE,        NOTIFY_FILE_POST_SAVE,  NOTIFY_EXTERNAL_MERGED,
        NOTIFY_EXTERNAL_MERGED_NODE, NOTIFY_FILE_OPEN_FAILED};

    // A box with a multi-material of two standard materials, a child light and a camera.
    static void BuildScene() {
        auto* red = new host::StandardMtl();  // owned by the multi-material's reference
        red->SetName(L"Red");
        red->SetDiffuse(Color(1, 0, 0), 0);
        red->SetGBufID(3);
        auto* multi = new host::MultiSubMtl(2);  // owned by the node's reference
        multi->SetName(L"Multi");
        multi->SetSubMtl(1, red);
        TriObject* tri = CreateNewTriObject();  // owned by the node's reference
        tri->mesh = host::BuildBoxMesh(10, 20, 30);
        auto* box = host::CreateNode(L"Box");
        box->SetObjectRef(tri);
        box->SetMtl(multi);
        box->SetNodeTM(0, TransMatrix(Point3(1, 2, 3)));
        box->SetWireColor(0x00123456);
        auto* light = host::CreateNode(L"Light", box);
        light->SetObjectRef(new LightObject(LightKind::Directional));  // owned as above
        auto* camera = host::CreateNode(L"Camera");
        auto* cam = new host::SimpleCamera();  // owned as above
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
    // Saves the scene and loads it back into a new one; answers the load's error, empty when
    // it loaded.
    static std::string SavedAndLoadedBack() {
        const Bytes bytes = Saved();
        host::NewScene();
        std::string error;
        if (!host::LoadSceneBytes(bytes, error) && error.empty()) error = "not loaded";
        return error;
    }
};

TEST_F(SceneFileTest, SavedSceneLoadsBackWithItsTreeObjectsAndMaterials) {
    BuildScene();
    ASSERT_EQ(SavedAndLoadedBack(), "");
    auto* box = host::FindNodeByName(L"Box");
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
    auto* light = host::FindNodeByName(L"Light");
    ASSERT_TRUE(light);
    EXPECT_EQ(light->GetParentNode(), box);
    EXPECT_EQ(static_cast<LightObject*>(light->GetObjectRef())->Kind(), LightKind::Directional);
    ASSERT_TRUE(host::RenderCameraNode());
    EXPECT_FLOAT_EQ(
        static_cast<host::SimpleCamera*>(host::RenderCameraNode()->GetObjectRef())->GetFOV(), 0.5f);
}

// Each render and display switch of a node comes back from its own bit: a node that leaves
// reflections (secondary visibility off) stays out of them, whatever its other switches.
TEST_F(SceneFileTest, NodeSwitchesComeBackEachFromItsOwnBit) {
    struct Switch {
        const char* name;
        void (*set)(INode*, bool);
        bool (*get)(INode*);
    };
    const Switch switches[] = {
        {"renderable", [](INode* n, bool on) { n->SetRenderable(on); },
         [](INode* n) { return n->Renderable() != FALSE; }},
        {"primary visibility", [](INode* n, bool on) { n->SetPrimaryVisibility(on); },
         [](INode* n) { return n->GetPrimaryVisibility() != FALSE; }},
        {"secondary visibility", [](INode* n, bool on) { n->SetSecondaryVisibility(on); },
         [](INode* n) { return n->GetSecondaryVisibility() != FALSE; }},
        {"atmospherics", [](INode* n, bool on) { n->SetApplyAtmospherics(on); },
         [](INode* n) { return n->ApplyAtmospherics() != FALSE; }},
        {"hidden", [](INode* n, bool on) { n->Hide(on); },
         [](INode* n) { return n->IsNodeHidden() != FALSE; }},
        {"selected", [](INode* n, bool on) { dynamic_cast<host::SceneNode&>(*n).SetSelected(on); },
         [](INode* n) { return n->Selected() != FALSE; }},
    };
    // Every switch on but one, and every switch off but one.
    for (const bool others : {true, false})
        for (const Switch& odd : switches) {
            SCOPED_TRACE(std::string(odd.name) + (others ? " alone off" : " alone on"));
            host::NewScene();
            BuildScene();
            auto* box = host::FindNodeByName(L"Box");
            ASSERT_TRUE(box);
            for (const Switch& s : switches)
                s.set(box, &s == &odd ? !others : others);
            ASSERT_EQ(SavedAndLoadedBack(), "");
            box = host::FindNodeByName(L"Box");
            ASSERT_TRUE(box);
            for (const Switch& s : switches)
                EXPECT_EQ(s.get(box), &s == &odd ? !others : others) << s.name;
        }
}

// An object's indirect references are saved with it and point at the loaded targets.
TEST_F(SceneFileTest, IndirectReferencesLoadBackOntoTheLoadedTargets) {
    WatchingMtlDesc desc;
    ClassDirectory::Instance().Add(&desc);
    auto* watched = host::CreateNode(L"Watched");
    auto* wearer = host::CreateNode(L"Wearer");
    auto* mtl = new WatchingMtl();  // owned by the node's reference
    mtl->SetIndirectReference(0, watched);
    wearer->SetMtl(mtl);
    ASSERT_EQ(SavedAndLoadedBack(), "");
    auto* loaded = dynamic_cast<WatchingMtl*>(host::FindNodeByName(L"Wearer")->GetMtl());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetIndirectReference(0), host::FindNodeByName(L"Watched"));
    host::NewScene();
    ClassDirectory::Instance().Remove(&desc);
}

// The host's other materials and maps keep their values and their sub-objects.
TEST_F(SceneFileTest, DoubleSidedMaterialsAndMapsKeepTheirValues) {
    auto* checker = host::NewCheckerMap();  // owned by the front material's reference
    checker->SetColor(0, AColor(1, 0, 0, 1));
    checker->SetSoften(0.2f);
    auto* front = new host::StandardMtl();  // owned by the double-sided material's reference
    front->SetSubTexmap(host::StandardMtl::DiffuseMapSlot, checker);
    auto* back = new host::StandardMtl();  // owned as above
    back->SetSubTexmap(host::StandardMtl::DiffuseMapSlot,
                       host::NewConstantColorMap(AColor(0, 0, 1, 1)));
    auto* sides = new host::DoubleSidedMtl();  // owned by the node's reference
    sides->SetSubMtl(host::DoubleSidedMtl::FrontSlot, front);
    sides->SetSubMtl(host::DoubleSidedMtl::BackSlot, back);
    sides->SetTranslucency(0.25f);
    host::CreateNode(L"Sides")->SetMtl(sides);
    ASSERT_EQ(SavedAndLoadedBack(), "");
    auto* loaded = dynamic_cast<host::DoubleSidedMtl*>(host::FindNodeByName(L"Sides")->GetMtl());
    ASSERT_TRUE(loaded);
    EXPECT_FLOAT_EQ(loaded->GetTranslucency(), 0.25f);
    Mtl* loadedFront = loaded->GetSubMtl(host::DoubleSidedMtl::FrontSlot);
    Mtl* loadedBack = loaded->GetSubMtl(host::DoubleSidedMtl::BackSlot);
    ASSERT_TRUE(loadedFront && loadedBack);
    auto* loadedChecker = dynamic_cast<host::CheckerMap*>(loadedFront->GetSubTexmap(0));
    ASSERT_TRUE(loadedChecker);
    EXPECT_EQ(loadedChecker->GetColor(0), AColor(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(loadedChecker->GetSoften(), 0.2f);
    EXPECT_TRUE(loadedChecker->GetTheUVGen());
    auto* loadedColor = dynamic_cast<host::ConstantColorMap*>(loadedBack->GetSubTexmap(0));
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

// An open that started and could not build its scene ends with the failure's notification,
// one that is refused before it starts sends neither.
TEST_F(SceneFileTest, AFailedOpenEndsWithItsNotification) {
    const Bytes bytes = SavedWithAnEffect().bytes;
    ClassDirectory::Instance().Remove(&effectDesc);  // the file's effect has no class now
    effectAdded = false;
    heard.clear();
    std::string error;
    EXPECT_FALSE(host::LoadSceneBytes(bytes, error));
    EXPECT_EQ(heard, (std::vector<int>{NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_OPEN_FAILED}));
    heard.clear();
    EXPECT_FALSE(host::LoadSceneBytes(Bytes(bytes.begin(), bytes.begin() + 20), error));
    EXPECT_EQ(heard, std::vector<int>{});
}

TEST_F(SceneFileTest, MergeAddsUnderTheParentAndUndoes) {
    BuildScene();
    const Bytes bytes = Saved();
    host::NewScene();
    auto* holder = host::CreateNode(L"Holder");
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
        auto* n = host::CreateNode(L"Target");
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
    auto* node = host::CreateNode(L"Thing");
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
    box.SpecifyNormals();
    box.GetSpecifiedNormals()->CheckNormals();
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
    ASSERT_EQ(SavedAndLoadedBack(), "");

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
    auto* list = host::NewIndirectRefTargContainer();  // owned by the reference below
    auto* first = new host::StandardMtl();             // owned by the container's reference
    first->SetName(L"First");
    auto* last = new host::StandardMtl();  // owned as above
    last->SetName(L"Last");
    list->SetItem(0, first);
    list->SetItem(2, last);                     // item 1 stays empty
    auto* top = new CountingModifier();         // owned by the stack's reference
    auto* bottom = new CountingModifier();      // owned as above
    auto* derived = new host::DerivedObject();  // owned by the node's reference
    TriObject* tri = CreateNewTriObject();      // owned by the stack's reference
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

    auto* stack =
        dynamic_cast<host::DerivedObject*>(host::FindNodeByName(L"Stacked")->GetObjectRef());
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
    auto* keep = host::CreateNode(L"Keep");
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
    auto* keep = host::CreateNode(L"Keep");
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

// A file that ends before its header says (cut at a chunk boundary inside it) is told as
// cut short, not taken for a file of another kind; one whose header claims more than its
// chunks fill is refused with the place where they stop, before it is read whole.
TEST_F(SceneFileTest, FilesShorterOrLongerThanTheirChunksSayWhy) {
    BuildScene();
    const Bytes good = Saved();
    // The file chunk's header, then the version chunk: a cut after it ends at a boundary.
    const std::size_t afterVersion = 6 + ReadLE(good.data() + 8, 4);
    const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(afterVersion));
    std::string error;
    EXPECT_FALSE(host::LoadSceneBytes(cut, error));
    EXPECT_NE(error.find("damaged scene file: it is cut short (" + std::to_string(afterVersion) +
                         " of the " + std::to_string(good.size()) + " bytes"),
              std::string::npos)
        << error;

    const ScratchFolder folder("lnt4-scene-file");
    const std::filesystem::path path = folder.path / "claims.scene";
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(cut.data()),
                   static_cast<std::streamsize>(cut.size()));
    }
    EXPECT_FALSE(host::LoadSceneFile(path, error));
    EXPECT_NE(error.find(": damaged scene file: it is cut short"), std::string::npos) << error;

    // The header claims a megabyte more and the file is padded out to it with zeros.
    Bytes padded = good;
    const std::uint32_t claimed = static_cast<std::uint32_t>(good.size()) + (1u << 20);
    for (int i = 0; i < 4; ++i)
        padded[2 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(claimed >> (8 * i));
    padded.resize(claimed, 0);
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(padded.data()),
                   static_cast<std::streamsize>(padded.size()));
    }
    EXPECT_FALSE(host::LoadSceneFile(path, error));
    EXPECT_NE(error.find(": damaged scene file: no whole chunk at byte " +
                         std::to_string(good.size()) + " of the " + std::to_string(claimed)),
              std::string::npos)
        << error;
    std::filesystem::remove(path);
}

// Whatever is wrong in a damaged file, the refusal says where: the object (its id in the file
// and its class), the chunk or the count, never the bare "damaged scene file".
TEST_F(SceneFileTest, DamagedFilesNameWhatIsWrong) {
    const SavedProbe saved = SavedWithAnEffect();
    const Bytes& good = saved.bytes;
    const ULONG box = saved.box;
    const ULONG light = saved.light;
    const ULONG multi = saved.multi;
    const std::string boxText = "object " + std::to_string(box) + " (node \"Box\")";
    const ULONG tri = EditedFile(good).Ref(box, 1);
    const auto chunkOf = [](EditedFile& f, ULONG id, USHORT chunk) -> Bytes& {
        for (Chunk& c : f.Objects().at(id).kids)
            if (c.id == chunk) return c.data;
        throw std::runtime_error("no such chunk");
    };
    const auto setLE = [](Bytes& bytes, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * i));
    };
    const EditCase cases[] = {
        {"a reference count one more than the list",
         [&](EditedFile& f) { setLE(f.Refs(box), 0, 3); },
         boxText + ": its references chunk (0x0016) gives a count of 3, but holds 2 entries"},
        {"a reference count one less than the list",
         [&](EditedFile& f) { setLE(f.Refs(box), 0, 1); },
         boxText + ": its references chunk (0x0016) gives a count of 1, but holds 2 entries"},
        {"a reference count beyond the chunk", [&](EditedFile& f) { setLE(f.Refs(box), 0, 1000); },
         boxText + ": its references chunk (0x0016) gives a count of 1000, more than its 12 bytes "
                   "hold"},
        {"a negative reference count", [&](EditedFile& f) { setLE(f.Refs(box), 0, 0xFFFFFFFF); },
         boxText + ": its references chunk (0x0016) gives a negative count (-1)"},
        {"a reference to an object the file lacks",
         [&](EditedFile& f) { setLE(f.Refs(box), 8, 9999); },
         boxText + ": a reference names no object: its slot 1 names object 9999, which the file "
                   "does not hold"},
        {"an effect count one more than the list",
         [&](EditedFile& f) { setLE(f.Part(EffectsChunkId).data, 0, 2); },
         "damaged scene file: its effects chunk (0x0020) gives a count of 2, but holds 1 entry"},
        {"an effect the file lacks",
         [&](EditedFile& f) { setLE(f.Part(EffectsChunkId).data, 4, 4711); },
         "an effect is not an effect: entry 0 of the effect list is object 4711, which the file "
         "does not hold"},
        {"a material as the render camera",
         [&](EditedFile& f) { setLE(f.Part(CameraChunkId).data, 0, multi); },
         "the render camera is not a node: the camera chunk (0x0021) names object " +
             std::to_string(multi)},
        {"a parent the file lacks",
         [&](EditedFile& f) { setLE(chunkOf(f, light, NodeChunkId), 0, 777); },
         "object " + std::to_string(light) +
             " (node \"Light\"): a node's parent is not a node: its parent is object 777"},
        {"a node name of an odd length",
         [&](EditedFile& f) { chunkOf(f, box, NodeNameChunkId).push_back(0); },
         "object " + std::to_string(box) +
             " (a node): its node name chunk (0x001A) holds an odd number of bytes"},
        {"a class chunk cut short",
         [&](EditedFile& f) { chunkOf(f, multi, ClassChunkId).resize(6); },
         "object " + std::to_string(multi) + ": its class chunk (0x0012) is too short for a class"},
        {"an object without its class",
         [&](EditedFile& f) {
             auto& kids = f.Objects().at(multi).kids;
             kids.erase(kids.begin());
         },
         "object " + std::to_string(multi) + ": it has no class chunk (0x0012)"},
        {"a class no one loaded",
         [&](EditedFile& f) { setLE(chunkOf(f, multi, ClassChunkId), 4, 0x5eed); },
         "the scene file names a class that is not loaded: object " + std::to_string(multi) +
             " (class 0x5EED "},
        {"an empty version chunk", [&](EditedFile& f) { f.Part(VersionChunkId).data.clear(); },
         "damaged scene file: its version chunk (0x0002) holds no version"},
        // A mesh takes only finite points, as an OBJ file's must be; the file names the
        // object, its node and the point.
        {"a vertex that is not a number",
         [&](EditedFile& f) { setLE(chunkOf(f, f.Ref(box, 1), DataChunkId), 4 + 12, 0x7FC00000); },
         "could not read its data (object " + std::to_string(tri) +
             " of node \"Box\", its data chunk (0x0015)): at byte 16: vertex 1 is not a finite "
             "point (nan, "},
        {"an infinite vertex",
         [&](EditedFile& f) { setLE(chunkOf(f, f.Ref(box, 1), DataChunkId), 4 + 8, 0xFF800000); },
         "at byte 4: vertex 0 is not a finite point ("},
        {"a mesh's count beyond its data",
         [&](EditedFile& f) { setLE(chunkOf(f, f.Ref(box, 1), DataChunkId), 0, 1000000); },
         "(object " + std::to_string(tri) +
             " of node \"Box\", its data chunk (0x0015)): at byte "
             "0: the count 1000000 is more than the "},
        {"a material that holds itself",
         [&](EditedFile& f) {
             f.Refs(multi) = Ids({multi, f.Ref(multi, 1)});
         },
         "its references make a loop (object " + std::to_string(multi)},
    };
    ExpectEachRefused(good, cases);

    // Bytes changed anywhere: a file that is refused says where it is wrong.
    std::uint32_t seed = 2024;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    int refused = 0;
    for (int round = 0; round < 600; ++round) {
        Bytes bytes = good;
        bytes[next() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (next() % 8));
        std::string error;
        if (host::LoadSceneBytes(bytes, error)) {
            host::NewScene();
            continue;
        }
        ++refused;
        SCOPED_TRACE(round);
        EXPECT_FALSE(error.ends_with("damaged scene file")) << error;
        if (error.find("damaged scene file") == std::string::npos &&
            error.find("not loaded") == std::string::npos)
            continue;  // not a scene file, or a version this host does not read
        const bool named = error.find("object ") != std::string::npos ||
                           error.find(" chunk (0x") != std::string::npos ||
                           error.find("at byte ") != std::string::npos ||
                           error.find("bytes its header gives") != std::string::npos;
        EXPECT_TRUE(named) << error;
    }
    EXPECT_GT(refused, 100);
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
    auto* xref = new host::XRefObject();  // owned by the node's reference
    xref->SetFile({L"C:\\scenes\\caf\u00e9.max", L"{1234}"});
    host::CreateNode(L"Wrapped")->SetObjectRef(xref);
    auto* container = new host::ContainerObject();  // owned as above
    container->SetDefinitionFiles({L"local.maxc", L""}, {L"source.maxc", L"{5678}"});
    host::CreateNode(L"Box Container")->SetObjectRef(container);
    ASSERT_EQ(SavedAndLoadedBack(), "");
    auto* wrapped = host::FindNodeByName(L"Wrapped");
    ASSERT_TRUE(wrapped);
    auto* loadedXRef = dynamic_cast<host::XRefObject*>(wrapped->GetObjectRef());
    ASSERT_TRUE(loadedXRef);
    EXPECT_EQ(loadedXRef->GetActiveFile().GetFileName(), L"C:\\scenes\\caf\u00e9.max");
    EXPECT_EQ(loadedXRef->GetActiveFile().GetIdAsString(), L"{1234}");
    auto* holder = host::FindNodeByName(L"Box Container");
    ASSERT_TRUE(holder);
    auto* loadedContainer = dynamic_cast<host::ContainerObject*>(holder->GetObjectRef());
    ASSERT_TRUE(loadedContainer);
    EXPECT_EQ(loadedContainer->GetLocalDefinitionFileName().GetFileName(), L"local.maxc");
    EXPECT_EQ(loadedContainer->GetLocalDefinitionFileName().GetIdAsString(), L"");
    EXPECT_EQ(loadedContainer->GetSourceDefinitionFileName().GetFileName(), L"source.maxc");
    EXPECT_EQ(loadedContainer->GetSourceDefinitionFileName().GetIdAsString(), L"{5678}");
}

TEST_F(SceneFileTest, ExternalSceneHangsUnderItsTreeAndIsListed) {
    BuildScene();
    const ScratchFolder folder("lnt4-scene-file");
    const std::filesystem::path path = folder.path / "external.scene";
    std::string error;
    ASSERT_TRUE(host::SaveSceneFile(path, error)) << error;
    host::NewScene();
    heard.clear();
    INode* tree = host::XRefSceneFile(path, L"asset", error);
    std::filesystem::remove(path);
    ASSERT_TRUE(tree) << error;
    EXPECT_EQ(heard, std::vector<int>{NOTIFY_EXTERNAL_MERGED});
    auto* box = host::FindNodeByName(L"Box");
    ASSERT_TRUE(box);
    EXPECT_TRUE(host::IsNodeInXRefScene(box));
    ASSERT_EQ(host::XRefScenes().size(), 1u);
    EXPECT_EQ(host::XRefScenes()[0].file.assetId, L"asset");
    host::DeleteNode(tree);
    EXPECT_TRUE(host::XRefScenes().empty());
}

TEST_F(SceneFileTest, ObjectsInPlacesTheyCannotFillAreRefused) {
    const SavedProbe saved = SavedWithAnEffect();
    const Bytes& good = saved.bytes;
    const ULONG box = saved.box;
    const ULONG light = saved.light;
    const ULONG multi = saved.multi;
    const ULONG effect = ReadLE(EditedFile(good).Part(EffectsChunkId).data.data() + 4, 4);
    const auto camera = [](ULONG id) {
        return [id](EditedFile& f) {
            f.Part(CameraChunkId).data.clear();
            PutLE(f.Part(CameraChunkId).data, id);
        };
    };
    const EditCase cases[] = {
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
    };
    ExpectEachRefused(good, cases);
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

int CountNodes(const wchar_t* name) {
    int n = 0;
    host::WalkNodes(host::SceneRoot(),
                    [&](INode* node) { n += std::wcscmp(node->GetName(), name) == 0; });
    return n;
}

TEST_F(SceneFileTest, ExternalScenesAreSavedAsTheirFilesAndReadAgain) {
    BuildScene();
    const ScratchFolder folder("lnt4-scene-file");
    const std::filesystem::path external = folder.path / "external.scene";
    const std::filesystem::path outer = folder.path / "outer.scene";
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
    auto* keep = host::CreateNode(L"Keep");
    EXPECT_FALSE(host::LoadSceneFile(outer, error));
    EXPECT_NE(error.find(external.string()), std::string::npos) << error;
    EXPECT_EQ(host::FindNodeByName(L"Keep"), keep);
    EXPECT_EQ(host::FindNodeByName(L"Local"), nullptr);
    std::filesystem::remove(outer);
}

// Saves the scene as `file`.
void SaveAs(const std::filesystem::path& file) {
    std::string error;
    ASSERT_TRUE(host::SaveSceneFile(file, error)) << error;
}

// Saves as `file` a new scene that holds a node `own` (when named) and references each of
// `referenced` in turn, as asset `assetId`.
void SaveSceneReferencing(const std::filesystem::path& file,
                          std::initializer_list<std::filesystem::path> referenced,
                          const wchar_t* assetId = L"id", const wchar_t* own = nullptr) {
    host::NewScene();
    if (own) host::CreateNode(own);
    std::string error;
    for (const std::filesystem::path& source : referenced)
        ASSERT_TRUE(host::XRefSceneFile(source, assetId, error)) << error;
    SaveAs(file);
}

// The process runs under the C locale, where std::filesystem's own wide conversions refuse
// every name beyond ASCII; an external scene's file is named by its bytes all the same.
TEST_F(SceneFileTest, ExternalSceneFilesTakeAnyNameTheSystemTakes) {
    const ScratchFolder folder("lnt4-scene-file");
    std::filesystem::create_directories(folder.path / "\xE6\x97\xA5\xE6\x9C\xAC");
    struct Case {
        std::filesystem::path file;
        std::wstring tree;
    };
    const Case cases[] = {
        {folder.path / "\xC3\xA9.scene", L"\u00E9.scene"},
        {folder.path / "\xE6\x97\xA5\xE6\x9C\xAC" / "ms.scene", L"ms.scene"},
        {folder.path / "caf\xE9.scene", L"caf\xDCE9.scene"},
    };
    BuildScene();
    std::string error;
    for (const Case& c : cases)
        ASSERT_TRUE(host::SaveSceneFile(c.file, error)) << error;
    host::NewScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        INode* tree = host::XRefSceneFile(c.file, L"id", error);
        ASSERT_TRUE(tree) << error;
        EXPECT_EQ(tree->GetName(), c.tree);
    }
    // Saved as their files and read again by them.
    const std::filesystem::path outer = folder.path / "outer.scene";
    ASSERT_TRUE(host::SaveSceneFile(outer, error)) << error;
    host::NewScene();
    ASSERT_TRUE(host::LoadSceneFile(outer, error)) << error;
    const std::vector<host::XRefSceneRecord> scenes = host::XRefScenes();
    ASSERT_EQ(scenes.size(), std::size(cases));
    for (std::size_t i = 0; i < scenes.size(); ++i)
        EXPECT_EQ(host::FileNameBytes(scenes[i].file.fileName), cases[i].file.native());
    // A missing one is missing.
    const std::filesystem::path missing = folder.path / "nowhere_\xC3\xA9.scene";
    EXPECT_FALSE(host::XRefSceneFile(missing, L"id", error));
    EXPECT_EQ(error, "no scene file " + missing.string());
}

// middle.scene holds "Middle" and references inner.scene, which holds the built scene.
TEST_F(SceneFileTest, ReferencedScenesBringTheScenesTheyReference) {
    const ScratchFolder folder("lnt4-scene-file");
    const std::filesystem::path inner = folder.path / "inner.scene";
    const std::filesystem::path middle = folder.path / "middle.scene";
    const std::filesystem::path outer = folder.path / "outer.scene";
    BuildScene();
    ASSERT_NO_FATAL_FAILURE(SaveAs(inner));
    ASSERT_NO_FATAL_FAILURE(SaveSceneReferencing(middle, {inner}, L"inner-id", L"Middle"));
    auto expectNested = [&] {
        // One arrival each, the referencing scene first.
        EXPECT_EQ(std::count(heard.begin(), heard.end(), NOTIFY_EXTERNAL_MERGED), 2);
        EXPECT_EQ(CountNodes(L"Middle"), 1);
        EXPECT_EQ(CountNodes(L"Box"), 1);
        const std::vector<host::XRefSceneRecord> scenes = host::XRefScenes();
        ASSERT_EQ(scenes.size(), 1u);
        EXPECT_EQ(scenes[0].file.assetId, L"middle-id");
        ASSERT_EQ(scenes[0].nested.size(), 1u);
        EXPECT_EQ(scenes[0].nested[0].file.assetId, L"inner-id");
        // The nested scene's tree is a tree of its own, and external.
        auto* box = host::FindNodeByName(L"Box");
        ASSERT_TRUE(box);
        EXPECT_TRUE(host::IsNodeInXRefScene(box));
        INode* top = box;
        while (!top->GetParentNode()->IsRootNode())
            top = top->GetParentNode();
        EXPECT_EQ(top, scenes[0].nested[0].tree);
        // The same list through the nodes: the root lists its scenes, each tree the scenes
        // its file references, every other node none.
        INode* root = GetCOREInterface()->GetRootNode();
        ASSERT_EQ(root->GetXRefFileCount(), 1);
        EXPECT_EQ(root->GetXRefFile(0).GetIdAsString(), L"middle-id");
        EXPECT_EQ(root->GetXRefFile(0).GetFileName(), scenes[0].file.fileName.c_str());
        INode* middleTree = root->GetXRefTree(0);
        EXPECT_EQ(middleTree, scenes[0].tree);
        ASSERT_EQ(middleTree->GetXRefFileCount(), 1);
        EXPECT_EQ(middleTree->GetXRefFile(0).GetIdAsString(), L"inner-id");
        EXPECT_EQ(middleTree->GetXRefTree(0), top);
        EXPECT_EQ(top->GetXRefFileCount(), 0);
        EXPECT_EQ(box->GetXRefFileCount(), 0);
        EXPECT_EQ(root->GetXRefTree(1), nullptr);
        EXPECT_EQ(root->GetXRefTree(-1), nullptr);
        EXPECT_TRUE(root->GetXRefFile(1).GetIdAsString().isNull());
    };
    host::NewScene();
    heard.clear();
    std::string error;
    ASSERT_TRUE(host::XRefSceneFile(middle, L"middle-id", error)) << error;
    {
        SCOPED_TRACE("referenced");
        expectNested();
    }
    // A scene that references middle.scene keeps only its own reference; the nested one
    // comes back from middle.scene.
    host::CreateNode(L"Outer");
    ASSERT_NO_FATAL_FAILURE(SaveAs(outer));
    host::NewScene();
    heard.clear();
    ASSERT_TRUE(host::LoadSceneFile(outer, error)) << error;
    {
        SCOPED_TRACE("opened");
        expectNested();
    }
    // Without the nested file nothing opens, and the scene stays as it was.
    std::filesystem::remove(inner);
    host::NewScene();
    auto* keep = host::CreateNode(L"Keep");
    EXPECT_FALSE(host::LoadSceneFile(outer, error));
    EXPECT_EQ(error, outer.string() + ": no scene file " + inner.string() + " (referenced by " +
                         middle.string() + ")");
    EXPECT_EQ(host::FindNodeByName(L"Keep"), keep);
    EXPECT_TRUE(host::XRefScenes().empty());
}

// Each file references the one before it twice, so each level doubles what arrives; past a
// limit a chain is refused before anything arrives.
TEST_F(SceneFileTest, ReferencesThatMultiplyPastALimitAreRefused) {
    const ScratchFolder folder("lnt4-scene-file");
    host::CreateNode(L"Leaf");
    std::filesystem::path previous = folder.path / "d0.scene";
    ASSERT_NO_FATAL_FAILURE(SaveAs(previous));
    // d9 brings 1 + 2 + ... + 512 = 1023 scenes, d10 2047.
    for (int level = 1; level <= 10; ++level) {
        const std::filesystem::path file = folder.path / ("d" + std::to_string(level) + ".scene");
        ASSERT_NO_FATAL_FAILURE(SaveSceneReferencing(file, {previous, previous}));
        previous = file;
    }
    host::NewScene();
    std::string error;
    EXPECT_FALSE(host::XRefSceneFile(previous, L"id", error));
    EXPECT_NE(error.find("more than 1024 external scenes arrive through one referenced file"),
              std::string::npos)
        << error;
    EXPECT_TRUE(host::XRefScenes().empty());
    EXPECT_EQ(CountNodes(L"Leaf"), 0);
}

// a.scene references c.scene, which references b.scene, which references a.scene.
TEST_F(SceneFileTest, ReferencesThatComeBackToTheirChainAreRefused) {
    const ScratchFolder folder("lnt4-scene-file");
    const std::filesystem::path a = folder.path / "a.scene";
    const std::filesystem::path b = folder.path / "b.scene";
    const std::filesystem::path c = folder.path / "c.scene";
    BuildScene();
    ASSERT_NO_FATAL_FAILURE(SaveAs(a));
    for (const auto& [file, referenced] : {std::pair{b, a}, std::pair{c, b}, std::pair{a, c}})
        ASSERT_NO_FATAL_FAILURE(SaveSceneReferencing(file, {referenced}));
    host::NewScene();
    auto* keep = host::CreateNode(L"Keep");
    heard.clear();
    std::string error;
    EXPECT_FALSE(host::LoadSceneFile(a, error));
    EXPECT_EQ(error, a.string() +
                         ": external scene files reference each other in a loop: " + a.string() +
                         " -> " + c.string() + " -> " + b.string() + " -> " + a.string());
    EXPECT_FALSE(host::XRefSceneFile(b, L"id", error));
    EXPECT_EQ(error, "external scene files reference each other in a loop: " + b.string() + " -> " +
                         a.string() + " -> " + c.string() + " -> " + b.string());
    // Nothing arrived, nothing was announced.
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(host::FindNodeByName(L"Keep"), keep);
    EXPECT_EQ(host::FindNodeByName(L"Box"), nullptr);
    EXPECT_TRUE(host::XRefScenes().empty());
}

}  // namespace
