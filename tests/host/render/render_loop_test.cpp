#include "host/render/render_loop.h"

#include <gtest/gtest.h>

#include <atomic>

#include <string>
#include <utility>
#include <vector>

#include "host/base/parallel_for.h"
#include "host/core/interface.h"
#include "host/core/log_sys.h"
#include "host/core/render_state.h"
#include "host/notify/notify.h"
#include "host/ref/single_ref_maker.h"
#include "host/render/check_abort_callback.h"
#include "host/render/host_render_element_mgr.h"
#include "host/render/render_global_context.h"
#include "host/render/render_instance.h"
#include "host/render/render_maps_context.h"
#include "host/scene/camera_object.h"
#include "host/scene/inode.h"
#include "host/scene/light_object.h"
#include "host/scene/scene.h"
#include "host/scene/simple_camera.h"
#include "host/scene/tri_object.h"
#include "host/shade/std_mtl.h"
#include "host/testkit/plain_mtl.h"
#include "render_test_scene.h"

namespace {

using rendertest::ProbeMtl;
using rendertest::TestEffect;
using rendertest::TestElement;

constexpr int LoopWidth = 32;
constexpr int LoopHeight = 24;
constexpr int Codes[] = {NOTIFY_PRE_RENDER,        NOTIFY_POST_RENDER,
                         NOTIFY_PRE_RENDERFRAME,   NOTIFY_POST_RENDERFRAME,
                         NOTIFY_RENDER_PHASE_OPEN, NOTIFY_RENDER_PHASE_CLOSE};

// Records events in order; everything that records runs on the test's thread.
struct Recorder {
    std::vector<std::string> events;
    std::vector<std::pair<int, void*>> notifications;  // code and call parameter
    std::function<void(int, void*)> onNotify;
};

void Record(void* param, NotifyInfo* info) {
    auto* r = static_cast<Recorder*>(param);
    r->events.push_back(std::to_string(info->intcode));
    r->notifications.push_back({info->intcode, info->callParam});
    if (r->onNotify) r->onNotify(info->intcode, info->callParam);
}

class RenderLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int code : Codes)
            RegisterNotification(Record, &recorder, code);
        probe = new ProbeMtl(LoopWidth, LoopHeight);
        probe->onUpdate = [this](TimeValue t) {
            recorder.events.push_back("update@" + std::to_string(t));
        };
        probe->onBuildMaps = [this](TimeValue, RenderMapsContext&) {
            recorder.events.push_back("maps");
            return 1;
        };
        box = AddBox(L"Box", Point3(0, 0, 0), probe);
        auto* cam = host::CreateNode(L"Camera");
        auto* camera = new host::SimpleCamera;
        camera->SetFOV(1.0f);
        cam->SetObjectRef(camera);
        cam->SetNodeTM(0, TransMatrix(Point3(0, 0, 100)));
        options.width = LoopWidth;
        options.height = LoopHeight;
    }
    void TearDown() override {
        for (int code : Codes)
            UnRegisterNotification(Record, &recorder, code);
        host::ResetScene();
        host::ResetRenderState();
    }

    INode* AddBox(const wchar_t* name, const Point3& at, Mtl* mtl) {
        auto* node = host::CreateNode(name);
        TriObject* obj = CreateNewTriObject();
        obj->mesh = *rendertest::MakeBox(Point3(-10, -10, -10), Point3(10, 10, 10));
        node->SetObjectRef(obj);
        node->SetNodeTM(0, TransMatrix(at));
        if (mtl) node->SetMtl(mtl);
        return node;
    }

    void AddEffect(const std::string& tag, bool active = true) {
        auto* e = new TestEffect(
            [this, tag](TimeValue t, Bitmap* bm, RenderGlobalContext* gc, CheckAbortCallback*) {
                recorder.events.push_back(tag + "@" + std::to_string(t));
                applied.push_back({bm, gc, bm ? bm->Width() : 0, gc ? gc->devHeight : 0});
            });
        e->SetActive(active);
        GetCOREInterface()->AddEffect(e);
    }

    struct Applied {
        Bitmap* bm = nullptr;
        RenderGlobalContext* gc = nullptr;  // only valid during Apply
        int width = 0;
        int contextHeight = 0;
    };
    Recorder recorder;
    std::vector<Applied> applied;
    ProbeMtl* probe = nullptr;  // the box node holds it
    INode* box = nullptr;
    host::RenderOptions options;
};

