#include "line/render_notifications.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/line_effect.h"
#include "frame/max_engine_convert.h"
#include "frame/mtl_tree.h"
#include "frame/object_motion_detector.h"
#include "host/core/interface.h"
#include "host/core/render_state.h"
#include "host/render/bitmap.h"
#include "host/render/check_abort_callback.h"
#include "host/render/host_render_element_mgr.h"
#include "host/render/pb_bitmap.h"
#include "host/render/render_element.h"
#include "host/render/render_loop.h"
#include "host/render/view_params.h"
#include "host/scene/demo_scene.h"
#include "host/scene/object.h"
#include "line/line_render_state.h"
#include "line/lnt4_fileout.h"
#include "line/lnt4_frame_render_info.h"
#include "line/lnt4_line.h"
#include "line/lnt4_line_rend_elem.h"
#include "line/lnt4_line_xref.h"
#include "line/modeless_check_abort_callback.h"
#include "material/lnt4_mtl.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/host/render/render_test_scene.h"
#include "tests/line/render_glue_test_scene.h"

namespace {

using gluetest::AddInstance;
using gluetest::MakeNode;
using gluetest::MakeTriangle;

struct Answers {
    bool info = false;
    bool motion = false;
};

// A line effect whose answers the test sets; it counts the questions and what it is
// asked to draw.
class TestLine : public Lnt4Line {
public:
    explicit TestLine(Answers answers = {}) : answers(answers) {}
    bool NeedsFrameRenderInfo(TimeValue /*t*/) override {
        ++infoQuestions;
        return answers.info;
    }
    bool NeedsObjectMotion(TimeValue /*t*/) override {
        ++motionQuestions;
        return answers.motion;
    }
    void DrawForReferenceMap(Lnt4RefMap* /*map*/, TimeValue /*t*/, Bitmap* /*bitmap*/,
                             RenderGlobalContext* /*context*/, CheckAbortCallback* abort,
                             BOOL /*mirror*/, Point4* /*planes*/, int /*count*/) override {
        refMapDraws.push_back(abort->Check() != FALSE);
        engineObjectWhileDrawing.push_back(HasLineEffect());
    }
    void GiveEngineObject() { GetLineEffect(); }

    Answers answers;
    int infoQuestions = 0;
    int motionQuestions = 0;
    std::vector<bool> refMapDraws;  // what the abort callback answered
    std::vector<bool> engineObjectWhileDrawing;
};

class TestToon : public Lnt4Mtl {
public:
    explicit TestToon(Answers answers = {}) : Lnt4Mtl(0), answers(answers) {}
    bool NeedsFrameRenderInfo(TimeValue /*t*/) override {
        ++infoQuestions;
        return answers.info;
    }
    bool NeedsObjectMotion(TimeValue /*t*/) override {
        ++motionQuestions;
        return answers.motion;
    }
    void PrepareSpecificTranspTable(RenderGlobalContext* context) override {
        preparedWith.push_back(context);
    }

    Answers answers;
    int infoQuestions = 0;
    int motionQuestions = 0;
    std::vector<RenderGlobalContext*> preparedWith;
};

class TestXref : public Lnt4LineXref {
public:
    Tab<Lnt4Line*> GetLineEffects() override { return lines; }
    Tab<Lnt4Line*> lines;
};

template <typename T>
struct HostDelete {
    void operator()(T* object) const { object->DeleteThis(); }
};

class RenderGlueTest : public ::testing::Test {
protected:
    void SetUp() override {
        gluetest::SetDefaultCamera(context);
        core = GetCOREInterface();
    }
    void TearDown() override {
        BroadcastNotification(NOTIFY_POST_RENDER);
        host::ResetRenderState();
        GetMainFrameRenderInfo()->Clear();
        host::ResetScene();
        host::SetCancel(false);
    }

    template <typename T, typename... Args>
    T* AddEffect(bool active, Args&&... args) {
        T* effect = new T(std::forward<Args>(args)...);  // the effect list owns it
        effect->SetActive(active);
        core->AddEffect(effect);
        return effect;
    }

    void PreRenderFrame(RenderGlobalContext* gc) {
        BroadcastNotification(NOTIFY_PRE_RENDERFRAME, gc);
    }

