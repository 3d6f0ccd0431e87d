#include "line/line_function_info.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "frame/module_seams.h"
#include "frame/tab_params.h"
#include "host/pb2/iparam_block2.h"
#include "host/plugin/superclass_ids.h"
#include "line/lnt4_frame_render_info.h"
#include "line/lnt4_lineset.h"
#include "line/lnt4_mtl_line.h"
#include "tests/line/line_effect_test_support.h"
#include "tests/line/render_glue_test_scene.h"

namespace {

using gluetest::MakeNode;
using linesettest::Owned;
using linesettest::TabOf;
using Targets = std::vector<Lnt4Lib::NodeMaskEntry>;

Lnt4Lib::NodeMaskEntry Whole() {
    Lnt4Lib::NodeMaskEntry entry;
    entry.wholeNode = true;
    return entry;
}

Lnt4Lib::NodeMaskEntry SlotMask(std::vector<bool> bits) {
    Lnt4Lib::NodeMaskEntry entry;
    entry.materialIds = std::move(bits);
    return entry;
}

class LineFunctionInfoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { linesettest::EnsurePluginLoaded(); }
    void SetUp() override {
        gluetest::SetDefaultCamera(context);
        mtl.reset(static_cast<Lnt4MtlLine*>(GetLnt4MtlLineDesc()->Create(FALSE)));
        ASSERT_TRUE(mtl);
        block = mtl->GetParamBlock(0);
    }
    void TearDown() override {
        mtl.reset();
        GetMainFrameRenderInfo()->Clear();
        host::ResetScene();
    }

    INode* AddObject(const wchar_t* name, Mtl* nodeMtl = nullptr, INode* parent = nullptr) {
        return gluetest::AddTriangleNode(context, name, nodeMtl, parent);
    }
    void BuildFrame() {
        ASSERT_TRUE(GetMainFrameRenderInfo()->Initialize(context, 0, nullptr, Matrix3()));
    }
    LineFunctionInfo Info() {
        LineFunctionInfo info;
        GetLineFunctionInfo(mtl.get(), info, 0);
        return info;
    }

    host::HostRenderContext context;
    Owned<Lnt4MtlLine> mtl;
    IParamBlock2* block = nullptr;
};

TEST_F(LineFunctionInfoTest, ReplacementPerEdgeKind) {
    struct Kind {
        ParamID enable;
        ParamID color;
        ParamID amount;
    };
    const Kind kinds[] = {{4, 10, 16}, {5, 11, 17}, {6, 12, 18},  {7, 13, 19},
                          {8, 14, 20}, {9, 15, 21}, {22, 23, 24}, {25, 26, 27}};
    // Every kind its own colour and amount, so that a kind reading another's parameters
    // shows; one kind, 3, stays off.
    for (int k = 0; k < 8; ++k) {
        Color kindColour(0.1f * static_cast<float>(k + 1), 0.5f, 1.0f);
        block->SetValue(kinds[k].color, 0, kindColour);
        block->SetValue(kinds[k].amount, 0, 10.0f * static_cast<float>(k));
        block->SetValue(kinds[k].enable, 0, k != 3 ? 1 : 0);
    }
    block->SetValue(mtlline_isectDisable, 0, 1);
    const LineFunctionInfo info = Info();
    EXPECT_TRUE(info.isectDisable);
    EXPECT_FALSE(info.maskingDisable);
    for (int k = 0; k < Lnt4Lib::EdgeKindCount; ++k) {
        SCOPED_TRACE(k);
        const bool on = k < 8 && k != 3;
        const Lnt4Lib::ColorRgb color =
            on ? Lnt4Lib::ColorRgb{0.1f * static_cast<float>(k + 1), 0.5f, 1.0f}
               : Lnt4Lib::ColorRgb{};
        EXPECT_EQ(info.colors.replaceColor[static_cast<std::size_t>(k)], color);
        EXPECT_FLOAT_EQ(info.colors.replaceAmount[static_cast<std::size_t>(k)],
                        on ? 0.1f * static_cast<float>(k) : 0.0f);
    }
    block->SetValue(16, 0, 100.0f);
    EXPECT_FLOAT_EQ(Info().colors.replaceAmount[0], 1.0f);

    // No material gives the defaults.
    LineFunctionInfo none = info;
    GetLineFunctionInfo(nullptr, none, 0);
    EXPECT_FALSE(none.isectDisable);
    EXPECT_EQ(none.colors.replaceAmount[0], 0.0f);
}