TEST_F(RenderLoopTest, NotificationsComeInTheHostsOrder) {
    const int tpf = GetTicksPerFrame();
    AddEffect("apply");
    AddEffect("inactive", false);
    AddEffect("second");
    int shadedAt94 = -1;
    int shadedAt23 = -1;
    recorder.onNotify = [&](int code, void*) {
        if (code == NOTIFY_RENDER_PHASE_CLOSE && shadedAt94 < 0) shadedAt94 = probe->calls.load();
        if (code == NOTIFY_POST_RENDERFRAME && shadedAt23 < 0) shadedAt23 = probe->calls.load();
    };
    options.end = tpf;
    options.threadCount = 3;
    host::RenderResult r = host::RenderScene(options);
    ASSERT_TRUE(r.completed) << r.error;
    EXPECT_EQ(r.framesDone, 2);
    const std::string f1 = std::to_string(tpf);
    std::vector<std::string> expected = {
        "20",   "update@0", "22",       "93",           "maps",         "94",
        "23",   "apply@0",  "second@0", "update@" + f1, "22",           "93",
        "maps", "94",       "23",       "apply@" + f1,  "second@" + f1, "21"};
    EXPECT_EQ(recorder.events, expected);
    EXPECT_EQ(shadedAt94, 0) << "shading starts after 94";
    EXPECT_GT(shadedAt23, 0) << "and is done by 23";
    ASSERT_EQ(applied.size(), 4u);
    EXPECT_EQ(applied[0].width, LoopWidth);
    ASSERT_NE(applied[0].gc, nullptr);
    EXPECT_EQ(applied[0].contextHeight, LoopHeight);
    // 22, 23 and 94 carry the frame's context; the others nothing.
    for (auto [code, param] : recorder.notifications) {
        bool withContext = code == NOTIFY_PRE_RENDERFRAME || code == NOTIFY_POST_RENDERFRAME ||
                           code == NOTIFY_RENDER_PHASE_CLOSE;
        EXPECT_EQ(param != nullptr, withContext) << code;
    }
}

// A material that notes its updates and its end.
class NoteMtl : public host::PlainMtl {
public:
    NoteMtl(std::vector<std::string>& notes, std::string name)
        : notes(notes), name(std::move(name)) {}
    ~NoteMtl() override { notes.push_back(name + " deleted"); }
    void Shade(ShadeContext& sc) override { sc.out.c = Color(1, 1, 1); }
    void Update(TimeValue, Interval&) override { notes.push_back(name + " updated"); }

private:
    std::vector<std::string>& notes;
    std::string name;
};

// A material whose update puts another material in its one sub-material slot, as a
// material mending a foreign sub-material does; the one it held goes.
class SwapMtl : public host::PlainMtl {
public:
    SwapMtl(Mtl* first, Mtl* next) : next(next) { ReplaceReference(0, first); }
    void Shade(ShadeContext& sc) override { sc.out.c = Color(1, 1, 1); }
    void Update(TimeValue, Interval&) override {
        if (next) ReplaceReference(0, std::exchange(next, nullptr));
    }
    int NumSubMtls() override { return 1; }
    Mtl* GetSubMtl(int i) override { return i == 0 ? sub : nullptr; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? sub : nullptr; }
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) sub = static_cast<Mtl*>(target);
    }

private:
    Mtl* sub = nullptr;
    Mtl* next = nullptr;
};

TEST_F(RenderLoopTest, AMaterialMayReplaceItsSubMaterialWhileMaterialsUpdate) {
    std::vector<std::string> notes;
    SingleRefMaker keepNext;
    auto* next = new NoteMtl(notes, "next");
    keepNext.SetRef(next);
    box->SetMtl(new SwapMtl(new NoteMtl(notes, "first"), next));
    ASSERT_TRUE(host::RenderScene(options).completed);
    // The first was collected for the update before the swap: it stays until the pass ends.
    EXPECT_EQ(notes, (std::vector<std::string>{"first updated", "first deleted"}));
    box->SetMtl(nullptr);  // while the notes last
}