    host::HostRenderContext context;
    Interface* core = nullptr;
};

TEST_F(RenderGlueTest, PreRenderFrameBuildsWhatTheAnswersAskFor) {
    struct Case {
        const char* name;
        Answers line;
        Answers toon;
        bool built;
        bool motion;
    };
    const Case cases[] = {
        {"nobody needs anything", {}, {}, false, false},
        {"the line effect needs the info", {true, false}, {}, true, false},
        {"only motion still builds the info", {false, true}, {}, true, true},
        {"the toon material needs both", {}, {true, true}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestLine* line = AddEffect<TestLine>(true, c.line);
        auto* toon = new TestToon(c.toon);  // the node owns it
        INode* node = MakeNode(L"Toon", toon);
        AddInstance(context, node, MakeTriangle(), toon);
        BroadcastNotification(NOTIFY_PRE_RENDER);
        PreRenderFrame(&context);

        EXPECT_EQ(GetMainFrameRenderInfo()->objectCount, c.built ? 1 : 0);
        EXPECT_EQ(GetObjectMotionDetectors().size(), c.motion ? 1u : 0u);
        // Everyone hears both questions, whatever the others said.
        EXPECT_EQ(line->infoQuestions, 1);
        EXPECT_EQ(line->motionQuestions, 1);
        EXPECT_EQ(toon->infoQuestions, 1);
        EXPECT_EQ(toon->motionQuestions, 1);

        BroadcastNotification(NOTIFY_POST_RENDER);
        EXPECT_TRUE(GetObjectMotionDetectors().empty());
        host::ResetRenderState();
        context.ClearInstances();
        host::ResetScene();
    }
}

TEST_F(RenderGlueTest, MaterialsAreGatheredAtTheFirstFrameWithInstances) {
    AddEffect<TestLine>(true, Answers{true, false});
    BroadcastNotification(NOTIFY_PRE_RENDER);
    EXPECT_TRUE(IsRendering());
    PreRenderFrame(&context);  // no instances yet
    EXPECT_FALSE(GetLineRenderState().materialsGathered);
    EXPECT_EQ(GetMainFrameRenderInfo()->objectCount, 0);

    MultiMtl* multi = gluetest::MakeMulti(2);
    AddInstance(context, MakeNode(L"A", multi), MakeTriangle(), multi);
    PreRenderFrame(&context);
    EXPECT_TRUE(GetLineRenderState().materialsGathered);
    ASSERT_EQ(GetLineRenderState().materials.Count(), 3);
    EXPECT_EQ(GetLineRenderState().materials[0], multi);

    // Later frames keep the list of the first.
    INode* late = MakeNode(L"Late");
    AddInstance(context, late, MakeTriangle(), late->GetMtl());
    PreRenderFrame(&context);
    EXPECT_EQ(GetLineRenderState().materials.Count(), 3);
    EXPECT_EQ(GetMainFrameRenderInfo()->objectCount, 2);

    BroadcastNotification(NOTIFY_POST_RENDER);
    EXPECT_FALSE(IsRendering());
    EXPECT_EQ(GetLineRenderState().materials.Count(), 0);
}

TEST_F(RenderGlueTest, MaterialEditorRendersAreLeftAlone) {
    AddEffect<TestLine>(true, Answers{true, true});
    auto* toon = new TestToon(Answers{true, true});
    AddInstance(context, MakeNode(L"Toon", toon), MakeTriangle(), toon);
    BroadcastNotification(NOTIFY_PRE_RENDER);
    PreRenderFrame(&context);
    ASSERT_EQ(GetMainFrameRenderInfo()->objectCount, 1);

    context.inMtlEdit = TRUE;
    PreRenderFrame(&context);
    EXPECT_EQ(GetMainFrameRenderInfo()->objectCount, 1);  // not even reset
    BroadcastNotification(NOTIFY_RENDER_PHASE_CLOSE, &context);
    EXPECT_TRUE(toon->preparedWith.empty());

    context.inMtlEdit = FALSE;
    BroadcastNotification(NOTIFY_RENDER_PHASE_OPEN);
    EXPECT_TRUE(GetLineRenderState().renderPhase);
    EXPECT_FALSE(IsOutsideMainFrameRender());
    BroadcastNotification(NOTIFY_RENDER_PHASE_CLOSE, &context);
    EXPECT_FALSE(GetLineRenderState().renderPhase);
    EXPECT_EQ(toon->preparedWith, std::vector<RenderGlobalContext*>{&context});
}

TEST_F(RenderGlueTest, ResetsReleaseTheLineEffectsEngineObjects) {
    struct Case {
        const char* name;
        int code;
        std::int32_t value;
        bool released;
    };
    const Case cases[] = {{"render state reset 1", NOTIFY_RENDER_STATE_RESET, 1, true},
                          {"render state reset 2", NOTIFY_RENDER_STATE_RESET, 2, false},
                          {"scene reset", NOTIFY_SYSTEM_PRE_RESET, 0, true},
                          {"new scene", NOTIFY_SYSTEM_PRE_NEW, 0, true},
                          {"pre render", NOTIFY_PRE_RENDER, 0, true}};
    TestLine* listed = AddEffect<TestLine>(false);  // inactive effects release too
    std::unique_ptr<TestLine, HostDelete<TestLine>> referenced(new TestLine);
    TestXref* xref = AddEffect<TestXref>(false);
    Lnt4Line* referencedLine = referenced.get();
    xref->lines.Append(1, &referencedLine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listed->GiveEngineObject();
        referenced->GiveEngineObject();
        std::int32_t value = c.value;
        BroadcastNotification(c.code, &value);
        EXPECT_EQ(!listed->HasLineEffect(), c.released);
        EXPECT_EQ(!referenced->HasLineEffect(), c.released);
    }
    host::ResetRenderState();
}

TEST_F(RenderGlueTest, ActiveListsFollowTheEffectOrder) {
    TestLine* a = AddEffect<TestLine>(true);
    Lnt4FileOut* output = AddEffect<Lnt4FileOut>(true);
    TestLine* inactive = AddEffect<TestLine>(false);
    std::unique_ptr<TestLine, HostDelete<TestLine>> referenced(new TestLine);
    TestXref* xref = AddEffect<TestXref>(true);
    for (Lnt4Line* line :
         {static_cast<Lnt4Line*>(inactive), static_cast<Lnt4Line*>(referenced.get())})
        xref->lines.Append(1, &line);
    Lnt4Line* first = a;
    AddEffect<TestXref>(false)->lines.Append(1, &first);  // an inactive reference adds nothing
    AddEffect<Lnt4FileOut>(false);
    TestLine* d = AddEffect<TestLine>(true);

    const Tab<Lnt4Line*> lines = GetActiveLineEffects(0);
    ASSERT_EQ(lines.Count(), 4);
    EXPECT_EQ(lines[0], a);
    EXPECT_EQ(lines[1], inactive);  // through the active reference, active or not
    EXPECT_EQ(lines[2], referenced.get());
    EXPECT_EQ(lines[3], d);
    const Tab<Lnt4FileOut*> outputs = GetActiveFileOutputs(0);
    ASSERT_EQ(outputs.Count(), 1);
    EXPECT_EQ(outputs[0], output);
    host::ResetRenderState();
}

TEST_F(RenderGlueTest, FillClampsEachChannelBeforeTheSixteenBitConversion) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        WORD expected;
    };
    const Case cases[] = {{-0.5f, 0},    {0.0f, 0},     {0.5f, 32767},
                          {1.0f, 65535}, {1.5f, 65535}, {nan, 0}};
    Bitmap bitmap(3, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        FillBitmapWithColor(&bitmap, {c.value, 0.25f, 1.0f, c.value});
        BMM_Color_64 pixels[3];
        for (int y = 0; y < 2; ++y) {
            ASSERT_EQ(bitmap.GetPixels(0, y, 3, pixels), 1);
            for (const BMM_Color_64& p : pixels)
                EXPECT_EQ(p, (BMM_Color_64{c.expected, 16383, 65535, c.expected}));
        }
    }
    Bitmap empty;
    FillBitmapWithColor(&empty, {1, 1, 1, 1});  // nothing to fill, nothing breaks
    FillBitmapWithColor(nullptr, {1, 1, 1, 1});
}

