#include "line/gather_line_sets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/half.h"
#include "frame/module_seams.h"
#include "frame/object_motion_detector.h"
#include "frame/tab_params.h"
#include "host/core/interface.h"
#include "host/pb2/iparam_block2.h"
#include "host/shade/double_sided_mtl.h"
#include "line/line_render_state.h"
#include "line/lnt4_brush.h"
#include "line/lnt4_brush_detail.h"
#include "line/lnt4_frame_render_info.h"
#include "line/lnt4_line.h"
#include "line/lnt4_lineset.h"
#include "line/lnt4_lineset_blocks.h"
#include "line/lnt4_mtl_line.h"
#include "tests/line/line_effect_test_support.h"
#include "tests/line/render_glue_test_scene.h"

namespace {

using linesettest::Owned;
using linesettest::TabOf;
using Lnt4Lib::LineFunctionColors;
using Slots = std::vector<std::int32_t>;

class GatherLineSetsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { linesettest::EnsurePluginLoaded(); }
    void SetUp() override {
        gluetest::SetDefaultCamera(context);
        effect.reset(static_cast<Lnt4Line*>(GetLnt4LineDesc()->Create(FALSE)));
        ASSERT_TRUE(effect);
    }
    void TearDown() override {
        effect.reset();
        ClearObjectMotionDetectors(GetObjectMotionDetectors());
        GetMainFrameRenderInfo()->Clear();
        host::ResetScene();
        host::SetFrameRate(30);
    }

    // A new line set whose "ID" tells it apart in the draw records.
    static Lnt4Lineset* NewLineset(int id = 1) {
        auto* lineset = static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE));
        lineset->GetParamBlock(lineset_main_block)->SetValue(lineset_ID, 0, id);
        return lineset;
    }
    // Puts n new line sets into the effect and answers them.
    std::vector<Lnt4Lineset*> SetLinesets(int n) {
        std::vector<Lnt4Lineset*> linesets;
        Tab<ReferenceTarget*> table;
        table.SetCount(n);
        for (int i = 0; i < n; ++i) {
            linesets.push_back(NewLineset(i % 8 + 1));
            table[i] = linesets.back();
        }
        effect->SetLinesets(table);
        return linesets;
    }
    INode* AddObject(const wchar_t* name, Mtl* mtl = nullptr, INode* parent = nullptr) {
        return gluetest::AddTriangleNode(context, name, mtl, parent);
    }
    void BuildFrame() {
        ASSERT_TRUE(GetMainFrameRenderInfo()->Initialize(context, 0, nullptr, Matrix3()));
    }
    void SetParam(ParamID id, int value) { effect->GetParamBlock(0)->SetValue(id, 0, value); }
    void SetParam(ParamID id, float value) { effect->GetParamBlock(0)->SetValue(id, 0, value); }

    struct Records {
        Lnt4Lib::LineDetectionSettings detection;
        Lnt4Lib::LineConnectionSettings connection;
        Lnt4Lib::LineDrawSettings draw;
    };
    Records Gather(TimeValue t = 0) {
        Records records;
        GatherLineSets(*effect, t, records.detection, records.connection, records.draw);
        return records;
    }
    Slots LineSetIndices(const Records& records) {
        Slots indices;
        for (const auto& object : records.detection.objectSettings)
            indices.push_back(object.lineSetIndex);
        return indices;
    }

    host::HostRenderContext context;
    Owned<Lnt4Line> effect;
};