TEST_F(RenderLoopTest, AnEffectMayRemoveAnotherWhileEffectsApply) {
    auto* remover =
        new TestEffect([](TimeValue, Bitmap*, RenderGlobalContext*, CheckAbortCallback*) {
            GetCOREInterface()->DeleteEffect(1);
        });
    GetCOREInterface()->AddEffect(remover);
    AddEffect("victim");
    ASSERT_TRUE(host::RenderScene(options).completed);
    EXPECT_EQ(recorder.events[recorder.events.size() - 2], "victim@0")
        << "the frame applies the list as it stood";
    EXPECT_EQ(GetCOREInterface()->NumEffects(), 1);
}

TEST_F(RenderLoopTest, FrameContextListsInstancesWithMaterials) {
    INode* bare = AddBox(L"Bare", Point3(30, 0, 0), nullptr);
    INode* off = AddBox(L"Off", Point3(-30, 0, 0), nullptr);
    off->SetRenderable(false);
    auto* lamp = host::CreateNode(L"Lamp");
    lamp->SetObjectRef(new LightObject(LightKind::Omni));
    lamp->SetNodeTM(0, TransMatrix(Point3(0, 50, 50)));
    std::vector<INode*> nodes;
    std::vector<Mtl*> mtls;
    std::vector<Class_ID> mtlClasses;  // the default material lives only for the render
    TimeValue time = -1;
    recorder.onNotify = [&](int code, void* param) {
        if (code != NOTIFY_PRE_RENDERFRAME) return;
        auto* gc = static_cast<RenderGlobalContext*>(param);
        time = gc->time;
        for (int i = 0; i < gc->NumRenderInstances(); ++i) {
            nodes.push_back(gc->GetRenderInstance(i)->GetINode());
            mtls.push_back(gc->GetRenderInstance(i)->mtl);
            if (Mtl* m = gc->GetRenderInstance(i)->mtl) mtlClasses.push_back(m->ClassID());
            EXPECT_EQ(gc->GetRenderInstance(i)->NumLights(), 1);
        }
        EXPECT_FALSE(gc->inMtlEdit);
        ASSERT_NE(gc->GetViewParams(), nullptr);
    };
    options.start = options.end = 2 * GetTicksPerFrame();
    ASSERT_TRUE(host::RenderScene(options).completed);
    EXPECT_EQ(time, 2 * GetTicksPerFrame());
    EXPECT_EQ(nodes, (std::vector<INode*>{box, bare}));
    ASSERT_EQ(mtls.size(), 2u);
    EXPECT_EQ(mtls[0], probe);
    ASSERT_NE(mtls[1], nullptr) << "a node without material renders with a default one";
    ASSERT_EQ(mtlClasses.size(), 2u);
    EXPECT_EQ(mtlClasses[1], DMTL_CLASS_ID);
    // NodeID is the instance index; the probe's box is instance 0.
    EXPECT_EQ(probe->At(LoopWidth / 2, LoopHeight / 2).nodeId, 0);
    EXPECT_EQ(probe->At(LoopWidth / 2, LoopHeight / 2).nLights, 1);
    // Materials that weigh listed lights find them by the light's node.
    EXPECT_EQ(probe->At(LoopWidth / 2, LoopHeight / 2).firstLightNode, lamp);
}