TEST_F(RenderGlueTest, PostRenderFrameClearsLineElementsToTheirBackground) {
    IRenderElementMgr* manager = host::RenderElementManager();
    context.renderElementMgr = manager;
    Bitmap coloured(2, 2), transparent(2, 2), disabled(2, 2);
    PBBitmap colouredOut(&coloured), transparentOut(&transparent), disabledOut(&disabled);
    const BMM_Color_fl marker{0.5f, 0.5f, 0.5f, 1.0f};
    for (Bitmap* b : {&coloured, &transparent, &disabled})
        b->Fill(marker);
    struct Setup {
        PBBitmap* output;
        bool enabled;
        bool background;
    };
    const Setup setups[] = {{&colouredOut, true, true},
                            {&transparentOut, true, false},
                            {&disabledOut, false, true},
                            {nullptr, true, true}};
    for (const Setup& s : setups) {
        auto* element = new Lnt4LineRendElem;  // the manager owns it
        element->SetPBBitmap(s.output);
        element->SetEnabled(s.enabled);
        IParamBlock2* block = element->GetParamBlock(0);
        block->SetValue(lineelem_lineBackgroundColorEnable, 0, s.background ? 1 : 0);
        // Out of 0..1: the fill clamps each channel before it becomes 16 bits.
        Color lineBackgroundColor(0.2f, 1.5f, -1.0f);
        block->SetValue(lineelem_lineBackgroundColor, 0, lineBackgroundColor);
        manager->AddRenderElement(element);
    }
    EXPECT_EQ(GetLineRenderElements(&context).Count(), 2);
    EXPECT_EQ(GetLineRenderElements(nullptr).Count(), 0);

    BroadcastNotification(NOTIFY_POST_RENDERFRAME, &context);
    BMM_Color_64 pixel;
    coloured.GetPixels(1, 1, 1, &pixel);
    EXPECT_EQ(pixel, (BMM_Color_64{13107, 65535, 0, 0}));
    EXPECT_EQ(transparent.Pixel(0, 1), BMM_Color_fl{});
    EXPECT_EQ(disabled.Pixel(0, 0), marker);
    manager->RemoveAllRenderElements();
}

