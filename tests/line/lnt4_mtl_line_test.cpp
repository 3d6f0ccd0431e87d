#include "line/lnt4_mtl_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "frame/list_container.h"
#include "frame/module_seams.h"
#include "frame/tab_params.h"
#include "host/pb2/iparam_block2.h"
#include "host/ref/hold.h"
#include "host/ref/indirect_ref_targ_container.h"
#include "host/ref/remap_dir.h"
#include "host/scene/scene.h"
#include "host/shade/std_mtl.h"
#include "tests/line/line_effect_test_support.h"
#include "tests/line/render_glue_test_scene.h"

namespace {

using linesettest::Owned;
using linesettest::TabOf;
using Nodes = std::vector<INode*>;
using Mtls = std::vector<Mtl*>;

template <typename T>
std::vector<T*> Entries(const Tab<T*>& tab) {
    return std::vector<T*>(tab.begin(), tab.end());
}

class MtlLineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { linesettest::EnsurePluginLoaded(); }
    void SetUp() override {
        host::ClearUndo();
        mtl.reset(static_cast<Lnt4MtlLine*>(GetLnt4MtlLineDesc()->Create(FALSE)));
        ASSERT_TRUE(mtl);
        block = mtl->GetParamBlock(0);
    }
    void TearDown() override {
        host::ClearUndo();
        mtl.reset();
        host::ResetScene();
    }
    // The raw table entries, which must never outlive their targets.
    std::vector<ReferenceTarget*> Stored(ParamID id) {
        std::vector<ReferenceTarget*> out;
        for (const PB2Value& v : *block->GetTab(id))
            out.push_back(v.r);
        return out;
    }
    std::vector<ReferenceTarget*> Contained(ParamID id) {
        std::vector<ReferenceTarget*> out;
        IIndirectRefTargContainer* container = mtl->GetContainer(id);
        for (int i = 0; i < container->GetNumItems(); ++i)
            out.push_back(container->GetItem(i));
        return out;
    }

    Owned<Lnt4MtlLine> mtl;
    IParamBlock2* block = nullptr;
};

TEST_F(MtlLineTest, FourContainersMirrorTheListsAndAreNoSubAnims) {
    ASSERT_EQ(mtl->NumRefs(), 5);
    EXPECT_EQ(mtl->GetReference(0), block);
    EXPECT_EQ(mtl->SubAnim(0), block);
    EXPECT_EQ(mtl->SubAnimName(0), L"Line Related Functions");
    for (int ref = 1; ref < 5; ++ref) {
        SCOPED_TRACE(ref);
        auto* container = dynamic_cast<IIndirectRefTargContainer*>(mtl->GetReference(ref));
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(mtl->GetContainer(static_cast<ParamID>(27 + ref)), container);
        EXPECT_EQ(mtl->SubAnim(ref), nullptr);
        EXPECT_EQ(mtl->SubAnimName(ref), L"");
    }
    EXPECT_EQ(mtl->GetContainer(mtlline_isectDisable), nullptr);
    EXPECT_EQ(mtl->GetReference(5), nullptr);
    EXPECT_EQ(mtl->NumSubMtls(), 0);
}

TEST_F(MtlLineTest, AddingKeepsEachTargetOnceAfterTheListedOnes) {
    INode* a = gluetest::MakeNode(L"A");
    INode* b = gluetest::MakeNode(L"B");
    INode* c = gluetest::MakeNode(L"C");
    mtl->AddObjects(TabOf<INode>({b, a}), false);
    mtl->AddObjects(TabOf<INode>({a, c, nullptr, c}), false);
    EXPECT_EQ(Entries(mtl->GetMaskingOffObjects()), (Nodes{b, a, c}));
    EXPECT_EQ(Contained(mtlline_maskingOffObjects), (std::vector<ReferenceTarget*>{b, a, c}));
    EXPECT_TRUE(mtl->GetMaskHiddenLinesObjects().Count() == 0);

    Mtl* paint = NewDefaultStdMat();
    Mtl* steel = NewDefaultStdMat();
    mtl->AddMaterials(TabOf<Mtl>({steel, paint, steel}), true);
    EXPECT_EQ(Entries(mtl->GetMaskHiddenLinesMtls()), (Mtls{steel, paint}));
    mtl->DeleteMaterials(TabOf<Mtl>({steel}), true);
    EXPECT_EQ(Entries(mtl->GetMaskHiddenLinesMtls()), (Mtls{paint}));
    EXPECT_TRUE(mtl->GetMaskingOffMtls().Count() == 0);

    mtl->DeleteObjects(TabOf<INode>({a}), false);
    EXPECT_EQ(Entries(mtl->GetMaskingOffObjects()), (Nodes{b, c}));
    EXPECT_EQ(Contained(mtlline_maskingOffObjects), (std::vector<ReferenceTarget*>{b, c}));
}