TEST_F(RenderLoopTest, ElementBackgroundIsFilledBeforeEffectsApply) {
    auto* element = new TestElement;
    host::RenderElementManager()->AddRenderElement(element);
    const BMM_Color_fl fill{0.1f, 0.2f, 0.3f, 0.0f};
    recorder.onNotify = [&](int code, void* param) {
        if (code != NOTIFY_POST_RENDERFRAME) return;
        auto* gc = static_cast<RenderGlobalContext*>(param);
        ASSERT_EQ(gc->NRenderElements(), 1);
        PBBitmap* pb = nullptr;
        gc->GetRenderElement(0)->GetPBBitmap(pb);
        ASSERT_TRUE(pb && pb->bm);
        EXPECT_EQ(pb->bm->Width(), LoopWidth);
        EXPECT_EQ(pb->bm->Height(), LoopHeight);
        pb->bm->Fill(fill);
    };
    BMM_Color_fl seen;
    auto* reader = new TestEffect([&](TimeValue, Bitmap*, RenderGlobalContext* gc,
                                      CheckAbortCallback*) {
        seen =
            host::ElementBitmap(*gc->GetRenderElement(0))->bm->Pixel(LoopWidth / 2, LoopHeight / 2);
    });
    GetCOREInterface()->AddEffect(reader);
    host::RenderResult r = host::RenderScene(options);
    ASSERT_TRUE(r.completed) << r.error;
    EXPECT_EQ(seen, fill);
    EXPECT_EQ(element->ShadeOutputIndex(), 0);
    EXPECT_EQ(host::ElementBitmap(*element), nullptr) << "the lent bitmap goes back at the end";
    ASSERT_EQ(r.elements.size(), 1u);
    ASSERT_NE(r.elements[0], nullptr);
    EXPECT_EQ(r.elements[0]->Pixel(0, 0), fill);
}

TEST_F(RenderLoopTest, ElementsGetTheirShadeOutputIndexAndValues) {
    auto* disabled = new TestElement;
    disabled->enabled = FALSE;
    auto* second = new TestElement;
    host::RenderElementManager()->AddRenderElement(disabled);
    host::RenderElementManager()->AddRenderElement(second);
    host::RenderResult r = host::RenderScene(options);
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(disabled->ShadeOutputIndex(), 0);
    EXPECT_EQ(second->ShadeOutputIndex(), 1);
    ASSERT_EQ(r.elements.size(), 2u);
    EXPECT_EQ(r.elements[0], nullptr) << "a disabled element gets no bitmap";
    ASSERT_NE(r.elements[1], nullptr);
    EXPECT_FLOAT_EQ(r.elements[1]->Pixel(LoopWidth / 2, LoopHeight / 2).r, 0.5f);
}

TEST_F(RenderLoopTest, AbortAtTheKthCheckEndsTheRenderAfterPostRender) {
    AddEffect("apply");
    host::ScriptedAbortCallback abort;
    // Checks: before frame 0, after its effects, before frame 1.
    abort.AbortAtCheck(3);
    options.abort = &abort;
    options.end = 3 * GetTicksPerFrame();
    host::RenderResult r = host::RenderScene(options);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.framesDone, 1);
    std::vector<std::string> expected = {"20", "update@0", "22",      "93", "maps",
                                         "94", "23",       "apply@0", "21"};
    EXPECT_EQ(recorder.events, expected);
}

// As the host's render progress: a title per step, and the rows shaded while the render
// threads shade, told on the calling thread and ending at the whole height.
TEST_F(RenderLoopTest, ShadingReportsItsRowsUnderItsTitle) {
    host::ScriptedAbortCallback progress;
    options.abort = &progress;
    options.threadCount = 3;
    ASSERT_TRUE(host::RenderScene(options).completed);
    EXPECT_EQ(progress.Titles(),
              (std::vector<std::wstring>{L"Preparing objects", L"Rendering image"}));
    const auto calls = progress.ProgressCalls();
    ASSERT_FALSE(calls.empty());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].total, LoopHeight);
        if (i > 0) {
            EXPECT_GE(calls[i].done, calls[i - 1].done);
        }
    }
    EXPECT_EQ(calls.back().done, LoopHeight);
    // Each active effect's work is a step of its own.
    AddEffect("on");
    AddEffect("off", false);
    host::ScriptedAbortCallback withEffects;
    options.abort = &withEffects;
    ASSERT_TRUE(host::RenderScene(options).completed);
    EXPECT_EQ(withEffects.Titles(),
              (std::vector<std::wstring>{L"Preparing objects", L"Rendering image",
                                         L"Applying Test Effect"}));
}

// A progress callback that answers stop ends the shading while it runs: the samples wait
// until it was asked, so the stop comes before the last row.
TEST_F(RenderLoopTest, ProgressAnsweringStopEndsTheShading) {
    struct StopOnProgress : CheckAbortCallback {
        std::atomic<bool> asked{false};
        BOOL Check() override { return FALSE; }
        BOOL Progress(int, int) override {
            asked = true;
            asked.notify_all();
            return TRUE;
        }
        void SetTitle(const MCHAR*) override {}
    } progress;
    box->SetMtl(new rendertest::CallbackMtl([&](ShadeContext&) { progress.asked.wait(false); }));
    options.abort = &progress;
    options.threadCount = 2;
    const host::RenderResult r = host::RenderScene(options);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.error, "render aborted");
}