TEST_F(RenderGlueTest, ReflectionMapLinesFollowTheCancelStateAndReleaseTheEngine) {
    TestLine* line = AddEffect<TestLine>(true);
    line->GiveEngineObject();
    host::SetCancel(true);
    DrawLnt4LineForRefMap(nullptr, nullptr, &context, 0, FALSE, nullptr, 0);
    host::SetCancel(false);
    DrawLnt4LineForRefMap(nullptr, nullptr, &context, 0, FALSE, nullptr, 0);
    EXPECT_EQ(line->refMapDraws, (std::vector<bool>{true, false}));
    EXPECT_EQ(line->engineObjectWhileDrawing, (std::vector<bool>{true, false}));
    EXPECT_FALSE(line->HasLineEffect());
}

TEST_F(RenderGlueTest, LineEffectsOfARenderShareOneProgressWindowUntilPostRender) {
    host::ScriptedAbortCallback first, second;
    std::shared_ptr<ModelessCheckAbortCallback> a = GetCheckAbortCallback(2, &first);
    std::shared_ptr<ModelessCheckAbortCallback> b = GetCheckAbortCallback(4, &second);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b) << "one window per render";
    EXPECT_EQ(b->ThreadRowCount(), 4) << "laid out again for the second pass";
    first.AbortAtCheck(1);
    second.AbortAtCheck(1);
    EXPECT_TRUE(b->Check()) << "the window asks the latest host callback";
    EXPECT_EQ(first.CheckCount(), 0);
    EXPECT_EQ(second.CheckCount(), 1);
    std::weak_ptr<ModelessCheckAbortCallback> watch = a;
    a.reset();
    b.reset();
    EXPECT_FALSE(watch.expired()) << "the render state still holds it";
    BroadcastNotification(NOTIFY_POST_RENDER);
    EXPECT_TRUE(watch.expired()) << "post render closes it";
}

