#include "line/lnt4_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "frame/module_entry.h"
#include "frame/module_seams.h"
#include "frame/tab_params.h"
#include "host/core/interface.h"
#include "host/core/render_state.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/class_directory.h"
#include "host/ref/remap_dir.h"
#include "host/render/bitmap.h"
#include "host/render/host_render_context.h"
#include "host/scene/scene.h"
#include "host/scenefile/scene_file.h"
#include "host/shade/multi_mtl.h"
#include "host/shade/std_mtl.h"
#include "line/dummy_check_abort_callback.h"
#include "line/line_render_state.h"
#include "line/lnt4_frame_render_info.h"
#include "line/lnt4_line_effect_delegate.h"
#include "line/lnt4_lineset.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/line/line_effect_test_support.h"
#include "tests/line/render_glue_test_scene.h"

namespace {

using linesettest::TabOf;

class LineEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        line = static_cast<Lnt4Line*>(GetLnt4LineDesc()->Create(FALSE));
        GetCOREInterface()->AddEffect(line);  // the effect list owns it
    }
    void TearDown() override {
        host::ResetRenderState();
        GetMainFrameRenderInfo()->Clear();
        host::ResetScene();
        host::SetCancel(false);
    }

    // Appends line sets (null entries stay empty) to "linesets".
    Lnt4Lineset* AddLineset() {
        auto* lineset = static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE));
        AppendEntry(lineset);
        return lineset;
    }
    void AppendEntry(ReferenceTarget* entry) {
        Tab<ReferenceTarget*> linesets;
        line->GetLinesets(linesets);
        linesets.Append(1, &entry);
        line->SetLinesets(linesets);
    }
    static Mtl* Named(const wchar_t* name) {
        Mtl* mtl = NewDefaultStdMat();
        mtl->SetName(name);
        return mtl;
    }
    static std::vector<Mtl*> Listed(Lnt4Lineset* lineset) {
        Tab<Mtl*> mtls = lineset->GetMaterials();
        return std::vector<Mtl*>(mtls.begin(), mtls.end());
    }
    int Call(FunctionID fid) {
        auto* fp = static_cast<FPInterface*>(line->GetInterface(LNT4_LINE_INTERFACE_ID));
        EXPECT_NE(fp, nullptr);
        FPValue result(TYPE_INT, -99);
        EXPECT_EQ(fp->Invoke(fid, result), FPS_OK);
        return result.i;
    }

    Lnt4Line* line = nullptr;
};

TEST_F(LineEffectTest, MainBlockHoldsTheStoredParametersWithTheirDefaults) {
    IParamBlock2* block = line->GetParamBlock(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(line->NumRefs(), 1);
    EXPECT_EQ(line->NumParamBlocks(), 1);
    struct Case {
        ParamID id;
        const wchar_t* name;
        float value;
    };
    const Case cases[] = {
        {line_randomSeed, L"randomSeed", 0.0f},
        {line_OffscreenDistance, L"OffscreenDistance", 150.0f},
        {line_RenderElementOnly, L"RenderElementOnly", 0.0f},
        {line_overSampling, L"overSampling", 2.0f},
        {line_antialiasing, L"antialiasing", 1.0f},
        {line_animationEnable, L"animationEnable", 0.0f},
        {line_animationInterval, L"animationInterval", 1.0f},
        {line_animationMotionOnly, L"animationMotionOnly", 0.0f},
        {line_lineSizeType, L"lineSizeType", 1.0f},
        {line_multithread, L"multithread", 1.0f},
    };
    ParamBlockDesc2* desc = block->GetDesc();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_wstring(c.id));
        const ParamDef* def = desc->GetParamDef(c.id);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(std::wstring(def->int_name), c.name);
        Interval valid = FOREVER;
        float value = -1.0f;
        if (def->type == TYPE_FLOAT) {
            block->GetValue(c.id, 0, value, valid);
        } else {
            value = static_cast<float>(block->GetInt(c.id, 0));
        }
        EXPECT_EQ(value, c.value);
    }
    const ParamDef* linesets = desc->GetParamDef(line_linesets);
    ASSERT_NE(linesets, nullptr);
    EXPECT_EQ(std::wstring(linesets->int_name), L"linesets");
    EXPECT_EQ(block->Count(line_linesets), 0);
}