TEST_F(GatherLineSetsTest, EveryEntryKeepsItsPosition) {
    INode* a = AddObject(L"A");
    INode* b = AddObject(L"B");
    AddObject(L"Unlisted");
    BuildFrame();
    Lnt4Lineset* second = NewLineset(3);
    Lnt4Lineset* last = NewLineset(5);
    second->AddObjects(TabOf<INode>({a}));
    last->AddObjects(TabOf<INode>({a, b}));
    // An empty entry and a map that is no line set sit between the line sets.
    ReferenceTarget* entries[] = {
        nullptr, second, static_cast<ReferenceTarget*>(GetLnt4BrushDesc()->Create(FALSE)), last};
    Tab<ReferenceTarget*> table;
    table.SetCount(4);
    for (int i = 0; i < 4; ++i)
        table[i] = entries[i];
    effect->SetLinesets(table);

    const Records records = Gather();
    ASSERT_EQ(records.detection.lineSetEdgeFlags.size(), 4u);
    ASSERT_EQ(records.connection.lineSets.size(), 4u);
    ASSERT_EQ(records.draw.lineSets.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto* lineset = dynamic_cast<Lnt4Lineset*>(entries[i]);
        Lnt4Lib::LineSetEdgeFlags flags;
        Lnt4Lib::LineSetConnectSettings connect;
        Lnt4Lib::LineSetSettings draw;
        if (lineset) {
            FillLineSetEdgeFlags(*lineset, flags, 0);
            FillLineSetConnectSettings(*lineset, connect, 0);
            FillLineSetSettings(*lineset, draw, 0);
        }
        EXPECT_EQ(records.detection.lineSetEdgeFlags[static_cast<std::size_t>(i)], flags);
        EXPECT_EQ(records.connection.lineSets[static_cast<std::size_t>(i)], connect);
        EXPECT_EQ(records.draw.lineSets[static_cast<std::size_t>(i)].id, draw.id);
        EXPECT_EQ(records.draw.lineSets[static_cast<std::size_t>(i)].randomSeedOffset, 0);
    }
    EXPECT_EQ(records.draw.lineSets[1].id, 3);
    EXPECT_EQ(records.draw.lineSets[3].id, 5);
    // Listed by line sets 3 and 1, A belongs to 1.
    EXPECT_EQ(LineSetIndices(records), (Slots{1, 3, -1}));
    for (const auto& object : records.detection.objectSettings) {
        EXPECT_TRUE(object.materialLineSets.empty());
        EXPECT_EQ(object.groupId, -1);
    }
}

TEST_F(GatherLineSetsTest, BrushRecordsComeFromEachLinesetsBrushes) {
    AddObject(L"A");
    BuildFrame();
    std::vector<Lnt4Lineset*> linesets = SetLinesets(2);
    Lnt4Brush* brush = linesets[1]->GetMainBrush(Lnt4Lib::Half::Visible);
    brush->GetParamBlock(0)->SetValue(brush_size, 0, 2.5f);
    brush->GetParamBlock(0)->SetValue(brush_blend, 0, 3);
    brush->GetDetail()
        ->GetParamBlock(Lnt4BrushDetail::StrokeBlockRef)
        ->SetValue(brushdetail_linkLength, 0, 7.0f);
    const Records records = Gather();
    ASSERT_EQ(records.draw.lineSets.size(), 2u);
    EXPECT_FLOAT_EQ(records.draw.lineSets[0].visibleBrushes[0].size, 1.0f);
    EXPECT_FLOAT_EQ(records.draw.lineSets[1].visibleBrushes[0].size, 2.5f);
    EXPECT_EQ(records.draw.lineSets[1].visibleBrushes[0].blend, 3);
    EXPECT_FLOAT_EQ(records.connection.lineSets[0].visibleBrushLinks[0].linkLength, 2.0f);
    EXPECT_FLOAT_EQ(records.connection.lineSets[1].visibleBrushLinks[0].linkLength, 7.0f);
}

TEST_F(GatherLineSetsTest, EffectWideSettings) {
    AddObject(L"A");
    BuildFrame();
    SetParam(line_OffscreenDistance, 42.5f);
    SetParam(line_overSampling, 3);
    SetParam(line_antialiasing, 0.25f);
    SetParam(line_randomSeed, 1234);
    const Records records = Gather();
    const auto& detection = records.detection;
    EXPECT_EQ(detection.marginXMin, 42.5f);
    EXPECT_EQ(detection.marginXMax, 42.5f);
    EXPECT_EQ(detection.marginYMin, 42.5f);
    EXPECT_EQ(detection.marginYMax, 42.5f);
    EXPECT_EQ(records.draw.overSampling, 3);
    EXPECT_EQ(records.draw.antialiasing, 0.25f);
    EXPECT_EQ(records.draw.randomSeed, 1234);
    EXPECT_TRUE(records.draw.lineSets.empty());
    ASSERT_EQ(detection.objectSettings.size(), 1u);
    EXPECT_EQ(detection.objectSettings[0], Lnt4Lib::ObjectDetectionSettings{});
    EXPECT_TRUE(records.draw.replaceColors.empty());
}

