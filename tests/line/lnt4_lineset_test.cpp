#include "line/lnt4_lineset.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/half.h"
#include "frame/lnt4_user_defined.h"
#include "frame/module_seams.h"
#include "frame/tab_params.h"
#include "host/pb2/iparam_block2.h"
#include "host/ref/cust_attrib.h"
#include "host/ref/hold.h"
#include "host/ref/remap_dir.h"
#include "host/scene/inode.h"
#include "host/scene/scene.h"
#include "host/shade/checker_map.h"
#include "host/shade/std_mtl.h"
#include "line/lnt4_brush.h"
#include "line/lnt4_brush_detail.h"
#include "line/lnt4_line_reduction.h"
#include "line/lnt4_lineset_blocks.h"
#include "tests/line/line_effect_test_support.h"

namespace {

using linesettest::Owned;
using Refs = Lnt4LinesetRefsDef;

using Lnt4Lib::Half;

class LinesetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { linesettest::EnsurePluginLoaded(); }
    void SetUp() override {
        lineset.reset(static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE)));
        ASSERT_TRUE(lineset);
    }
    void TearDown() override {
        lineset.reset();
        host::ResetScene();
    }

    IParamBlock2* Edges(Half half) {
        return lineset->GetParamBlockByID(half == Half::Visible ? lineset_edgeVisible_block
                                                                : lineset_edgeHidden_block);
    }
    IParamBlock2* Main() { return lineset->GetParamBlockByID(lineset_main_block); }
    Lnt4Brush* Specific(Half half, int kind) { return lineset->GetSpecificBrush(half, kind); }

    Owned<Lnt4Lineset> lineset;
};

TEST_F(LinesetTest, NewLinesetHasItsDefaultSubObjects) {
    EXPECT_EQ(lineset->NumRefs(), 32);
    EXPECT_EQ(lineset->NumSubs(), 32);
    EXPECT_EQ(lineset->NumParamBlocks(), 6);
    std::set<Lnt4Brush*> brushes;
    for (const Half half : Lnt4Lib::Halves) {
        const int base = Refs::HalfBase(half);
        for (int slot = 0; slot <= 8; ++slot) {
            auto* brush = dynamic_cast<Lnt4Brush*>(lineset->GetReference(base + slot));
            EXPECT_NE(brush, nullptr) << base + slot;
            brushes.insert(brush);
        }
        EXPECT_EQ(lineset->GetReference(base + 9), nullptr);
        EXPECT_EQ(lineset->GetReference(base + 10), nullptr);
        EXPECT_NE(lineset->GetReduction(half, 0), nullptr);
        EXPECT_NE(lineset->GetReduction(half, 1), nullptr);
        EXPECT_NE(lineset->GetReduction(half, 0), lineset->GetReduction(half, 1));
    }
    EXPECT_EQ(brushes.size(), 18u);  // every slot has a brush of its own
    EXPECT_EQ(lineset->GetName(), L"New Lineset");
    ASSERT_NE(lineset->GetCustAttribContainer(), nullptr);
    EXPECT_EQ(lineset->GetCustAttribContainer()->GetNumCustAttribs(), 1);
    EXPECT_NE(FindUserDefined(lineset.get()), nullptr);
}

TEST_F(LinesetTest, LoadingLeavesSubObjectsToTheFile) {
    Owned<Lnt4Lineset> loaded(static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(TRUE)));
    for (int i = Refs::BlockRefCount; i < Refs::RefCount; ++i)
        EXPECT_EQ(loaded->GetReference(i), nullptr) << i;
    EXPECT_EQ(FindUserDefined(loaded.get()), nullptr);
    EXPECT_NE(loaded->GetParamBlockByID(lineset_main_block), nullptr);
}