// Outer closed group: A and the inner group with B. C stands alone; D is a member of the
// inner group listed on its own, E an object on a three-slot multi-material.
TEST_F(LineFunctionInfoTest, TargetsFromNodesAndMaterials) {
    auto* outer = host::CreateNode(L"Outer");
    outer->SetGroupHead(true);
    AddObject(L"A", nullptr, outer);  // 0
    auto* inner = host::CreateNode(L"Inner");
    outer->AttachChild(inner);
    inner->SetGroupHead(true);
    INode* b = AddObject(L"B", nullptr, inner);  // 1
    INode* c = AddObject(L"C");                  // 2
    for (INode* member : std::initializer_list<INode*>{outer->GetChildNode(0), inner, b})
        member->SetGroupMember(true);
    MultiMtl* multi = gluetest::MakeMulti(3);
    Mtl* shared = multi->GetSubMtl(0);
    multi->SetSubMtl(2, shared);
    AddObject(L"E", multi);  // 3
    BuildFrame();
    ASSERT_EQ(GetFrameMtlIdCount(3), 3);

    block->SetValue(mtlline_maskHiddenLinesTargetsEnable, 0, 1);
    block->SetValue(mtlline_maskingOffTargetsEnable, 0, 1);
    // Empty entries, as deleted targets leave them, are skipped.
    SetNodeTabParam(TabOf<INode>({nullptr, outer}), block, mtlline_maskHiddenLinesObjects);
    SetMtlTabParam(TabOf<Mtl>({shared, nullptr, c->GetMtl()}), block, mtlline_maskHiddenLinesMtls);
    // The inner head is a member of the outer group: listed alone it brings nothing.
    SetNodeTabParam(TabOf<INode>({inner}), block, mtlline_maskingOffObjects);
    EXPECT_TRUE(Info().maskingOffTargets.empty());
    SetNodeTabParam(TabOf<INode>({inner, b}), block, mtlline_maskingOffObjects);

    LineFunctionInfo info = Info();
    // C's material meets C, whose bits fill because it is no whole target.
    EXPECT_EQ(info.maskHiddenLinesTargets,
              (Targets{Whole(), Whole(), SlotMask({true}), SlotMask({true, false, true})}));
    // B, a member, is marked on its own.
    EXPECT_EQ(info.maskingOffTargets, (Targets{{}, Whole(), {}, {}}));

    // A whole target keeps its bits clear.
    SetNodeTabParam(TabOf<INode>({c}), block, mtlline_maskHiddenLinesObjects);
    info = Info();
    EXPECT_EQ(info.maskHiddenLinesTargets,
              (Targets{{}, {}, Whole(), SlotMask({true, false, true})}));

    // Switched off, or masking disabled: no targets at all.
    block->SetValue(mtlline_maskingOffTargetsEnable, 0, 0);
    EXPECT_TRUE(Info().maskingOffTargets.empty());
    block->SetValue(mtlline_maskingDisable, 0, 1);
    block->SetValue(mtlline_maskingOffTargetsEnable, 0, 1);
    info = Info();
    EXPECT_TRUE(info.maskingDisable);
    EXPECT_TRUE(info.maskHiddenLinesTargets.empty());
    EXPECT_TRUE(info.maskingOffTargets.empty());
}

TEST_F(LineFunctionInfoTest, TargetsOutsideTheFrameLeaveTheArraysEmpty) {
    AddObject(L"Rendered");
    INode* offFrame = MakeNode(L"NotRendered");
    BuildFrame();
    block->SetValue(mtlline_maskHiddenLinesTargetsEnable, 0, 1);
    SetNodeTabParam(TabOf<INode>({offFrame}), block, mtlline_maskHiddenLinesObjects);
    SetMtlTabParam(TabOf<Mtl>({offFrame->GetMtl()}), block, mtlline_maskHiddenLinesMtls);
    EXPECT_TRUE(Info().maskHiddenLinesTargets.empty());
}

TEST_F(LineFunctionInfoTest, IsAMaterialWithoutSubMaterials) {
    Mtl* asMtl = mtl.get();
    EXPECT_EQ(asMtl->SuperClassID(), MATERIAL_CLASS_ID);
    EXPECT_EQ(asMtl->ClassID(), Class_ID(0x20152057, 0x08140140));
    EXPECT_EQ(asMtl->NumSubMtls(), 0);
    EXPECT_FALSE(asMtl->IsMultiMtl());
    EXPECT_EQ(asMtl->Requirements(0), 0u);
    // It can sit in a material tree.
    MultiMtl* multi = gluetest::MakeMulti(2);
    Lnt4MtlLine* sub = static_cast<Lnt4MtlLine*>(GetLnt4MtlLineDesc()->Create(FALSE));
    multi->SetSubMtl(1, sub);
    EXPECT_EQ(multi->GetSubMtl(1), sub);
    MakeNode(L"Owner", multi);
}

}  // namespace