// An object on a four-slot multi-material, its node and its slot-2 material listed by
// different line sets: the lower index wins per slot.
TEST_F(GatherLineSetsTest, NodeAndMaterialListsPerSlot) {
    struct Case {
        const char* name;
        int nodeLineset;  // -1: the node is not listed
        int mtlLineset;
        std::int32_t lineSetIndex;
        Slots materialLineSets;
    };
    const Case cases[] = {
        {"node 1, material 3", 1, 3, 1, {1, 1, 1, 1}},
        {"node 3, material 1", 3, 1, 3, {3, 3, 1, 3}},
        {"material only", -1, 1, -1, {-1, -1, 1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.ClearInstances();
        MultiMtl* multi = gluetest::MakeMulti(4);
        INode* node = AddObject(L"Multi", multi);
        BuildFrame();
        ASSERT_EQ(GetFrameMtlIdCount(0), 4);
        const std::vector<Lnt4Lineset*> linesets = SetLinesets(4);
        if (c.nodeLineset >= 0)
            linesets[static_cast<std::size_t>(c.nodeLineset)]->AddObjects(TabOf<INode>({node}));
        linesets[static_cast<std::size_t>(c.mtlLineset)]->AddMaterials(
            TabOf<Mtl>({multi->GetSubMtl(2)}));

        const Records records = Gather();
        ASSERT_EQ(records.detection.objectSettings.size(), 1u);
        EXPECT_EQ(records.detection.objectSettings[0].lineSetIndex, c.lineSetIndex);
        EXPECT_EQ(records.detection.objectSettings[0].materialLineSets, c.materialLineSets);
        host::ResetScene();
    }
}

// Outer (closed) group: A and the inner group with B. C is ungrouped; D sits in a second
// group of its own.
TEST_F(GatherLineSetsTest, GroupsBringTheirMembersAndShareAnId) {
    auto* outer = host::CreateNode(L"Outer");
    outer->SetGroupHead(true);
    INode* a = AddObject(L"A", nullptr, outer);
    auto* inner = host::CreateNode(L"Inner");
    outer->AttachChild(inner);
    inner->SetGroupHead(true);
    INode* b = AddObject(L"B", nullptr, inner);
    AddObject(L"C");
    auto* other = host::CreateNode(L"Other");
    other->SetGroupHead(true);
    INode* d = AddObject(L"D", nullptr, other);
    for (INode* member : std::initializer_list<INode*>{a, inner, b, d})
        member->SetGroupMember(true);
    BuildFrame();

    const std::vector<Lnt4Lineset*> linesets = SetLinesets(3);
    // A head inside another group is listed on its own: it brings nothing.
    linesets[0]->AddObjects(TabOf<INode>({inner}));
    linesets[1]->AddObjects(TabOf<INode>({outer}));
    linesets[2]->AddObjects(TabOf<INode>({d}));
    const Records records = Gather();
    EXPECT_EQ(LineSetIndices(records), (Slots{1, 1, -1, 2}));

    const auto& objects = records.detection.objectSettings;
    EXPECT_GE(objects[0].groupId, 0);
    EXPECT_EQ(objects[1].groupId, objects[0].groupId);
    EXPECT_EQ(objects[2].groupId, -1);
    EXPECT_GE(objects[3].groupId, 0);
    EXPECT_NE(objects[3].groupId, objects[0].groupId);
}

TEST_F(GatherLineSetsTest, AnimationMovesTheSeedEveryIntervalFrames) {
    AddObject(L"A");
    BuildFrame();
    SetLinesets(1);
    SetParam(line_randomSeed, 10);
    SetParam(line_animationEnable, 1);
    SetParam(line_animationInterval, 3);
    ASSERT_EQ(GetFrameRate(), 30);
    const std::pair<int, int> frameAndSeed[] = {{0, 10}, {1, 10}, {2, 10}, {3, 11},
                                                {4, 11}, {5, 11}, {6, 12}, {31, 20}};
    for (const auto& [frame, seed] : frameAndSeed) {
        SCOPED_TRACE(frame);
        const Records records = Gather(frame * GetTicksPerFrame());
        EXPECT_EQ(records.draw.randomSeed, seed);
        EXPECT_EQ(records.draw.lineSets[0].randomSeedOffset, 0);
    }
    // A tick short of frame 3 rounds to it.
    EXPECT_EQ(Gather(3 * GetTicksPerFrame() - 1).draw.randomSeed, 11);
    SetParam(line_animationEnable, 0);
    EXPECT_EQ(Gather(6 * GetTicksPerFrame()).draw.randomSeed, 10);
}

// A moved by 7, B by 2, D (listed through its material only) by 5, and the unlisted C by
// 100, which must reach no line set.
TEST_F(GatherLineSetsTest, MotionOnlyMovesTheSeedsOfLinesetsWhoseObjectsMoved) {
    INode* a = AddObject(L"A");
    INode* b = AddObject(L"B");
    AddObject(L"C");
    INode* d = AddObject(L"D");
    BuildFrame();
    const std::vector<Lnt4Lineset*> linesets = SetLinesets(4);
    linesets[0]->AddObjects(TabOf<INode>({a}));
    linesets[1]->AddObjects(TabOf<INode>({b}));
    linesets[2]->AddMaterials(TabOf<Mtl>({d->GetMtl()}));
    ObjectMotionDetectorList& detectors = GetObjectMotionDetectors();
    for (std::int32_t count : {7, 2, 100, 5}) {
        detectors.push_back(std::make_shared<ObjectMotionDetector>());
        detectors.back()->changeCount = count;
    }
    SetParam(line_randomSeed, 10);
    SetParam(line_animationEnable, 1);
    SetParam(line_animationInterval, 3);
    SetParam(line_animationMotionOnly, 1);

    const Records records = Gather(4 * GetTicksPerFrame());  // step 1
    EXPECT_EQ(records.draw.randomSeed, 11);
    const std::int32_t offsets[] = {7 / 3 - 1, 2 / 3 - 1, 5 / 3 - 1, 0 - 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(records.draw.lineSets[static_cast<std::size_t>(i)].randomSeedOffset, offsets[i])
            << i;

    // Without detectors nothing has moved: every line set keeps the seed of frame 0.
    ClearObjectMotionDetectors(detectors);
    for (const auto& lineset : Gather(4 * GetTicksPerFrame()).draw.lineSets)
        EXPECT_EQ(lineset.randomSeedOffset, -1);
}

TEST_F(GatherLineSetsTest, IntervalZeroLeavesTheSeedAlone) {
    INode* a = AddObject(L"A");
    BuildFrame();
    SetLinesets(1)[0]->AddObjects(TabOf<INode>({a}));
    GetObjectMotionDetectors().push_back(std::make_shared<ObjectMotionDetector>());
    GetObjectMotionDetectors().back()->changeCount = 9;
    SetParam(line_randomSeed, 10);
    SetParam(line_animationEnable, 1);
    SetParam(line_animationInterval, 0);
    SetParam(line_animationMotionOnly, 1);
    const Records records = Gather(5 * GetTicksPerFrame());
    EXPECT_EQ(records.draw.randomSeed, 10);
    EXPECT_EQ(records.draw.lineSets[0].randomSeedOffset, 0);
}

class GatherLineFunctionsTest : public GatherLineSetsTest {
protected:
    // A line-functions material that disables intersections and replaces the outline
    // colour by the amount (percent).
    static Lnt4MtlLine* NewLineFunctions(float outlineAmount = 50.0f) {
        auto* mtl = static_cast<Lnt4MtlLine*>(GetLnt4MtlLineDesc()->Create(FALSE));
        IParamBlock2* block = mtl->GetParamBlock(0);
        block->SetValue(mtlline_isectDisable, 0, 1);
        block->SetValue(4, 0, 1);  // replaceEnableOutline
        Color red(1.0f, 0.0f, 0.0f);
        block->SetValue(10, 0, red);
        block->SetValue(16, 0, outlineAmount);
        return mtl;
    }
    static host::DoubleSidedMtl* NewDoubleSided(Mtl* front, Mtl* back) {
        host::DoubleSidedMtl* mtl = host::NewDefaultDoubleSidedMtl();
        mtl->SetSubMtl(host::DoubleSidedMtl::FrontSlot, front);
        mtl->SetSubMtl(host::DoubleSidedMtl::BackSlot, back);
        return mtl;
    }
    static LineFunctionColors OutlineRed(float amount) {
        LineFunctionColors colors;
        colors.replaceColor[0] = {1.0f, 0.0f, 0.0f};
        colors.replaceAmount[0] = amount;
        return colors;
    }
    static void ExpectColors(const LineFunctionColors& actual, const LineFunctionColors& expected) {
        EXPECT_EQ(actual.replaceColor, expected.replaceColor);
        EXPECT_EQ(actual.replaceAmount, expected.replaceAmount);
    }
};

// Object 0: multi-material of three whose slot 1 is line functions. Object 1: a plain
// material. Object 2: both sides of a double-sided material are tried in order, past an
// empty multi-material in front. Object 3: the first line-functions material found ends
// the walk.
TEST_F(GatherLineFunctionsTest, SlotsReachTheirLineFunctionsMaterial) {
    MultiMtl* multi = gluetest::MakeMulti(3);
    multi->SetSubMtl(1, NewLineFunctions());
    AddObject(L"Multi", multi);
    AddObject(L"Plain");
    AddObject(L"Sided", NewDoubleSided(host::NewMultiSubMtl(0), NewLineFunctions(100.0f)));
    AddObject(L"First", NewDoubleSided(NewLineFunctions(100.0f), NewLineFunctions(50.0f)));
    BuildFrame();
    ASSERT_EQ(GetFrameMtlIdCount(0), 3);
    ASSERT_EQ(GetFrameMtlIdCount(2), 1);

    const Records records = Gather();
    const auto& objects = records.detection.objectSettings;
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0].isectDisabled, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(objects[1].isectDisabled.empty());
    EXPECT_EQ(objects[2].isectDisabled, (std::vector<bool>{true}));
    for (const auto& object : objects) {
        EXPECT_TRUE(object.maskingDisabled.empty());
        EXPECT_TRUE(object.maskHiddenLinesTargets.empty());
        EXPECT_TRUE(object.maskingOffTargets.empty());
    }
    const auto& replace = records.draw.replaceColors;
    ASSERT_EQ(replace.size(), 4u);
    ASSERT_EQ(replace[0].size(), 3u);
    ExpectColors(replace[0][0], {});
    ExpectColors(replace[0][1], OutlineRed(0.5f));
    ExpectColors(replace[0][2], {});
    EXPECT_TRUE(replace[1].empty());
    ASSERT_EQ(replace[2].size(), 1u);
    ExpectColors(replace[2][0], OutlineRed(1.0f));
    ASSERT_EQ(replace[3].size(), 1u);
    ExpectColors(replace[3][0], OutlineRed(1.0f));
}

TEST_F(GatherLineFunctionsTest, ZeroAmountsReplaceNothing) {
    AddObject(L"A", NewLineFunctions(0.0f));
    BuildFrame();
    const Records records = Gather();
    EXPECT_EQ(records.detection.objectSettings[0].isectDisabled, (std::vector<bool>{true}));
    EXPECT_TRUE(records.draw.replaceColors.empty());
}

TEST_F(GatherLineFunctionsTest, MaskSwitchesAndTargetsPerSlot) {
    Lnt4MtlLine* lineMtl = NewLineFunctions();
    IParamBlock2* block = lineMtl->GetParamBlock(0);
    block->SetValue(mtlline_maskingDisable, 0, 1);
    MultiMtl* multi = gluetest::MakeMulti(2);
    multi->SetSubMtl(0, lineMtl);
    AddObject(L"A", multi);
    INode* target = AddObject(L"Target");
    block->SetValue(mtlline_maskHiddenLinesTargetsEnable, 0, 1);
    block->SetValue(mtlline_maskingOffTargetsEnable, 0, 1);
    SetNodeTabParam(TabOf<INode>({target}), block, mtlline_maskHiddenLinesObjects);
    INode* other = AddObject(L"Other");
    SetNodeTabParam(TabOf<INode>({other}), block, mtlline_maskingOffObjects);
    BuildFrame();

    // Masking disabled: the switch is set and no targets are handed on.
    Records records = Gather();
    EXPECT_EQ(records.detection.objectSettings[0].maskingDisabled,
              (std::vector<bool>{true, false}));
    EXPECT_TRUE(records.detection.objectSettings[0].maskHiddenLinesTargets.empty());

    block->SetValue(mtlline_maskingDisable, 0, 0);
    records = Gather();
    const auto& object = records.detection.objectSettings[0];
    EXPECT_TRUE(object.maskingDisabled.empty());
    Lnt4Lib::NodeMaskEntry whole;
    whole.wholeNode = true;
    using Targets = std::vector<Lnt4Lib::NodeMaskEntry>;
    ASSERT_EQ(object.maskHiddenLinesTargets.size(), 2u);
    EXPECT_EQ(object.maskHiddenLinesTargets[0], (Targets{{}, whole, {}}));
    EXPECT_TRUE(object.maskHiddenLinesTargets[1].empty());
    ASSERT_EQ(object.maskingOffTargets.size(), 2u);
    EXPECT_EQ(object.maskingOffTargets[0], (Targets{{}, {}, whole}));
    EXPECT_EQ(records.detection.objectSettings[1], Lnt4Lib::ObjectDetectionSettings{});
}

TEST_F(GatherLineFunctionsTest, MismatchedObjectCountChangesNothing) {
    INode* node = AddObject(L"A", NewLineFunctions());
    BuildFrame();
    std::vector<Lnt4Lib::ObjectDetectionSettings> objects(2);
    std::vector<std::vector<LineFunctionColors>> replace(1);
    GatherLineFunctions(objects, replace, TabOf<INode>({node}), 0);
    EXPECT_EQ(objects, std::vector<Lnt4Lib::ObjectDetectionSettings>(2));
    EXPECT_EQ(replace.size(), 1u);
}

}  // namespace