TEST_F(RenderLoopTest, AbortAskedWhileEffectsApplyLeavesTheFrameUnfinished) {
    struct Case {
        const char* name;
        bool throughHost;  // the host's cancel state, else the render's abort callback
    };
    for (const Case& c : {Case{"callback", false}, Case{"host", true}}) {
        SCOPED_TRACE(c.name);
        host::ScriptedAbortCallback abort;
        auto* e =
            new TestEffect([&](TimeValue, Bitmap*, RenderGlobalContext*, CheckAbortCallback*) {
                recorder.events.push_back("apply");
                if (c.throughHost) {
                    GetCOREInterface()->AbortRender();
                } else {
                    abort.AbortAtCheck(abort.CheckCount() + 1);
                }
            });
        GetCOREInterface()->AddEffect(e);
        recorder.events.clear();
        options.abort = &abort;
        int framesReported = 0;
        options.frameDone = [&](TimeValue, const Bitmap&) { ++framesReported; };
        host::RenderResult r = host::RenderScene(options);
        EXPECT_FALSE(r.completed);
        EXPECT_EQ(r.error, "render aborted");
        EXPECT_EQ(r.framesDone, 0);
        EXPECT_EQ(framesReported, 0);
        ASSERT_GE(recorder.events.size(), 2u);
        EXPECT_EQ(recorder.events[recorder.events.size() - 2], "apply");
        EXPECT_EQ(recorder.events.back(), "21") << "post render still comes";
        GetCOREInterface()->DeleteEffect(0);
    }
}

TEST_F(RenderLoopTest, AnEffectThatLogsAnErrorAndAbortsFailsTheRenderWithItsText) {
    // An error logged before the render began is not this render's.
    GetCOREInterface()->Log()->LogEntry(SYSLOG_ERROR, NO_DIALOG, L"Old", L"%ls", L"stale");
    auto* e = new TestEffect([&](TimeValue, Bitmap*, RenderGlobalContext*, CheckAbortCallback*) {
        GetCOREInterface()->Log()->LogEntry(SYSLOG_WARN, NO_DIALOG, L"Ink", L"%ls", L"a note");
        GetCOREInterface()->Log()->LogEntry(SYSLOG_ERROR, NO_DIALOG, L"Ink",
                                            L"%ls: lines not drawn: %ls", L"Ink", L"out of memory");
        GetCOREInterface()->AbortRender();
    });
    GetCOREInterface()->AddEffect(e);
    host::RenderResult r = host::RenderScene(options);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.error, "Ink: lines not drawn: out of memory");
    GetCOREInterface()->DeleteEffect(0);

    // Without an effect logging, an abort stays an abort.
    host::RenderResult again = host::RenderScene(options);
    EXPECT_TRUE(again.completed);
    host::ClearLog();
}

TEST_F(RenderLoopTest, MapBuildingFailureAbortsAfterClosingThePhase) {
    probe->onBuildMaps = [](TimeValue, RenderMapsContext&) { return 0; };
    host::RenderResult r = host::RenderScene(options);
    EXPECT_FALSE(r.completed);
    std::vector<std::string> expected = {"20", "update@0", "22", "93", "94", "21"};
    EXPECT_EQ(recorder.events, expected);
    EXPECT_EQ(probe->calls.load(), 0);
}