// A deleted node reads as none, the block keeps no pointer to it, and later edits (which
// record the old entries for undo) drop the empty entry.
TEST_F(MtlLineTest, ADeletedNodeLeavesAnEmptyEntryAndNoDanglingPointer) {
    INode* a = gluetest::MakeNode(L"A");
    INode* b = gluetest::MakeNode(L"B");
    INode* c = gluetest::MakeNode(L"C");
    mtl->AddObjects(TabOf<INode>({a, b, c}), true);
    ASSERT_TRUE(host::DeleteNode(b));
    EXPECT_EQ(Entries(mtl->GetMaskHiddenLinesObjects()), (Nodes{a, nullptr, c}));
    EXPECT_EQ(Stored(mtlline_maskHiddenLinesObjects),
              (std::vector<ReferenceTarget*>{a, nullptr, c}));

    theHold.Begin();
    mtl->DeleteObjects(TabOf<INode>({c}), true);
    theHold.Accept(L"Param Change");
    EXPECT_EQ(Entries(mtl->GetMaskHiddenLinesObjects()), Nodes{a});
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Entries(mtl->GetMaskHiddenLinesObjects()), (Nodes{a, nullptr, c}));
    EXPECT_EQ(Contained(mtlline_maskHiddenLinesObjects),
              (std::vector<ReferenceTarget*>{a, nullptr, c}));
}

TEST_F(MtlLineTest, UndoAndRedoOfAListEditBringTheContainerAlong) {
    INode* a = gluetest::MakeNode(L"A");
    INode* b = gluetest::MakeNode(L"B");
    mtl->AddObjects(TabOf<INode>({a}), false);
    theHold.Begin();
    mtl->AddObjects(TabOf<INode>({b}), false);
    theHold.Accept(L"Param Change");
    theHold.Begin();
    mtl->DeleteObjects(TabOf<INode>({a}), false);
    theHold.Accept(L"Param Change");
    EXPECT_EQ(Contained(mtlline_maskingOffObjects), (std::vector<ReferenceTarget*>{b}));
    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Entries(mtl->GetMaskingOffObjects()), Nodes{a});
    EXPECT_EQ(Contained(mtlline_maskingOffObjects), (std::vector<ReferenceTarget*>{a}));
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(Entries(mtl->GetMaskingOffObjects()), (Nodes{a, b}));
    EXPECT_EQ(Contained(mtlline_maskingOffObjects), (std::vector<ReferenceTarget*>{a, b}));
}

// The lists' containers hold indirect references, no dependencies: an object that wears
// this very material is listed like any other, in the block and in its container, and a
// change of it ends at the container instead of coming back round.
TEST_F(MtlLineTest, AnObjectWearingTheMaterialIsListed) {
    auto* worn = static_cast<Lnt4MtlLine*>(GetLnt4MtlLineDesc()->Create(FALSE));
    INode* wearer = gluetest::MakeNode(L"Wearer", worn);  // the node keeps it
    INode* other = gluetest::MakeNode(L"Other");
    IParamBlock2* wornBlock = worn->GetParamBlock(0);
    SetNodeTabParam(TabOf<INode>({wearer, other}), wornBlock, mtlline_maskingOffObjects);
    EXPECT_EQ(Entries(worn->GetMaskingOffObjects()), (Nodes{wearer, other}));
    EXPECT_EQ((*wornBlock->GetTab(mtlline_maskingOffObjects))[0].r, wearer);
    EXPECT_EQ(worn->GetContainer(mtlline_maskingOffObjects)->GetItem(0), wearer);
    worn->AddObjects(TabOf<INode>({wearer}), true);
    EXPECT_EQ(Entries(worn->GetMaskHiddenLinesObjects()), Nodes{wearer});
    NotifyChanged(wearer);
}

TEST_F(MtlLineTest, CloneListsTheSameTargetsAndResetEmptiesTheLists) {
    INode* a = gluetest::MakeNode(L"A");
    Mtl* paint = NewDefaultStdMat();
    mtl->AddObjects(TabOf<INode>({a}), true);
    mtl->AddMaterials(TabOf<Mtl>({paint}), false);
    block->SetValue(mtlline_isectDisable, 0, 1);
    DefaultRemapDir remap;
    Owned<Lnt4MtlLine> clone(static_cast<Lnt4MtlLine*>(remap.CloneRef(mtl.get())));
    ASSERT_TRUE(clone);
    EXPECT_TRUE(clone->IsIsectDisabled(0));
    EXPECT_EQ(Entries(clone->GetMaskHiddenLinesObjects()), Nodes{a});
    EXPECT_EQ(Entries(clone->GetMaskingOffMtls()), Mtls{paint});
    for (ParamID id = mtlline_maskingOffObjects; id <= mtlline_maskHiddenLinesMtls; ++id)
        EXPECT_NE(clone->GetContainer(id), mtl->GetContainer(id));

    mtl->Reset();
    EXPECT_FALSE(mtl->IsIsectDisabled(0));
    EXPECT_EQ(mtl->GetMaskHiddenLinesObjects().Count(), 0);
    EXPECT_EQ(Contained(mtlline_maskingOffMtls), std::vector<ReferenceTarget*>{});
    // The clone keeps its own lists.
    EXPECT_EQ(Entries(clone->GetMaskHiddenLinesObjects()), Nodes{a});
}

}  // namespace