TEST_F(RenderGlueTest, ReflectionMapScopePreparesTheRendersToonMaterials) {
    auto* toon = new TestToon;
    INode* node = MakeNode(L"Toon", toon);
    INode* mirror = MakeNode(L"Mirror");
    AddInstance(context, node, MakeTriangle(), toon);
    AddInstance(context, mirror, MakeTriangle(), mirror->GetMtl());
    BroadcastNotification(NOTIFY_PRE_RENDER);
    AddEffect<TestLine>(true, Answers{true, false});
    PreRenderFrame(&context);
    // The toon material with its three sub-materials, and the mirror's material.
    ASSERT_EQ(GetLineRenderState().materials.Count(), 5);

    ViewParams view;
    view.affineTM = context.worldToCam;
    SubRendParams subRender;
    subRender.devWidth = 16;
    subRender.devHeight = 16;
    {
        RefMapFrameRenderInfoScope scope(mirror, &context, view, subRender);
        ASSERT_NE(scope.Info(), nullptr);
        ASSERT_EQ(toon->preparedWith.size(), 1u);
    }
    EXPECT_EQ(GetCurrentFrameRenderInfo(), GetMainFrameRenderInfo());
}

}  // namespace

namespace {

// Geometry that gives the renderer no mesh.
class NoMeshObject : public GeomObject {
public:
    Mesh* GetRenderMesh(TimeValue /*t*/, INode* /*node*/, BOOL& needDelete) override {
        needDelete = FALSE;
        return nullptr;
    }
};

std::vector<int> notificationLog;
constexpr int ApplyEntry = -1;

void LogNotification(void* /*param*/, NotifyInfo* info) {
    notificationLog.push_back(info->intcode);
}

// What the frame render info held when the render effects ran.
struct FrameSeen {
    int instanceCount = 0;
    std::vector<INode*> instanceNodes;
    std::vector<bool> instanceHasMesh;
    Lnt4Lib::SceneView view;
    Lnt4Lib::SceneView expectedView;
    int objectCount = 0;
    std::vector<bool> hidden;
    std::vector<INode*> nodes;
    Lnt4FrameRenderInfo::NodeIndexMap nodeIndexMap;
    std::vector<int> idCounts;
    std::vector<std::pair<int, int>> multiUses;  // uses of the two-material object's material
    std::vector<int> motion;
};

// The camera record as the frame render info builds it from a render context.
Lnt4Lib::SceneView ExpectedView(RenderGlobalContext& gc) {
    Lnt4Lib::SceneView view;
    view.width = gc.devWidth;
    view.height = gc.devHeight;
    view.projection = gc.projType != 0 ? 1 : 0;
    view.center = {gc.xc, gc.yc};
    view.scale = {gc.xscale, gc.yscale};
    view.cameraToWorld = ToAffineMatrix(gc.camToWorld);
    view.worldToCamera = ToAffineMatrix(gc.worldToCam);
    const ViewParams& vp = *gc.GetViewParams();
    view.nearZ = std::min(-0.1f, -vp.hither);
    view.farZ = std::max(-1.0e30f, -vp.yon);
    return view;
}

TEST_F(RenderGlueTest, DemoSceneRendersThroughTheHostsRenderLoop) {
    const host::DemoScene demo = host::BuildDemoScene();
    auto* meshless = host::CreateNode(L"NoMesh");
    meshless->SetObjectRef(new NoMeshObject);  // the node owns it
    const TimeValue second = GetTicksPerFrame();
    const Matrix3 start = demo.box->GetNodeTM(0);
    demo.box->AddNodeTMKey(0, start);
    demo.box->AddNodeTMKey(second, start * TransMatrix(Point3(5, 0, 0)));

    AddEffect<TestLine>(true, Answers{true, true});
    std::vector<FrameSeen> frames;
    core->AddEffect(new rendertest::TestEffect(
        [&](TimeValue, Bitmap*, RenderGlobalContext* gc, CheckAbortCallback*) {
            notificationLog.push_back(ApplyEntry);
            FrameSeen seen;
            seen.instanceCount = gc->NumRenderInstances();
            for (int i = 0; i < seen.instanceCount; ++i) {
                seen.instanceNodes.push_back(gc->GetRenderInstance(i)->GetINode());
                seen.instanceHasMesh.push_back(gc->GetRenderInstance(i)->mesh != nullptr);
            }
            const Lnt4FrameRenderInfo& info = *GetCurrentFrameRenderInfo();
            seen.view = info.view;
            seen.expectedView = ExpectedView(*gc);
            seen.objectCount = info.objectCount;
            const Tab<INode*> nodes = info.GetNodes();
            for (int i = 0; i < info.objectCount; ++i) {
                seen.hidden.push_back(info.objects[static_cast<std::size_t>(i)]->hidden);
                seen.nodes.push_back(nodes[i]);
                seen.idCounts.push_back(info.GetMtlIdCount(i));
                seen.motion.push_back(GetObjectMotionCount(GetObjectMotionDetectors(), i));
            }
            seen.nodeIndexMap = info.GetNodeIndexMap();
            const auto [first, last] = info.GetMtlUseMap().equal_range(demo.twoMaterials->GetMtl());
            for (auto it = first; it != last; ++it)
                seen.multiUses.emplace_back(it->second.objectIndex, it->second.mtlId);
            std::sort(seen.multiUses.begin(), seen.multiUses.end());
            frames.push_back(std::move(seen));
        }));

    notificationLog.clear();
    const int codes[] = {NOTIFY_PRE_RENDER,        NOTIFY_POST_RENDER,
                         NOTIFY_PRE_RENDERFRAME,   NOTIFY_POST_RENDERFRAME,
                         NOTIFY_RENDER_PHASE_OPEN, NOTIFY_RENDER_PHASE_CLOSE};
    for (int code : codes)
        RegisterNotification(LogNotification, nullptr, code);
    host::RenderOptions options;
    options.width = 64;
    options.height = 48;
    options.start = 0;
    options.end = second;
    options.threadCount = 2;
    const host::RenderResult result = host::RenderScene(options);
    for (int code : codes)
        UnRegisterNotification(LogNotification, nullptr, code);

    ASSERT_TRUE(result.completed) << result.error;
    const std::vector<int> frameOrder = {22, 93, 94, 23, ApplyEntry};
    std::vector<int> expectedLog = {20};
    for (int f = 0; f < 2; ++f)
        expectedLog.insert(expectedLog.end(), frameOrder.begin(), frameOrder.end());
    expectedLog.push_back(21);
    EXPECT_EQ(notificationLog, expectedLog);

    ASSERT_EQ(frames.size(), 2u);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        SCOPED_TRACE(f);
        const FrameSeen& seen = frames[f];
        EXPECT_EQ(seen.view, seen.expectedView);
        ASSERT_EQ(seen.instanceCount, 4);
        ASSERT_EQ(seen.objectCount, seen.instanceCount);
        Lnt4FrameRenderInfo::NodeIndexMap expectedMap;
        for (int i = 0; i < seen.instanceCount; ++i) {
            SCOPED_TRACE(i);
            const bool built = seen.instanceHasMesh[static_cast<std::size_t>(i)];
            INode* node = seen.instanceNodes[static_cast<std::size_t>(i)];
            EXPECT_EQ(seen.nodes[static_cast<std::size_t>(i)], built ? node : nullptr);
            EXPECT_EQ(seen.hidden[static_cast<std::size_t>(i)], !built);
            EXPECT_EQ(seen.idCounts[static_cast<std::size_t>(i)],
                      built ? (node == demo.twoMaterials ? 2 : 1) : 0);
            if (built) expectedMap.emplace(node, i);
        }
        EXPECT_EQ(seen.nodeIndexMap, expectedMap);
        EXPECT_EQ(seen.instanceNodes[3], meshless);
        EXPECT_FALSE(seen.instanceHasMesh[3]);
        const int multiIndex = expectedMap.at(demo.twoMaterials);
        EXPECT_EQ(seen.multiUses,
                  (std::vector<std::pair<int, int>>{{multiIndex, 0}, {multiIndex, 1}}));
    }
    // Every object counts once at the first frame; only the box moves to the second.
    const int boxIndex = frames[0].nodeIndexMap.at(demo.box);
    std::vector<int> secondFrame = {1, 1, 1, 0};
    secondFrame[static_cast<std::size_t>(boxIndex)] = 2;
    EXPECT_EQ(frames[0].motion, (std::vector<int>{1, 1, 1, 0}));
    EXPECT_EQ(frames[1].motion, secondFrame);
    EXPECT_TRUE(GetObjectMotionDetectors().empty());  // the render is over
}

}  // namespace