TEST_F(RenderLoopTest, MapsRenderOtherViewsWithoutTheirOwnNode) {
    auto* other = new ProbeMtl(LoopWidth, LoopHeight);
    AddBox(L"Other", Point3(0, 0, -50), other);
    int rendered = -1;
    int covered = 0;
    probe->onBuildMaps = [&](TimeValue, RenderMapsContext& rmc) {
        EXPECT_EQ(rmc.GetNode(), box);
        EXPECT_EQ(rmc.NodeRenderID(), 0);
        ViewParams vp;
        rmc.GetCurrentViewParams(vp);
        SubRendParams srp;
        rmc.GetSubRendParams(srp);
        srp.devWidth = srp.devHeight = 8;
        srp.doingMirror = TRUE;
        Bitmap map(8, 8);
        rendered = rmc.Render(&map, vp, srp);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                covered += map.Pixel(x, y).a > 0.0f ? 1 : 0;
        return 1;
    };
    ASSERT_TRUE(host::RenderScene(options).completed);
    EXPECT_EQ(rendered, 1);
    EXPECT_GT(covered, 0) << "the box behind is seen once the map's own box is left out";
    EXPECT_GT(other->calls.load(), 0);
}

TEST_F(RenderLoopTest, MapsSeeWhereTheirNodeAndMaterialLie) {
    int subMtl = 0;
    Box3 objectBox, cameraBox;
    Matrix3 toWorld;
    Rect screen, noFaces;
    float plane[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    probe->onBuildMaps = [&](TimeValue, RenderMapsContext& rmc) {
        subMtl = rmc.SubMtlIndex();
        objectBox = rmc.ObjectSpaceBoundingBox();
        cameraBox = rmc.CameraSpaceBoundingBox();
        toWorld = rmc.ObjectToWorldTM();
        rmc.FindMtlScreenBox(screen);
        // A sub-material no face has: no plane and no pixels.
        rmc.SetSubMtlIndex(999);
        rmc.FindMtlPlane(plane);
        rmc.FindMtlScreenBox(noFaces, nullptr, -1);
        return 1;
    };
    ASSERT_TRUE(host::RenderScene(options).completed);
    EXPECT_EQ(subMtl, -1);
    EXPECT_EQ(objectBox.pmin, Point3(-10, -10, -10));
    EXPECT_EQ(objectBox.pmax, Point3(10, 10, 10));
    EXPECT_NEAR(cameraBox.pmin.z, -110.0f, 1e-3f);  // the camera is 100 away, looking down -z
    EXPECT_NEAR(cameraBox.pmax.z, -90.0f, 1e-3f);
    EXPECT_EQ(toWorld.GetRow(3), box->GetObjectTM(0).GetRow(3));
    ASSERT_FALSE(screen.IsEmpty());
    EXPECT_GE(screen.left, 0);
    EXPECT_LT(screen.right, LoopWidth);
    EXPECT_NEAR((screen.left + screen.right) / 2.0, LoopWidth / 2.0, 1.0) << "centred in view";
    EXPECT_EQ(plane[0], 0.0f);
    EXPECT_EQ(plane[3], 0.0f);
    EXPECT_TRUE(noFaces.IsEmpty());
}

TEST_F(RenderLoopTest, WindowlessRenderPassesNoContext) {
    AddEffect("apply");
    options.withContext = false;
    ASSERT_TRUE(host::RenderScene(options).completed);
    for (auto [code, param] : recorder.notifications)
        EXPECT_EQ(param, nullptr) << code;
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].gc, nullptr);
    EXPECT_NE(applied[0].bm, nullptr);
}

TEST_F(RenderLoopTest, MaterialEditorSampleIsMarkedAndGetsNoEffects) {
    AddEffect("apply");
    auto* sample = new ProbeMtl(LoopWidth, LoopHeight);
    SingleRefMaker hold;
    hold.SetRef(sample);
    std::vector<BOOL> inMtlEdit;
    recorder.onNotify = [&](int code, void* param) {
        if (code == NOTIFY_PRE_RENDERFRAME || code == NOTIFY_POST_RENDERFRAME)
            inMtlEdit.push_back(static_cast<RenderGlobalContext*>(param)->inMtlEdit);
    };
    host::RenderResult r = host::RenderMtlEditorSample(sample, options);
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(inMtlEdit, (std::vector<BOOL>{TRUE, TRUE}));
    EXPECT_TRUE(sample->At(LoopWidth / 2, LoopHeight / 2).inMtlEditor);
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(probe->calls.load(), 0) << "the scene is not rendered";
    EXPECT_EQ(r.output->Pixel(LoopWidth / 2, LoopHeight / 2).a, 1.0f);
}

}  // namespace