TEST_F(LinesetTest, SubAnimNames) {
    const std::pair<int, const wchar_t*> cases[] = {
        {0, L""},
        {6, L"brush"},
        {7, L"brushOutline"},
        {14, L"brushSelectedEdge"},
        {15, L""},
        {17, L"sizeReduction"},
        {18, L"alphaReduction"},
        {19, L"brush_Hidden"},
        {26, L"brushWire_Hidden"},
        {29, L""},
        {31, L"alphaReduction_Hidden"},
        {32, L""},
    };
    for (const auto& [i, name] : cases)
        EXPECT_EQ(std::wstring(lineset->SubAnimName(i)), name) << i;
}

TEST(HalfOfIndex, OnlyZeroAndOneNameAHalf) {
    struct Case {
        int index;
        std::optional<Half> expected;
    };
    for (const Case& c : {Case{-1, std::nullopt}, Case{0, Half::Visible}, Case{1, Half::Hidden},
                          Case{2, std::nullopt}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(HalfOfIndex(c.index), c.expected);
    }
}

TEST_F(LinesetTest, RequestsOutsideTheRangesGiveNothing) {
    EXPECT_EQ(lineset->GetSpecificBrush(Half::Visible, 10), nullptr);
    EXPECT_EQ(lineset->GetReduction(Half::Visible, 2), nullptr);
    EXPECT_EQ(lineset->GetReference(32), nullptr);
    Lnt4Brush* main = lineset->GetMainBrush(Half::Visible);
    lineset->SetSpecificBrush(Half::Visible, 10, main);
    EXPECT_EQ(lineset->GetMainBrush(Half::Visible), main);
    // A reference holding another class counts as empty.
    lineset->SetMainBrush(Half::Visible, nullptr);
    lineset->ReplaceReference(Refs::VisibleBase, static_cast<ReferenceTarget*>(
                                                     GetLnt4LineReductionDesc()->Create(FALSE)));
    EXPECT_EQ(lineset->GetMainBrush(Half::Visible), nullptr);
    EXPECT_EQ(lineset->GetEdgeBrush(Half::Visible, 0, 0), nullptr);
}

// The brush and reduction slots keep any map, as a paste or a script leaves it, and read a
// map of another class as empty; what is no map at all leaves the slot empty.
TEST_F(LinesetTest, BrushAndReductionSlotsKeepAnyMapAndReadOthersAsEmpty) {
    enum class Make { Brush, Reduction, Checker, Material };
    struct Case {
        const char* what;
        Half half;
        int slot;  // within the half
        Make make;
        bool kept;
    };
    const Case cases[] = {
        {"reduction as main brush", Half::Visible, Refs::MainBrushSlot, Make::Reduction, true},
        {"checker as hidden main brush", Half::Hidden, Refs::MainBrushSlot, Make::Checker, true},
        {"reduction as outline brush", Half::Visible, Refs::SpecificBrushSlot, Make::Reduction,
         true},
        {"brush as size reduction", Half::Visible, Refs::SizeReductionSlot, Make::Brush, true},
        {"checker as hidden alpha reduction", Half::Hidden, Refs::AlphaReductionSlot, Make::Checker,
         true},
        {"material as main brush", Half::Visible, Refs::MainBrushSlot, Make::Material, false},
        {"material as size reduction", Half::Hidden, Refs::SizeReductionSlot, Make::Material,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ReferenceTarget* made =
            c.make == Make::Brush ? static_cast<ReferenceTarget*>(GetLnt4BrushDesc()->Create(FALSE))
            : c.make == Make::Reduction
                ? static_cast<ReferenceTarget*>(GetLnt4LineReductionDesc()->Create(FALSE))
            : c.make == Make::Checker ? static_cast<ReferenceTarget*>(host::NewCheckerMap())
                                      : static_cast<ReferenceTarget*>(NewDefaultStdMat());
        const int ref = Refs::HalfBase(c.half) + c.slot;
        lineset->ReplaceReference(ref, made);
        EXPECT_EQ(lineset->GetReference(ref), c.kept ? made : nullptr);
        if (!c.kept) made->DeleteThis();
        // Read as empty wherever a brush or a reduction is asked for.
        if (c.slot == Refs::MainBrushSlot) {
            EXPECT_EQ(lineset->GetMainBrush(c.half), nullptr);
            EXPECT_EQ(lineset->GetEdgeBrush(c.half, 0, 0), nullptr);
            EXPECT_TRUE(lineset->GetBrushes(c.half, 0).empty());
        } else if (c.slot == Refs::SpecificBrushSlot) {
            EXPECT_EQ(lineset->GetSpecificBrush(c.half, 0), nullptr);
        } else {
            EXPECT_EQ(lineset->GetReduction(c.half, c.slot - Refs::SizeReductionSlot), nullptr);
        }
    }
}

TEST_F(LinesetTest, EdgeBrushFollowsTheSwitches) {
    Lnt4Brush* main = lineset->GetMainBrush(Half::Visible);
    // Default: every drawn visible kind uses the main brush; 5, 6 are off, 8, 9 never draw.
    const std::array<bool, 10> drawn = {true,  true,  true, true,  true,
                                        false, false, true, false, false};
    for (int kind = 0; kind < 10; ++kind) {
        EXPECT_EQ(lineset->GetEdgeBrush(Half::Visible, kind, 0), drawn[kind] ? main : nullptr)
            << kind;
        EXPECT_EQ(lineset->GetEdgeBrush(Half::Hidden, kind, 0), nullptr) << kind;
    }
    Edges(Half::Visible)->SetValue(lineset_specificOutlineEnable, 0, 1);
    EXPECT_EQ(lineset->GetEdgeBrush(Half::Visible, 0, 0), Specific(Half::Visible, 0));
    Edges(Half::Visible)->SetValue(lineset_edgeOutline, 0, 0);
    EXPECT_EQ(lineset->GetEdgeBrush(Half::Visible, 0, 0), nullptr);
    Edges(Half::Hidden)->SetValue(lineset_edgeWire, 0, 1);
    EXPECT_EQ(lineset->GetEdgeBrush(Half::Hidden, 6, 0), lineset->GetMainBrush(Half::Hidden));
    EXPECT_EQ(lineset->GetEdgeBrush(Half::Visible, 8, 0), nullptr);
}

TEST_F(LinesetTest, BrushOrderIsFirstUseOverKinds) {
    // Specific brushes for selected edges (7) and outlines (0); the order must follow the
    // kinds, whatever the objects' addresses.
    Edges(Half::Visible)->SetValue(lineset_specificSelEnable, 0, 1);
    Edges(Half::Visible)->SetValue(lineset_specificOutlineEnable, 0, 1);
    Edges(Half::Visible)->SetValue(lineset_specificSmoothEnable, 0, 1);
    // The smoothing kind shares the selected edges' brush: it is listed once, at kind 3.
    lineset->SetSpecificBrush(Half::Visible, 3, Specific(Half::Visible, 7));
    const std::vector<Lnt4Brush*> expected = {Specific(Half::Visible, 0),
                                              lineset->GetMainBrush(Half::Visible),
                                              Specific(Half::Visible, 7)};
    EXPECT_EQ(lineset->GetBrushes(Half::Visible, 0), expected);

    Lnt4Lib::LineSetConnectSettings record;
    record.hiddenBrushIndex.fill(7);  // kinds without a brush keep what they arrive with
    FillLineSetConnectSettings(*lineset, record, 0);
    const std::array<std::int32_t, 10> visible = {0, 1, 1, 2, 1, 0, 0, 2, 0, 0};
    EXPECT_EQ(record.visibleBrushIndex, visible);
    std::array<std::int32_t, 10> hidden{};
    hidden.fill(7);
    EXPECT_EQ(record.hiddenBrushIndex, hidden);
    EXPECT_FALSE(record.weldEdgesBetweenObjects);
    EXPECT_EQ(record.visibleBrushLinks[2], Lnt4Lib::BrushLinkSettings{});
}

TEST_F(LinesetTest, OneBrushWhenNoSpecificSwitchIsOn) {
    EXPECT_EQ(lineset->GetBrushes(Half::Visible, 0).size(), 1u);
    EXPECT_TRUE(lineset->GetBrushes(Half::Hidden, 0).empty());
    Main()->SetValue(lineset_weldEdgesBetweenObjects, 0, 1);
    Lnt4Lib::LineSetConnectSettings record;
    FillLineSetConnectSettings(*lineset, record, 0);
    EXPECT_EQ(record.visibleBrushIndex, (std::array<std::int32_t, 10>{}));
    EXPECT_TRUE(record.weldEdgesBetweenObjects);
}

TEST_F(LinesetTest, EdgeFlags) {
    Edges(Half::Visible)->SetValue(lineset_groupOutline, 0, 1);
    Edges(Half::Hidden)->SetValue(lineset_edgeSel, 0, 1);
    Edges(Half::Hidden)->SetValue(lineset_openEdgeObject, 0, 0);
    Edges(Half::Hidden)->SetValue(lineset_edgeNormalMin, 0, 90.0f);
    Main()->SetValue(lineset_maskHiddenLinesOfOtherLinesets, 0, 1);

    Lnt4Lib::LineSetEdgeFlags record;
    FillLineSetEdgeFlags(*lineset, record, 0);
    const std::array<bool, 10> visibleKinds = {true,  true,  true, true,  true,
                                               false, false, true, false, false};
    EXPECT_EQ(record.visible.kindEnabled, visibleKinds);
    EXPECT_TRUE(record.visible.openEdgeOutline);
    EXPECT_TRUE(record.visible.groupOutline);
    EXPECT_TRUE(record.visible.openEdgeObject);
    EXPECT_TRUE(record.visible.selfIsect);
    EXPECT_FLOAT_EQ(record.visible.cosNormalMin, 0.70710677f);
    EXPECT_FLOAT_EQ(record.visible.cosNormalMax, -1.0f);
    std::array<bool, 10> hiddenKinds{};
    hiddenKinds[7] = true;
    EXPECT_EQ(record.hidden.kindEnabled, hiddenKinds);
    EXPECT_FALSE(record.hidden.groupOutline);
    EXPECT_FALSE(record.hidden.openEdgeObject);
    EXPECT_NEAR(record.hidden.cosNormalMin, 0.0f, 1e-6f);
    EXPECT_TRUE(record.maskHiddenLinesOfOtherLinesets);

    // Disabled: the fixed record, whatever the edge blocks say.
    Main()->SetValue(lineset_enable, 0, 0);
    FillLineSetEdgeFlags(*lineset, record, 0);
    EXPECT_EQ(record.visible.kindEnabled, (std::array<bool, 10>{}));
    EXPECT_TRUE(record.visible.groupOutline);
    EXPECT_FLOAT_EQ(record.visible.cosNormalMin, -1.0f);
    EXPECT_FALSE(record.maskHiddenLinesOfOtherLinesets);
}

TEST_F(LinesetTest, DrawSettings) {
    Main()->SetValue(lineset_ID, 0, 5);
    Edges(Half::Visible)->SetValue(lineset_specificIsectEnable, 0, 1);
    IParamBlock2* damp = lineset->GetParamBlockByID(lineset_dampVisible_block);
    damp->SetValue(lineset_alphaReductionEnable, 0, 1);
    IParamBlock2* reduction = lineset->GetReduction(Half::Visible, 1)->GetParamBlock(0);
    reduction->SetValue(reduction_start, 0, 20.0f);
    reduction->SetValue(reduction_end, 0, 40.0f);

    Lnt4Lib::LineSetSettings record;
    record.hiddenSizeReduction = std::make_shared<Lnt4Lib::ReductionSettings>();
    FillLineSetSettings(*lineset, record, 0);
    EXPECT_EQ(record.id, 5);
    EXPECT_EQ(record.visibleSizeReduction, nullptr);
    ASSERT_NE(record.visibleAlphaReduction, nullptr);
    EXPECT_FLOAT_EQ(record.visibleAlphaReduction->start, 20.0f);
    EXPECT_FLOAT_EQ(record.visibleAlphaReduction->end, 40.0f);
    EXPECT_EQ(record.hiddenSizeReduction, nullptr);  // a stale record does not survive

    // Switched on without a reduction map: nothing.
    lineset->SetReduction(Half::Visible, 1, nullptr);
    FillLineSetSettings(*lineset, record, 0);
    EXPECT_EQ(record.visibleAlphaReduction, nullptr);
}

TEST_F(LinesetTest, CloneCarriesOneAttributeWithTheSourceValues) {
    Lnt4UserDefined* attribute = FindUserDefined(lineset.get());
    ASSERT_NE(attribute, nullptr);
    attribute->GetParamBlock(0)->SetValue(userdefined_comment, 0, L"front lines");
    Main()->SetValue(lineset_name, 0, L"Outlines");
    Edges(Half::Hidden)->SetValue(lineset_edgeOutline, 0, 1);

    DefaultRemapDir remap;
    Owned<Lnt4Lineset> clone(static_cast<Lnt4Lineset*>(lineset->Clone(remap)));
    ASSERT_TRUE(clone);
    ASSERT_NE(clone->GetCustAttribContainer(), nullptr);
    ASSERT_EQ(clone->GetCustAttribContainer()->GetNumCustAttribs(), 1);
    Lnt4UserDefined* copied = FindUserDefined(clone.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, attribute);
    EXPECT_STREQ(copied->GetParamBlock(0)->GetStr(userdefined_comment), L"front lines");

    EXPECT_EQ(clone->GetName(), L"Outlines");
    EXPECT_NE(clone->GetParamBlock(0), lineset->GetParamBlock(0));
    EXPECT_EQ(clone->GetParamBlockByID(lineset_edgeHidden_block)->GetInt(lineset_edgeOutline), 1);
    for (const Half half : Lnt4Lib::Halves)
        EXPECT_NE(clone->GetMainBrush(half), nullptr);
    // The source keeps its own attribute.
    EXPECT_EQ(lineset->GetCustAttribContainer()->GetNumCustAttribs(), 1);
}

TEST_F(LinesetTest, CloneOfALinesetWithoutAttributeGetsOne) {
    Owned<Lnt4Lineset> loaded(static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(TRUE)));
    DefaultRemapDir remap;
    Owned<Lnt4Lineset> clone(static_cast<Lnt4Lineset*>(loaded->Clone(remap)));
    ASSERT_NE(clone->GetCustAttribContainer(), nullptr);
    EXPECT_EQ(clone->GetCustAttribContainer()->GetNumCustAttribs(), 1);
    EXPECT_NE(FindUserDefined(clone.get()), nullptr);
}

TEST_F(LinesetTest, ObjectAndMaterialLists) {
    INode* a = host::CreateNode(L"a");
    INode* b = host::CreateNode(L"b");
    EXPECT_FALSE(lineset->HasTargets(0));
    lineset->AddObjects(Tab<INode*>());
    EXPECT_EQ(lineset->GetObjects().Count(), 0);

    Tab<INode*> nodes;
    nodes.Append(1, &a);
    nodes.Append(1, &b);
    lineset->AddObjects(nodes);
    ASSERT_EQ(lineset->GetObjects().Count(), 2);
    EXPECT_TRUE(lineset->HasTargets(0));

    // A node deleted from the scene leaves no empty entry behind.
    host::DeleteNode(b);
    Tab<INode*> objects = lineset->GetObjects();
    ASSERT_EQ(objects.Count(), 1);
    EXPECT_EQ(objects[0], a);

    lineset->RemoveObjects(Tab<INode*>());
    EXPECT_EQ(lineset->GetObjects().Count(), 1);
    Tab<INode*> removed;
    removed.Append(1, &a);
    lineset->RemoveObjects(removed);
    EXPECT_EQ(lineset->GetObjects().Count(), 0);
    EXPECT_FALSE(lineset->HasTargets(0));
}

TEST_F(LinesetTest, DeletingManyNodesKeepsTheOthersInOrder) {
    std::vector<INode*> nodes;
    Tab<INode*> listed;
    for (int k = 0; k < 40; ++k) {
        nodes.push_back(host::CreateNode((L"n" + std::to_wstring(k)).c_str()));
        listed.Append(1, &nodes.back());
    }
    listed.Append(1, &nodes[5]);  // listed twice
    lineset->AddObjects(listed);

    // From the back, from the front and from the middle.
    for (int k : {39, 0, 5, 20, 2, 38, 1})
        host::DeleteNode(nodes[static_cast<std::size_t>(k)]);
    std::vector<INode*> expected;
    for (int k = 0; k < 40; ++k)
        if (k != 39 && k != 0 && k != 5 && k != 20 && k != 2 && k != 38 && k != 1)
            expected.push_back(nodes[static_cast<std::size_t>(k)]);
    Tab<INode*> objects = lineset->GetObjects();
    EXPECT_EQ(std::vector<INode*>(objects.begin(), objects.end()), expected);

    host::ResetScene();
    EXPECT_EQ(lineset->GetObjects().Count(), 0);
    EXPECT_FALSE(lineset->HasTargets(0));
}

// Emptying the first entry closes the gap and moves the second into it while the node is
// still being cleared from the list; it must go too, not stay pointing at the deleted node.
TEST_F(LinesetTest, ANodeListedTwiceInARowLeavesTheListWhenDeleted) {
    INode* a = host::CreateNode(L"a");
    INode* b = host::CreateNode(L"b");
    Tab<INode*> listed;
    for (INode* node : std::initializer_list<INode*>{a, a, b})
        listed.Append(1, &node);
    lineset->AddObjects(listed);
    host::DeleteNode(a);
    Tab<INode*> objects = lineset->GetObjects();
    EXPECT_EQ(std::vector<INode*>(objects.begin(), objects.end()), std::vector<INode*>{b});
}

TEST_F(LinesetTest, UndoOfARemovalBringsTheObjectsBack) {
    host::ClearUndo();
    Tab<INode*> listed;
    for (const wchar_t* name : {L"a", L"b", L"c", L"d"}) {
        INode* node = host::CreateNode(name);
        listed.Append(1, &node);
    }
    lineset->AddObjects(listed);
    Tab<INode*> removed;
    removed.Append(1, &listed[1]);
    removed.Append(1, &listed[3]);
    theHold.Begin();
    lineset->RemoveObjects(removed);
    theHold.Accept(L"Remove");
    ASSERT_EQ(lineset->GetObjects().Count(), 2);

    ASSERT_TRUE(host::Undo());
    Tab<INode*> objects = lineset->GetObjects();
    EXPECT_EQ(std::vector<INode*>(objects.begin(), objects.end()),
              std::vector<INode*>(listed.begin(), listed.end()));
    ASSERT_TRUE(host::Redo());
    objects = lineset->GetObjects();
    EXPECT_EQ(std::vector<INode*>(objects.begin(), objects.end()),
              (std::vector<INode*>{listed[0], listed[2]}));
    host::ClearUndo();
}

TEST_F(LinesetTest, TableParametersWithoutABlock) {
    EXPECT_EQ(GetNodeTabParam(nullptr, lineset_objects).Count(), 0);
    EXPECT_EQ(SetMtlTabParam(Tab<Mtl*>(), nullptr, lineset_mtls), 0);
    INode* a = host::CreateNode(L"a");
    Tab<INode*> nodes;
    nodes.Append(1, &a);
    EXPECT_EQ(SetNodeTabParam(nodes, Main(), lineset_objects), 1);
    AppendNodeTabParam(nodes, Main(), lineset_objects);
    EXPECT_EQ(GetNodeTabParam(Main(), lineset_objects).Count(), 2);
}

TEST_F(LinesetTest, NumberedName) {
    lineset->SetNumberedName(3);
    EXPECT_EQ(lineset->GetName(), L"Set3");
}

TEST_F(LinesetTest, NewBrushesAndReductionsAreNumberedBySlot) {
    // Slot order: main brush, then kinds 0 to 7; normal-angle, wire and selected edges are
    // numbered 8, 9 and 7.
    const int numbers[] = {1, 2, 3, 4, 5, 6, 8, 9, 7};
    for (const Half half : Lnt4Lib::Halves) {
        for (int slot = 0; slot < 9; ++slot) {
            SCOPED_TRACE(slot);
            auto* brush =
                dynamic_cast<Lnt4Brush*>(lineset->GetReference(Refs::HalfBase(half) + slot));
            ASSERT_NE(brush, nullptr);
            const std::wstring n = std::to_wstring(numbers[slot]);
            EXPECT_EQ(std::wstring(brush->GetName().data()), L"Brush Settings#" + n);
            ASSERT_NE(brush->GetDetail(), nullptr);
            EXPECT_EQ(std::wstring(brush->GetDetail()->GetName().data()), L"Brush Details#" + n);
        }
        EXPECT_EQ(lineset->GetReduction(half, 0)->GetName(), L"Reduction Settings#1");
        EXPECT_EQ(lineset->GetReduction(half, 1)->GetName(), L"Reduction Settings#2");
    }
}

TEST_F(LinesetTest, CloneClonesItsBrushesAndReductions) {
    lineset->GetMainBrush(Half::Visible)->GetParamBlock(0)->SetValue(brush_size, 0, 4.0f);
    // One brush in two slots stays one brush in the clone.
    lineset->SetSpecificBrush(Half::Visible, 2, lineset->GetMainBrush(Half::Visible));
    DefaultRemapDir remap;
    Owned<Lnt4Lineset> clone(static_cast<Lnt4Lineset*>(lineset->Clone(remap)));
    ASSERT_TRUE(clone);
    for (const Half half : Lnt4Lib::Halves) {
        for (int slot = 0; slot < 9; ++slot) {
            SCOPED_TRACE(slot);
            const int ref = Refs::HalfBase(half) + slot;
            auto* source = dynamic_cast<Lnt4Brush*>(lineset->GetReference(ref));
            auto* copy = dynamic_cast<Lnt4Brush*>(clone->GetReference(ref));
            ASSERT_NE(copy, nullptr);
            EXPECT_NE(copy, source);
            EXPECT_EQ(copy->GetName(), source->GetName() + L"_");
            EXPECT_NE(copy->GetDetail(), source->GetDetail());
        }
        for (int index : {0, 1}) {
            ASSERT_NE(clone->GetReduction(half, index), nullptr);
            EXPECT_NE(clone->GetReduction(half, index), lineset->GetReduction(half, index));
            EXPECT_EQ(clone->GetReduction(half, index)->GetName(),
                      lineset->GetReduction(half, index)->GetName() + L"_");
        }
    }
    EXPECT_FLOAT_EQ(clone->GetMainBrush(Half::Visible)->GetParamBlock(0)->GetFloat(brush_size),
                    4.0f);
    EXPECT_EQ(clone->GetSpecificBrush(Half::Visible, 2), clone->GetMainBrush(Half::Visible));
}

TEST_F(LinesetTest, RecordsComeFromTheBrushesInUse) {
    Edges(Half::Visible)->SetValue(lineset_specificObjectEnable, 0, 1);
    Lnt4Brush* main = lineset->GetMainBrush(Half::Visible);
    Lnt4Brush* object = Specific(Half::Visible, 1);
    main->GetParamBlock(0)->SetValue(brush_size, 0, 3.0f);
    Color colour(1.0f, 0.0f, 0.0f);
    object->GetParamBlock(0)->SetValue(brush_color, 0, colour);
    object->GetDetail()
        ->GetParamBlock(Lnt4BrushDetail::StrokeBlockRef)
        ->SetValue(brushdetail_strokeSplitAngle, 0, 30.0f);
    object->GetDetail()
        ->GetParamBlock(Lnt4BrushDetail::StrokeBlockRef)
        ->SetValue(brushdetail_strokeStyle, 0, 1);

    Lnt4Lib::LineSetSettings draw;
    FillLineSetSettings(*lineset, draw, 0);
    Lnt4Lib::LineSetConnectSettings connect;
    FillLineSetConnectSettings(*lineset, connect, 0);
    // Outlines use the main brush (slot 0), object edges their own (slot 1).
    EXPECT_EQ(connect.visibleBrushIndex[0], 0);
    EXPECT_EQ(connect.visibleBrushIndex[1], 1);
    EXPECT_FLOAT_EQ(draw.visibleBrushes[0].size, 3.0f);
    EXPECT_EQ(draw.visibleBrushes[0].strokeStyle, Lnt4Lib::StrokeStyle::Solid);
    EXPECT_EQ(draw.visibleBrushes[1].color, (Lnt4Lib::ColorFloat{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(draw.visibleBrushes[1].strokeStyle, Lnt4Lib::StrokeStyle::Dashed);
    EXPECT_FLOAT_EQ(connect.visibleBrushLinks[0].strokeSplitAngle, 90.0f);
    EXPECT_FLOAT_EQ(connect.visibleBrushLinks[1].strokeSplitAngle, 30.0f);
    // Slots without a brush keep the engine's defaults.
    EXPECT_FLOAT_EQ(draw.visibleBrushes[2].size, Lnt4Lib::BrushSettings{}.size);
    EXPECT_EQ(connect.visibleBrushLinks[2], Lnt4Lib::BrushLinkSettings{});
}

TEST_F(LinesetTest, BrushBySelectorAndEmbeddedRollout) {
    EXPECT_EQ(lineset->GetBrushOfSelector(0), lineset->GetMainBrush(Half::Visible));
    EXPECT_EQ(lineset->GetBrushOfSelector(1), lineset->GetMainBrush(Half::Hidden));
    EXPECT_EQ(lineset->GetBrushOfSelector(2), nullptr);
    Lnt4Brush* other = Specific(Half::Visible, 4);
    lineset->SetBrushOfSelector(1, other);
    EXPECT_EQ(lineset->GetMainBrush(Half::Hidden), other);
    lineset->SetBrushOfSelector(-1, nullptr);  // ignored
    EXPECT_EQ(lineset->GetBrushOfSelector(0), lineset->GetMainBrush(Half::Visible));
    // The line set's own rollouts do not exist yet.
    EXPECT_EQ(lineset->GetEmbeddedBrushRolloutMap(), nullptr);
}

// A scene may hold thousands of line sets, each with eighteen brushes, their details and
// four reductions (well over a hundred parameter blocks): a line set with its default
// sub-objects must stay near 100 KB of heap, or 10,000 of them would not fit in 1 GB.
TEST_F(LinesetTest, ALinesetWithItsBrushesCostsAboutAHundredKilobytes) {
    constexpr int Made = 50;
    std::vector<Owned<Lnt4Lineset>> made;
    made.reserve(Made);
    const std::size_t before = mallinfo2().uordblks;
    for (int k = 0; k < Made; ++k)
        made.emplace_back(static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE)));
    const std::size_t perLineset = (mallinfo2().uordblks - before) / Made;
    ASSERT_NE(made.back().get(), nullptr);
    EXPECT_EQ(made.back()->GetName(), L"New Lineset");
    EXPECT_LE(perLineset, 112u * 1024u) << "heap bytes per line set";
}

}  // namespace