TEST_F(LineEffectTest, SceneFileKeepsLoadedValuesInTheirRanges) {
    struct Case {
        int overSampling;
        float antialiasing;
        int keptOverSampling;
        float keptAntialiasing;
    };
    const Case cases[] = {{1000, 1e30f, 4, 2.0f},
                          {-7, std::numeric_limits<float>::quiet_NaN(), 1, 1.0f},
                          {3, 0.5f, 3, 0.5f}};
    // The scene file makes the plug-in's objects by their class.
    const int classOwner = 0;
    for (int i = 0; i < LibNumberClasses(); ++i)
        ClassDirectory::Instance().Add(LibClassDesc(i), &classOwner);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overSampling);
        // Values set in code are not checked, so they stand for what a file may hold.
        auto* effect = static_cast<Lnt4Line*>(GetCOREInterface()->GetEffect(0));
        effect->GetParamBlock(0)->SetValue(line_overSampling, 0, c.overSampling);
        effect->GetParamBlock(0)->SetValue(line_antialiasing, 0, c.antialiasing);
        std::vector<std::uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(host::SaveSceneBytes(bytes, error)) << error;
        ASSERT_TRUE(host::LoadSceneBytes(bytes, error)) << error;
        auto* loaded = static_cast<Lnt4Line*>(GetCOREInterface()->GetEffect(0));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetParamBlock(0)->GetInt(line_overSampling), c.keptOverSampling);
        EXPECT_EQ(loaded->GetParamBlock(0)->GetFloat(line_antialiasing), c.keptAntialiasing);
    }
    line = nullptr;  // went with the first load
    ClassDirectory::Instance().RemoveOwner(&classOwner);
}

TEST_F(LineEffectTest, LinesetEntriesKeepTheirPositions) {
    Lnt4Lineset* first = AddLineset();
    AppendEntry(nullptr);
    Lnt4Lineset* third = AddLineset();
    EXPECT_EQ(line->GetLinesetCount(), 3);
    EXPECT_EQ(line->GetLineset(0), first);
    EXPECT_EQ(line->GetLineset(1), nullptr);
    EXPECT_EQ(line->GetLineset(2), third);
    EXPECT_EQ(line->GetLineset(3), nullptr);
    EXPECT_EQ(line->GetLineset(-1), nullptr);
    Tab<ReferenceTarget*> kept;
    ReferenceTarget* entry = first;
    kept.Append(1, &entry);
    GetTabParam(kept, nullptr, line_linesets);
    EXPECT_EQ(kept.Count(), 1) << "no block leaves the table as it is";
    EXPECT_EQ(SetTabParam(kept, nullptr, line_linesets), 0);

    line->SelectLineset(2);
    EXPECT_EQ(line->GetSelectedLineset(), 2);
    line->SelectLineset(1);  // an empty entry
    EXPECT_EQ(line->GetSelectedLineset(), -1);
}

TEST_F(LineEffectTest, TheHostCannotCopyTheEffect) {
    RemapDir remap;
    EXPECT_EQ(line->Clone(remap), nullptr);
}

TEST_F(LineEffectTest, RenderQuestionsNeedALinesetWithTargets) {
    INode* node = gluetest::MakeNode(L"Box");
    EXPECT_FALSE(line->NeedsFrameRenderInfo(0));
    Lnt4Lineset* lineset = AddLineset();
    EXPECT_FALSE(line->NeedsFrameRenderInfo(0));  // lists nothing yet
    lineset->AddObjects(TabOf<INode>({node}));
    EXPECT_TRUE(line->NeedsFrameRenderInfo(0));
    EXPECT_FALSE(line->NeedsObjectMotion(0));

    IParamBlock2* block = line->GetParamBlock(0);
    block->SetValue(line_animationEnable, 0, 1);
    EXPECT_FALSE(line->NeedsObjectMotion(0));
    block->SetValue(line_animationMotionOnly, 0, 1);
    EXPECT_TRUE(line->NeedsObjectMotion(0));

    line->SetActive(false);
    EXPECT_FALSE(line->NeedsFrameRenderInfo(0));
    EXPECT_FALSE(line->NeedsObjectMotion(0));
}

TEST_F(LineEffectTest, RemoveUnusedMtlsKeepsWhatSceneNodesUse) {
    EXPECT_EQ(Call(lnt4line_removeUnusedMtls), 0);  // no line sets

    MultiMtl* multi = gluetest::MakeMulti(2);
    Mtl* sub = multi->GetSubMtl(1);
    gluetest::MakeNode(L"Box", multi);
    Mtl* unused = Named(L"Unused");
    Lnt4Lineset* lineset = AddLineset();
    lineset->AddMaterials(TabOf<Mtl>({sub, unused, unused}));
    AppendEntry(nullptr);

    EXPECT_EQ(Call(lnt4line_removeUnusedMtls), 1);
    EXPECT_EQ(Listed(lineset), std::vector<Mtl*>{sub});
    EXPECT_EQ(Call(lnt4line_removeUnusedMtls), 0);
}