namespace {

TEST_F(RenderLoopTest, EnvironmentAndAtmosphereAreUpdatedWithMaterialsAndReachTheContext) {
    rendertest::DirectionMap env;
    rendertest::HalfFog fog;
    env.onUpdate = [this](TimeValue t) { recorder.events.push_back("env@" + std::to_string(t)); };
    fog.onUpdate = [this](TimeValue t) { recorder.events.push_back("atmos@" + std::to_string(t)); };
    Texmap* envAt22 = nullptr;
    Atmospheric* atmosAt22 = nullptr;
    recorder.onNotify = [&](int code, void* param) {
        if (code != NOTIFY_PRE_RENDERFRAME) return;
        envAt22 = static_cast<RenderGlobalContext*>(param)->envMap;
        atmosAt22 = static_cast<RenderGlobalContext*>(param)->atmos;
    };
    options.envMap = &env;
    options.atmos = &fog;
    box->SetApplyAtmospherics(false);
    host::RenderResult r = host::RenderScene(options);
    ASSERT_TRUE(r.completed) << r.error;
    std::vector<std::string> expected = {"20", "update@0", "env@0", "atmos@0", "22",
                                         "93", "maps",     "94",    "23",      "21"};
    EXPECT_EQ(recorder.events, expected);
    EXPECT_EQ(envAt22, &env);
    EXPECT_EQ(atmosAt22, &fog);

    EXPECT_EQ(fog.surfaces.load(), 0) << "the box's node turns atmospherics off";
    EXPECT_NEAR(r.output->Pixel(LoopWidth / 2, LoopHeight / 2).r, 0.2f, 1e-6f);
    // The corner sees the environment, fogged halfway to white over a transparent
    // background.
    BMM_Color_fl corner = r.output->Pixel(0, 0);
    EXPECT_GT(corner.b, 0.5f);
    EXPECT_LT(corner.b, 1.0f);
    EXPECT_EQ(corner.a, 0.5f);
}

// The parallel loops of a frame (its instances, their normals and the ray tree) reuse the
// same helper threads: frames after the first start none, however many loops they run.
TEST_F(RenderLoopTest, FramesStartNoMoreThreadsThanTheirWorkers) {
    for (int i = 1; i < 40; ++i)
        AddBox((L"Box" + std::to_wstring(i)).c_str(),
               Point3(float(i % 8) * 25, float(i / 8) * 25, 0), nullptr);
    options.threadCount = 4;
    const std::int64_t before = host::ParallelForThreadsStarted();
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(host::RenderScene(options).completed) << "frame " << frame;
    EXPECT_LE(host::ParallelForThreadsStarted() - before, options.threadCount - 1);
}

TEST_F(RenderLoopTest, SampleSphereCurvesAsItsNormalsTurnFromPixelToPixel) {
    constexpr int Size = 64;
    std::vector<Point3> normals(Size * Size);
    std::vector<float> curves(Size * Size, -1.0f);
    auto* sample = new rendertest::CallbackMtl([&](ShadeContext& sc) {
        IPoint2 at = sc.ScreenCoord();
        normals[static_cast<std::size_t>(at.y * Size + at.x)] = sc.Normal();
        curves[static_cast<std::size_t>(at.y * Size + at.x)] = sc.Curve();
        EXPECT_TRUE(sc.InMtlEditor());
    });
    SingleRefMaker hold;
    hold.SetRef(sample);
    options.width = options.height = Size;
    ASSERT_TRUE(host::RenderMtlEditorSample(sample, options).completed);
    // Away from the pole in the middle, where the sample sphere's normals break.
    for (auto [x, y] : {std::pair{40, 28}, std::pair{20, 36}, std::pair{26, 22}}) {
        auto at = [&](int px, int py) { return static_cast<std::size_t>(py * Size + px); };
        Point3 ax = normals[at(x + 1, y)] - normals[at(x, y)];
        Point3 ay = normals[at(x, y + 1)] - normals[at(x, y)];
        float expected = std::sqrt(DotProd(ax, ax) + DotProd(ay, ay));
        ASSERT_GT(expected, 0.0f);
        EXPECT_NEAR(curves[at(x, y)], expected, 0.2f * expected) << x << "," << y;
    }
}

}  // namespace