TEST_F(LineEffectTest, SolveDuplicatedMtlsByNameMovesSceneNamesakesIn) {
    Mtl* sceneMtl = Named(L"Paint");
    gluetest::MakeNode(L"Box", sceneMtl);
    Mtl* usedTwin = Named(L"Steel");
    gluetest::MakeNode(L"Pipe", usedTwin);
    Mtl* otherSteel = Named(L"Steel");
    gluetest::MakeNode(L"Rail", otherSteel);
    Mtl* stale = Named(L"Paint");   // a namesake no node uses
    Mtl* casing = Named(L"PAINT");  // differs only in letter case

    Lnt4Lineset* first = AddLineset();
    first->AddMaterials(TabOf<Mtl>({stale, usedTwin, casing}));
    Lnt4Lineset* second = AddLineset();
    second->AddMaterials(TabOf<Mtl>({sceneMtl, otherSteel}));

    EXPECT_EQ(Call(lnt4line_solveDuplicatedMtlsByName), 1);
    // The stale material and its namesake leave every line set; the namesake comes back
    // at the end of the first. A used material stays even when another has its name.
    EXPECT_EQ(Listed(first), (std::vector<Mtl*>{usedTwin, casing, sceneMtl}));
    EXPECT_EQ(Listed(second), std::vector<Mtl*>{otherSteel});
}

TEST_F(LineEffectTest, UnknownInterfaceFunctionsAnswerNoSuchFunction) {
    auto* fp = static_cast<FPInterface*>(line->GetInterface(LNT4_LINE_INTERFACE_ID));
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(fp->GetDesc()->internal_name, L"Lnt4Line");
    for (FunctionID id : {FunctionID(2), FunctionID(-1)}) {
        FPValue result;
        EXPECT_EQ(fp->Invoke(id, result), FPS_NO_SUCH_FUNCTION);
    }
    EXPECT_EQ(line->GetInterface(Interface_ID(1, 2)), nullptr);
    EXPECT_EQ(line->GetInterface(FPMIXININTERFACE_ID), fp);
    EXPECT_EQ(fp->GetInterface(FPINTERFACE_ID), fp);
}

// Records what the delegate hands on.
class RecordingCallback : public DummyCheckAbortCallback {
public:
    RecordingCallback() : DummyCheckAbortCallback(nullptr) {}
    BOOL Check() override { return abort ? TRUE : FALSE; }
    BOOL Progress(int done, int total) override {
        calls.push_back(L"progress " + std::to_wstring(done) + L"/" + std::to_wstring(total));
        return FALSE;
    }
    void SetTitle(const MCHAR* title) override { calls.push_back(L"title " + std::wstring(title)); }
    BOOL SetThreadProgress(int index, int done, int total) override {
        calls.push_back(L"thread " + std::to_wstring(index) + L" " + std::to_wstring(done) + L"/" +
                        std::to_wstring(total));
        return FALSE;
    }
    void SetThreadText(int index, const MCHAR* text) override {
        calls.push_back(L"thread " + std::to_wstring(index) + L" " + text);
    }
    bool abort = false;
    std::vector<std::wstring> calls;
};

TEST(LineEffectDelegateTest, HandsTextsAndProgressInThousandthsToTheWindow) {
    RecordingCallback window;
    Lnt4LineEffectDelegate delegate(&window);
    EXPECT_FALSE(delegate.IsQuiet());
    delegate.SetText("Détection");
    delegate.SetThreadText(1, "Object 3");
    delegate.SetProgress(0.4996f);  // of detection, the first half of the whole
    delegate.SetThreadProgress(2, 1.0f);
    EXPECT_EQ(window.calls,
              (std::vector<std::wstring>{L"title Détection", L"thread 1 Object 3",
                                         L"progress 250/1000", L"thread 2 1000/1000"}));
    EXPECT_FALSE(delegate.IsAborted());
    window.abort = true;
    EXPECT_TRUE(delegate.IsAborted());

    Lnt4LineEffectDelegate detached(nullptr);  // every operation does nothing
    detached.SetText("x");
    detached.SetProgress(1.0f);
    EXPECT_FALSE(detached.IsAborted());
}

TEST_F(LineEffectTest, OnlyTheFramesLastLineEffectClosesTheProgressWindow) {
    auto* second = static_cast<Lnt4Line*>(GetLnt4LineDesc()->Create(FALSE));
    GetCOREInterface()->AddEffect(second);
    host::HostRenderContext context;
    gluetest::SetDefaultCamera(context);
    Bitmap bitmap(64, 48);

    // Without a render context there is no shared window at all.
    line->Apply(0, &bitmap, nullptr, nullptr);
    EXPECT_EQ(GetLineRenderState().abortCallback, nullptr);

    line->Apply(0, &bitmap, &context, nullptr);
    EXPECT_NE(GetLineRenderState().abortCallback, nullptr);
    second->Apply(0, &bitmap, &context, nullptr);
    EXPECT_EQ(GetLineRenderState().abortCallback, nullptr);
}

// The host applies line effects one after another, so they share the frame's buffers: a
// thousand effects must not keep a thousand frame-sized buffers (nor pools of workers).
TEST_F(LineEffectTest, LineEffectsShareTheirDrawBuffers) {
    auto* second = static_cast<Lnt4Line*>(GetLnt4LineDesc()->Create(FALSE));
    GetCOREInterface()->AddEffect(second);
    ASSERT_NE(line->GetDrawBuffers(), nullptr);
    EXPECT_EQ(second->GetDrawBuffers(), line->GetDrawBuffers());
}

}  // namespace
