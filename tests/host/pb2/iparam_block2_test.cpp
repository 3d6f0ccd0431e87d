#include "host/pb2/iparam_block2.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "host/pb2/param_block_desc2.h"
#include "host/pb2/pb_accessor.h"
#include "host/ref/hold.h"
#include "host/ref/remap_dir.h"
#include "host/scene/mtl.h"
#include "host/scene/scene_node.h"
#include "host/testkit/plain_mtl.h"

namespace {

enum : ParamID {
    pInt = 0,
    pFloat,
    pColor,
    pPoint,
    pBool,
    pName,
    pNode,
    pMtl,
    pMap,
    pIntTab,
    pTargets,
    pPlainNodes,
    pBools,
    pNarrowed,
};

// A target that counts its deletions and clones into a new one.
class CountedTarget : public ReferenceTarget {
public:
    explicit CountedTarget(int* deletions) : deletions(deletions) {}
    ~CountedTarget() override { ++*deletions; }
    ReferenceTarget* Clone(RemapDir&) override { return new CountedTarget(deletions); }

private:
    int* deletions;
};

struct TabEvent {
    tab_changes change;
    int at;
    int count;
    int size;  // the table's count when reported
    bool operator==(const TabEvent&) const = default;
};

class Accessor : public PBAccessor {
public:
    void Get(PB2Value&, ReferenceMaker*, ParamID id, int, TimeValue, Interval& valid) override {
        if (id == pNarrowed) valid &= Interval(0, 10);
    }
    // Clamps negative ints, to show the accessor can change what is stored.
    void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue) override {
        sets.push_back({id, tabIndex});
        setOwner = owner;
        if (id == pInt && v.i < 0) v.i = 0;
    }
    void TabChanged(tab_changes change, Tab<PB2Value>* tab, ReferenceMaker* owner, ParamID, int at,
                    int count) override {
        events.push_back({change, at, count, tab->Count()});
        tabOwner = owner;
    }

    std::vector<std::pair<ParamID, int>> sets;
    std::vector<TabEvent> events;
    ReferenceMaker* setOwner = nullptr;
    ReferenceMaker* tabOwner = nullptr;
};

struct Heard {
    RefMessage message;
    ParamID lastId;
    int lastTabIndex;
    bool operator==(const Heard&) const = default;
};

// Reference 0 holds the block, reference 1 the map the block keeps in its owner.
class ListeningOwner : public ReferenceTarget {
public:
    ~ListeningOwner() override { DeleteAllRefs(); }
    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override { return refs[i]; }
    void SetReference(int i, RefTargetHandle t) override { refs[i] = t; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle target, PartID&, RefMessage message,
                               BOOL) override {
        if (target == refs[0]) {
            auto* b = static_cast<IParamBlock2*>(refs[0]);
            heard.push_back({message, b->LastNotifyParamID(), b->LastNotifyTabIndex()});
        }
        return REF_SUCCEED;
    }
    ReferenceTarget* refs[2] = {};
    std::vector<Heard> heard;
};

class ParamBlock : public ::testing::Test {
protected:
    ParamBlock()
        : desc(2, L"main", 0, nullptr, P_AUTO_CONSTRUCT, 0, pInt, L"", TYPE_INT, 0, 0, p_default, 5,
               p_accessor, &accessor, p_end, pFloat, L"", TYPE_FLOAT, P_ANIMATABLE, 0, p_default,
               0.5f, p_end, pColor, L"", TYPE_RGBA, 0, 0, p_default, Color(1.0f, 0.5f, 0.0f), p_end,
               pPoint, L"", TYPE_POINT3, 0, 0, p_end, pBool, L"", TYPE_BOOL, 0, 0, p_default, true,
               p_end, pName, L"", TYPE_STRING, 0, 0, p_default, L"New Lineset", p_end, pNode, L"",
               TYPE_INODE, 0, 0, p_end, pMtl, L"", TYPE_MTL, 0, 0, p_end, pMap, L"", TYPE_TEXMAP,
               P_OWNERS_REF, 0, p_refno, 1, p_subtexno, 0, p_end, pIntTab, L"", TYPE_INT_TAB, 2,
               P_VARIABLE_SIZE, 0, p_default, 4, p_accessor, &accessor, p_end, pTargets, L"",
               TYPE_REFTARG_TAB, 0, P_VARIABLE_SIZE, 0, p_accessor, &accessor, p_end, pPlainNodes,
               L"", TYPE_INODE_TAB, 0, P_VARIABLE_SIZE | P_NO_REF, 0, p_end, pBools, L"",
               TYPE_BOOL_TAB, 8, 0, 0, p_end, pNarrowed, L"", TYPE_FLOAT, 0, 0, p_accessor,
               &accessor, p_end, p_end) {}

    void SetUp() override {
        host::ClearUndo();
        block = CreateParameterBlock2(&desc, &owner);
        ASSERT_EQ(owner.ReplaceReference(0, block), REF_SUCCEED);
        owner.heard.clear();
    }
    void TearDown() override { host::ClearUndo(); }

    std::vector<int> Ints(ParamID id) {
        std::vector<int> out;
        for (int k = 0; k < block->Count(id); ++k)
            out.push_back(block->GetInt(id, 0, k));
        return out;
    }
    CountedTarget* NewThing() {
        return new CountedTarget(&deletions);
    }  // deleted by the reference system

    Accessor accessor;
    ParamBlockDesc2 desc;
    ListeningOwner owner;
    IParamBlock2* block = nullptr;
    int deletions = 0;
};

TEST_F(ParamBlock, StartsFromTheCurrentDefaults) {
    EXPECT_EQ(block->ID(), 2);
    EXPECT_EQ(block->GetDesc(), &desc);
    EXPECT_EQ(block->SuperClassID(), PARAMETER_BLOCK2_CLASS_ID);
    EXPECT_EQ(block->GetOwner(), &owner);
    EXPECT_EQ(block->GetInt(pInt), 5);
    EXPECT_EQ(block->GetFloat(pFloat), 0.5f);
    EXPECT_EQ(block->GetColor(pColor), Color(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(block->GetInt(pBool), 1);
    EXPECT_STREQ(block->GetStr(pName), L"New Lineset");
    EXPECT_EQ(block->GetINode(pNode), nullptr);
    EXPECT_EQ(Ints(pIntTab), (std::vector<int>{4, 4}));
    EXPECT_EQ(block->Count(pBools), 8);
    EXPECT_EQ(block->Count(pTargets), 0);
    EXPECT_EQ(block->Count(pInt), 0);  // not a table

    desc.ParamOption(pInt, p_default, 11, p_end);
    IParamBlock2* second = CreateParameterBlock2(&desc, nullptr);
    EXPECT_EQ(second->GetInt(pInt), 11);
    second->DeleteThis();
}

TEST_F(ParamBlock, TypedValuesRoundTrip) {
    INode* node = new host::SceneNode();  // deleted when the block lets it go
    Mtl* mtl = new host::PlainMtl();
    EXPECT_TRUE(block->SetValue(pInt, 0, 42));
    EXPECT_TRUE(block->SetValue(pFloat, 0, 1.25f));
    Color colour(0.1f, 0.2f, 0.3f);
    Point3 point(1, 2, 3);
    EXPECT_TRUE(block->SetValue(pColor, 0, colour));
    EXPECT_TRUE(block->SetValue(pPoint, 0, point));
    EXPECT_TRUE(block->SetValue(pBool, 0, FALSE));
    EXPECT_TRUE(block->SetValue(pName, 0, L"Outline \U0001F600"));
    EXPECT_TRUE(block->SetValue(pNode, 0, node));
    EXPECT_TRUE(block->SetValue(pMtl, 0, mtl));
    EXPECT_TRUE(block->SetValue(pBools, 0, TRUE, 7));

    Interval valid = FOREVER;
    int i = 0;
    float f = 0;
    Color c;
    Point3 p;
    const MCHAR* s = nullptr;
    INode* n = nullptr;
    Mtl* m = nullptr;
    EXPECT_TRUE(block->GetValue(pInt, 0, i, valid));
    EXPECT_TRUE(block->GetValue(pFloat, 0, f, valid));
    EXPECT_TRUE(block->GetValue(pColor, 0, c, valid));
    EXPECT_TRUE(block->GetValue(pPoint, 0, p, valid));
    EXPECT_TRUE(block->GetValue(pName, 0, s, valid));
    EXPECT_TRUE(block->GetValue(pNode, 0, n, valid));
    EXPECT_TRUE(block->GetValue(pMtl, 0, m, valid));
    EXPECT_EQ(i, 42);
    EXPECT_EQ(f, 1.25f);
    EXPECT_EQ(c, Color(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(p, Point3(1, 2, 3));
    EXPECT_STREQ(s, L"Outline \U0001F600");
    EXPECT_EQ(n, node);
    EXPECT_EQ(m, mtl);
    EXPECT_EQ(block->GetInt(pBool), 0);
    EXPECT_EQ(block->GetInt(pBools, 0, 7), 1);
    EXPECT_EQ(block->GetMtl(pMtl), mtl);
    EXPECT_EQ(valid, FOREVER);
    EXPECT_TRUE(block->SetValue(pNode, 0, static_cast<ReferenceTarget*>(nullptr)));
    EXPECT_EQ(block->GetINode(pNode), nullptr);
    EXPECT_FALSE(block->SetValue(pInt, 0, static_cast<ReferenceTarget*>(nullptr)));
    // Numbers convert between int and float.
    EXPECT_TRUE(block->SetValue(pFloat, 0, 3));
    EXPECT_EQ(block->GetFloat(pFloat), 3.0f);
    EXPECT_EQ(block->GetInt(pFloat), 3);
}

TEST_F(ParamBlock, AValueOfAnotherKindOrABadEntryIsRefused) {
    Interval valid = FOREVER;
    const MCHAR* s = L"kept";
    int i = -7;
    EXPECT_FALSE(block->SetValue(pColor, 0, 3));
    EXPECT_FALSE(block->SetValue(pInt, 0, L"text"));
    Point3 ones(1, 1, 1);
    EXPECT_FALSE(block->SetValue(pName, 0, ones));
    EXPECT_FALSE(block->SetValue(99, 0, 1));
    EXPECT_FALSE(block->SetValue(pIntTab, 0, 1, 2));
    EXPECT_FALSE(block->SetValue(pIntTab, 0, 1, -1));
    EXPECT_FALSE(block->GetValue(pInt, 0, s, valid));
    EXPECT_FALSE(block->GetValue(pName, 0, i, valid));
    EXPECT_FALSE(block->GetValue(pIntTab, 0, i, valid, 2));
    EXPECT_STREQ(s, L"kept");
    EXPECT_EQ(i, -7);
    EXPECT_EQ(block->GetColor(pColor), Color(1.0f, 0.5f, 0.0f));
    EXPECT_TRUE(owner.heard.empty());
    EXPECT_TRUE(accessor.sets.empty());
}

TEST_F(ParamBlock, ReadsNarrowTheValidity) {
    Interval valid(-100, 100);
    EXPECT_EQ(block->GetFloat(pFloat, 0, valid), 0.5f);
    EXPECT_EQ(valid, Interval(-100, 100));
    block->GetFloat(pNarrowed, 0, valid);
    EXPECT_EQ(valid, Interval(0, 10));
    float f = 0;
    Interval other(5, 50);
    block->GetValue(pNarrowed, 0, f, other);
    EXPECT_EQ(other, Interval(5, 10));
    Interval never = NEVER;
    block->GetValue(pFloat, 0, f, never);
    EXPECT_EQ(never, NEVER);
}

// Only sets of animatable parameters in animate mode key them, at the time of the set.
TEST_F(ParamBlock, AnimateModeKeysAnimatableParametersAtTheSetTime) {
    block->SetValue(pFloat, 10, 1.0f);
    EXPECT_FALSE(block->KeyFrameAtTime(pFloat, 10));
    host::SetAnimateMode(true);
    block->SetValue(pFloat, 10, 2.0f);
    Color blue(0, 0, 1);
    block->SetValue(pColor, 10, blue);
    host::SetAnimateMode(false);
    EXPECT_TRUE(block->KeyFrameAtTime(pFloat, 10));
    EXPECT_FALSE(block->KeyFrameAtTime(pFloat, 0));
    EXPECT_FALSE(block->KeyFrameAtTime(pColor, 10));
    EXPECT_FALSE(block->KeyFrameAtTime(999, 10));
}

TEST_F(ParamBlock, EverySetNotifiesTheOwnerWithTheParameter) {
    block->SetValue(pFloat, 0, 2.0f);
    block->SetValue(pFloat, 0, 2.0f);  // unchanged, still reported
    block->SetValue(pIntTab, 0, 9, 1);
    const std::vector<Heard> expected = {
        {REFMSG_CHANGE, pFloat, -1}, {REFMSG_CHANGE, pFloat, -1}, {REFMSG_CHANGE, pIntTab, 1}};
    EXPECT_EQ(owner.heard, expected);
    EXPECT_EQ(block->LastNotifyParamID(), pIntTab);
    EXPECT_EQ(block->LastNotifyTabIndex(), 1);
}

TEST_F(ParamBlock, TheAccessorsSetRunsForExplicitSetsOnly) {
    block->SetValue(pInt, 0, -3);
    EXPECT_EQ(block->GetInt(pInt), 0);  // the accessor changed what was stored
    block->SetValue(pIntTab, 0, 8, 1);
    const std::vector<std::pair<ParamID, int>> explicitSets = {{pInt, 0}, {pIntTab, 1}};
    EXPECT_EQ(accessor.sets, explicitSets);
    EXPECT_EQ(accessor.setOwner, &owner);

    theHold.Begin();
    block->SetValue(pInt, 0, 6);
    theHold.Accept(L"Param Change");
    accessor.sets.clear();
    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(host::Redo());
    {
        // A clone copies the values; it sets nothing.
        ListeningOwner other;
        DefaultRemapDir remap;
        other.ReplaceReference(0, remap.CloneRef(block));
    }
    block->ResetAll();
    EXPECT_TRUE(accessor.sets.empty());
    EXPECT_EQ(block->GetInt(pInt), 5);
}

TEST_F(ParamBlock, AChangingSetIsOneUndoRecord) {
    const int puts = theHold.GetGlobalPutCount();
    theHold.Begin();
    block->SetValue(pFloat, 0, 0.5f);  // unchanged: no record
    EXPECT_EQ(theHold.GetGlobalPutCount(), puts);
    block->SetValue(pFloat, 0, 2.0f);
    EXPECT_EQ(theHold.GetGlobalPutCount(), puts + 1);
    theHold.Accept(L"Param Change");

    owner.heard.clear();
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(block->GetFloat(pFloat), 0.5f);
    EXPECT_EQ(owner.heard, (std::vector<Heard>{{REFMSG_CHANGE, pFloat, -1}}));
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(block->GetFloat(pFloat), 2.0f);
}

// A block keeps its own copy of a text it is given; a text read from it points into the
// block and stays readable after the value moves on, as undo records need.
TEST_F(ParamBlock, TextsAreTheBlocksOwn) {
    std::wstring lent = L"Outline";
    theHold.Begin();
    ASSERT_TRUE(block->SetValue(pName, 0, lent.c_str()));
    theHold.Accept(L"Param Change");
    lent.assign(L"changed by the caller after the set");
    EXPECT_STREQ(block->GetStr(pName), L"Outline");

    const MCHAR* read = block->GetStr(pName);
    PB2Value v;
    Interval valid = FOREVER;
    ASSERT_TRUE(block->GetPB2Value(pName, 0, v, valid));
    EXPECT_EQ(v.s, read);
    ASSERT_TRUE(block->SetValue(pName, 0, L"Second"));
    EXPECT_STREQ(read, L"Outline");
    ASSERT_TRUE(host::Undo());
    EXPECT_STREQ(block->GetStr(pName), L"New Lineset");

    // The empty text is none, and so is a null one.
    ASSERT_TRUE(block->SetValue(pName, 0, L""));
    ASSERT_TRUE(block->GetPB2Value(pName, 0, v, valid));
    EXPECT_EQ(v.s, nullptr);
    EXPECT_STREQ(block->GetStr(pName), L"");
    ASSERT_TRUE(block->SetValue(pName, 0, L"Third"));
    ASSERT_TRUE(block->SetValue(pName, 0, static_cast<const MCHAR*>(nullptr)));
    EXPECT_STREQ(block->GetStr(pName), L"");
}

TEST_F(ParamBlock, TableEditsReportTheirChangeAndUndoReportsTheInverse) {
    const int start[] = {1, 2, 3};
    block->SetCount(pIntTab, 0);
    block->Append(pIntTab, 3, start);
    const int two[] = {7, 8};
    struct Case {
        const char* name;
        std::function<int()> edit;
        int answer;
        std::vector<int> after;
        TabEvent done;
        TabEvent undone;
    };
    const std::vector<Case> cases = {
        {"insert",
         [&] { return block->Insert(pIntTab, 1, 2, two); },
         1,
         {1, 7, 8, 2, 3},
         {tab_insert, 1, 2, 5},
         {tab_delete, 1, 2, 3}},
        {"append",
         [&] { return block->Append(pIntTab, 2, two); },
         3,
         {1, 2, 3, 7, 8},
         {tab_append, 3, 2, 5},
         {tab_delete, 3, 2, 3}},
        {"delete",
         [&] { return block->Delete(pIntTab, 0, 2); },
         2,
         {3},
         {tab_delete, 0, 2, 1},
         {tab_insert, 0, 2, 3}},
        {"set count",
         [&] { return block->SetCount(pIntTab, 5); },
         5,
         {1, 2, 3, 4, 4},
         {tab_setcount, 0, 5, 5},
         {tab_setcount, 0, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accessor.events.clear();
        theHold.Begin();
        EXPECT_EQ(c.edit(), c.answer);
        theHold.Accept(L"Param Change");
        EXPECT_EQ(Ints(pIntTab), c.after);
        EXPECT_EQ(accessor.events, std::vector<TabEvent>{c.done});
        EXPECT_EQ(block->LastNotifyParamID(), pIntTab);

        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(Ints(pIntTab), (std::vector<int>{1, 2, 3}));
        ASSERT_TRUE(host::Redo());
        EXPECT_EQ(Ints(pIntTab), c.after);
        EXPECT_EQ(accessor.events, (std::vector<TabEvent>{c.done, c.undone, c.done}));
        ASSERT_TRUE(host::Undo());
    }
    EXPECT_EQ(accessor.tabOwner, &owner);
}

TEST_F(ParamBlock, UndoOfAnEntrySetTellsMirrorsToRebuild) {
    theHold.Begin();
    block->SetValue(pIntTab, 0, 9, 1);
    theHold.Accept(L"Param Change");
    EXPECT_TRUE(accessor.events.empty());  // an explicit set goes through Set
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Ints(pIntTab), (std::vector<int>{4, 4}));
    EXPECT_EQ(accessor.events, (std::vector<TabEvent>{{tab_setcount, 0, 2, 2}}));
    EXPECT_EQ(block->LastNotifyTabIndex(), 1);
}

TEST_F(ParamBlock, BadTableEditsChangeNothing) {
    const int one[] = {1};
    EXPECT_EQ(block->Insert(pIntTab, 3, 1, one), -1);
    EXPECT_EQ(block->Insert(pIntTab, -1, 1, one), -1);
    EXPECT_EQ(block->Insert(pIntTab, 0, -1, one), -1);
    EXPECT_EQ(block->Delete(pIntTab, 1, 2), -1);
    EXPECT_EQ(block->Delete(pIntTab, -1, 1), -1);
    EXPECT_EQ(block->SetCount(pIntTab, -1), -1);
    EXPECT_EQ(block->Append(pInt, 1, one), -1);  // not a table
    EXPECT_EQ(block->Append(pName, 1, one), -1);
    EXPECT_EQ(Ints(pIntTab), (std::vector<int>{4, 4}));
    EXPECT_TRUE(accessor.events.empty());
    EXPECT_TRUE(owner.heard.empty());
}

// The float form is the one the block's interface declares (with room to reserve, which
// the block's tables do not need): values go in converted to the table's type.
TEST_F(ParamBlock, FloatsAppendConvertedAndTheReservedRoomChangesNothing) {
    float values[] = {2.9f, -1.5f};
    EXPECT_EQ(block->Append(pIntTab, 2, values, 8), 2);
    EXPECT_EQ(Ints(pIntTab), (std::vector<int>{4, 4, 2, -1}));
    EXPECT_EQ(block->Count(pIntTab), 4);
    EXPECT_EQ(block->Append(pFloat, 1, values), -1);  // not a table
    EXPECT_EQ(block->Append(pName, 1, values), -1);
    EXPECT_EQ(block->GetFloat(pFloat), 0.5f);
}

TEST_F(ParamBlock, ResetAllReturnsToTheResetDefaultsAndKeepsTheOwnersReferences) {
    CountedTarget* map = NewThing();
    block->SetValue(pMap, 0, map);
    block->SetValue(pFloat, 0, 9.0f);
    block->SetValue(pName, 0, L"Soft");
    const int three[] = {1, 2, 3};
    block->Append(pIntTab, 3, three);
    desc.GetParamDef(pFloat)->cur_def.f = 0.25f;
    accessor.events.clear();

    block->ResetAll();
    EXPECT_EQ(block->GetFloat(pFloat), 0.25f);
    EXPECT_STREQ(block->GetStr(pName), L"New Lineset");
    EXPECT_EQ(Ints(pIntTab), (std::vector<int>{4, 4}));
    // Mirrors of the table see every old entry go and the new ones come.
    EXPECT_EQ(accessor.events,
              (std::vector<TabEvent>{{tab_delete, 0, 5, 0}, {tab_append, 0, 2, 2}}));
    EXPECT_EQ(block->GetReferenceTarget(pMap), map);
    EXPECT_EQ(owner.refs[1], map);
    EXPECT_EQ(block->LastNotifyParamID(), -1);
}

TEST_F(ParamBlock, OwnersReferenceParametersLiveInTheOwner) {
    CountedTarget* map = NewThing();
    EXPECT_TRUE(block->SetValue(pMap, 0, map));
    EXPECT_EQ(owner.refs[1], map);
    EXPECT_EQ(host::Dependents(map), std::vector<ReferenceMaker*>{&owner});
    EXPECT_EQ(block->GetTexmap<CountedTarget>(pMap), map);
    EXPECT_EQ(block->FindRef(map), -1);  // not held by the block itself
}

TEST_F(ParamBlock, ReferenceTablesHoldTheirTargetsAndPlainTablesDoNot) {
    CountedTarget* a = NewThing();
    CountedTarget* b = NewThing();
    ReferenceTarget* both[] = {a, b};
    EXPECT_EQ(block->Append(pTargets, 2, both), 0);
    EXPECT_EQ(host::Dependents(a), std::vector<ReferenceMaker*>{block});
    // One reference per node and material value, then the table's entries.
    EXPECT_EQ(block->NumRefs(), 4);
    EXPECT_EQ(block->GetReference(3), b);

    CountedTarget plain(&deletions);
    CountedTarget* plainPtr = &plain;
    EXPECT_EQ(block->Append(pPlainNodes, 1, &plainPtr), 0);
    EXPECT_EQ(block->GetReferenceTarget(pPlainNodes, 0, 0), &plain);
    EXPECT_FALSE(plain.HasDependents());

    // A target nobody else holds goes with its entry.
    EXPECT_EQ(block->Delete(pTargets, 0, 1), 1);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(block->GetReferenceTarget(pTargets, 0, 0), b);
    block->Delete(pPlainNodes, 0, 1);
}

TEST_F(ParamBlock, UndoOfATableDeleteBringsItsTargetBack) {
    CountedTarget* a = NewThing();
    block->Append(pTargets, 1, reinterpret_cast<ReferenceTarget* const*>(&a));
    theHold.Begin();
    block->Delete(pTargets, 0, 1);
    theHold.Accept(L"Param Change");
    EXPECT_EQ(deletions, 0);  // the undo step keeps it
    ASSERT_TRUE(host::Undo());
    ASSERT_EQ(block->Count(pTargets), 1);
    EXPECT_EQ(block->GetReferenceTarget(pTargets, 0, 0), a);
    EXPECT_EQ(host::Dependents(a), std::vector<ReferenceMaker*>{block});
    host::ClearUndo();
    EXPECT_EQ(deletions, 0);
}

TEST_F(ParamBlock, SeveralReferenceTableEditsUndoAndRedoAsOneStep) {
    std::vector<ReferenceTarget*> start;
    for (int k = 0; k < 6; ++k)
        start.push_back(NewThing());
    start.push_back(start[2]);  // one target in two entries
    block->Append(pTargets, static_cast<int>(start.size()), start.data());
    ReferenceTarget* added = NewThing();
    auto entries = [&] {
        std::vector<ReferenceTarget*> out;
        for (int k = 0; k < block->Count(pTargets); ++k)
            out.push_back(block->GetReferenceTarget(pTargets, 0, k));
        return out;
    };

    theHold.Begin();
    block->Delete(pTargets, 1, 2);
    block->Insert(pTargets, 0, 1, &added);
    block->SetCount(pTargets, 4);
    block->Delete(pTargets, 3, 1);
    theHold.Accept(L"Param Change");
    const std::vector<ReferenceTarget*> after = {added, start[0], start[3]};
    EXPECT_EQ(entries(), after);
    EXPECT_EQ(deletions, 0);  // the undo step keeps what left the table

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(entries(), start);
    EXPECT_EQ(block->NumRefs(), 9);  // the node and material values, then the table
    for (ReferenceTarget* t : start)
        EXPECT_EQ(host::Dependents(t), std::vector<ReferenceMaker*>{block});
    EXPECT_FALSE(added->HasDependents());
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(entries(), after);

    // Only the undo step kept the targets no entry holds.
    host::ClearUndo();
    EXPECT_EQ(deletions, 4);
    block->SetCount(pTargets, 0);
    EXPECT_EQ(deletions, 7);
}

TEST_F(ParamBlock, ADeletedTargetEmptiesItsEntry) {
    CountedTarget* a = NewThing();
    CountedTarget* b = NewThing();
    ReferenceTarget* both[] = {a, b};
    block->Append(pTargets, 2, both);
    accessor.events.clear();
    owner.heard.clear();

    b->DeleteMe();
    EXPECT_EQ(deletions, 1);
    ASSERT_EQ(block->Count(pTargets), 2);
    EXPECT_EQ(block->GetReferenceTarget(pTargets, 0, 0), a);
    EXPECT_EQ(block->GetReferenceTarget(pTargets, 0, 1), nullptr);
    EXPECT_EQ(accessor.events, (std::vector<TabEvent>{{tab_ref_deleted, 1, 1, 2}}));
    const std::vector<Heard> expected = {{REFMSG_SUBANIM_STRUCTURE_CHANGED, pTargets, 1},
                                         {REFMSG_REF_DELETED, pTargets, 1}};
    EXPECT_EQ(owner.heard, expected);
}

// A long table whose targets are deleted in a shuffled order, each emptied entry then
// deleted as a line set deletes it: every report names the entry the target held, the
// other entries keep their order, a change of a target still names its entry, and undo
// brings the table back whole. A target held twice takes the scanning way.
TEST_F(ParamBlock, TargetsOfALongTableDeletedInAnyOrderNameTheirEntries) {
    constexpr int Size = 120;
    std::vector<ReferenceTarget*> start;
    for (int k = 0; k < Size; ++k)
        start.push_back(NewThing());
    start.push_back(start[50]);  // one target in two entries
    block->Append(pTargets, static_cast<int>(start.size()), start.data());
    std::vector<ReferenceTarget*> order(start.begin(), start.begin() + Size);
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    auto entries = [&] {
        std::vector<ReferenceTarget*> out;
        for (int k = 0; k < block->Count(pTargets); ++k)
            out.push_back(block->GetReferenceTarget(pTargets, 0, k));
        return out;
    };

    std::vector<ReferenceTarget*> model = start;
    theHold.Begin();
    for (std::size_t step = 0; step < order.size(); ++step) {
        ReferenceTarget* target = order[step];
        const auto held = std::find(model.begin(), model.end(), target);
        owner.heard.clear();
        if (step % 10 == 0 && model.size() > 1) {
            // A change of another target names that target's entry.
            ReferenceTarget* other =
                model[(static_cast<std::size_t>(held - model.begin()) + 1) % model.size()];
            other->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
            const int at =
                static_cast<int>(std::find(model.begin(), model.end(), other) - model.begin());
            ASSERT_EQ(owner.heard, (std::vector<Heard>{{REFMSG_CHANGE, pTargets, at}}));
            owner.heard.clear();
        }
        target->DeleteMe();
        // The twice-held target reports both entries; the others one.
        for (const Heard& h : owner.heard) {
            if (h.message != REFMSG_REF_DELETED) continue;
            ASSERT_EQ(block->GetReferenceTarget(pTargets, 0, h.lastTabIndex), nullptr);
        }
        for (auto it = std::find(model.begin(), model.end(), target); it != model.end();
             it = std::find(model.begin(), model.end(), target)) {
            const int at = static_cast<int>(it - model.begin());
            ASSERT_EQ(block->GetReferenceTarget(pTargets, 0, at), nullptr) << "step " << step;
            block->Delete(pTargets, at, 1);
            model.erase(it);
        }
        ASSERT_EQ(entries(), model) << "step " << step;
    }
    theHold.Accept(L"Delete");
    EXPECT_EQ(block->Count(pTargets), 0);
    EXPECT_EQ(deletions, 0);  // the undo step keeps them

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(entries(), start);
    for (int k = 0; k < Size; ++k)
        EXPECT_EQ(host::Dependents(start[static_cast<std::size_t>(k)]),
                  std::vector<ReferenceMaker*>{block});
    owner.heard.clear();
    start[70]->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_EQ(owner.heard, (std::vector<Heard>{{REFMSG_CHANGE, pTargets, 70}}));
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(block->Count(pTargets), 0);
    host::ClearUndo();
    EXPECT_EQ(deletions, Size);
}

TEST_F(ParamBlock, AChangeOfAHeldTargetReachesTheOwnerWithItsParameter) {
    CountedTarget* a = NewThing();
    CountedTarget* b = NewThing();
    ReferenceTarget* both[] = {a, b};
    block->Append(pTargets, 2, both);
    owner.heard.clear();
    b->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_EQ(owner.heard, (std::vector<Heard>{{REFMSG_CHANGE, pTargets, 1}}));
}

TEST_F(ParamBlock, AReferenceLoopIsRefused) {
    EXPECT_FALSE(block->SetValue(pMtl, 0, &owner));
    EXPECT_EQ(block->GetReferenceTarget(pMtl), nullptr);
}

TEST_F(ParamBlock, CloneCopiesValuesAndClonesHeldTargetsButNotNodes) {
    INode* node = new host::SceneNode();
    CountedTarget* a = NewThing();
    block->SetValue(pNode, 0, node);
    block->SetValue(pFloat, 0, 7.0f);
    block->Append(pTargets, 1, reinterpret_cast<ReferenceTarget* const*>(&a));
    ListeningOwner other;
    DefaultRemapDir remap;
    auto* copy = static_cast<IParamBlock2*>(remap.CloneRef(block));
    ASSERT_NE(copy, nullptr);
    other.ReplaceReference(0, copy);
    EXPECT_EQ(copy->GetOwner(), &other);
    EXPECT_EQ(copy->GetFloat(pFloat), 7.0f);
    EXPECT_EQ(copy->GetINode(pNode), node);
    ReferenceTarget* cloned = copy->GetReferenceTarget(pTargets, 0, 0);
    EXPECT_NE(cloned, nullptr);
    EXPECT_NE(cloned, a);
    EXPECT_EQ(host::Dependents(node).size(), 2u);
}

// Objects are made of many blocks of mostly single values: a single value is held in place,
// not as a table of its own, so a block costs no allocation per value.
TEST_F(ParamBlock, SingleValuesCostNoTableOfTheirOwn) {
    EXPECT_EQ(block->GetTab(pInt), nullptr);
    EXPECT_EQ(block->Count(pInt), 0);
    ASSERT_NE(block->GetTab(pIntTab), nullptr);
    EXPECT_EQ(block->GetTab(pIntTab)->Count(), 2);

    // Bytes a block of many single values costs, counted by the heap.
#define SINGLE_INT(id) id, L"", TYPE_INT, 0, 0, p_default, id, p_end
    ParamBlockDesc2 singles(3, L"singles", 0, nullptr, 0, SINGLE_INT(0), SINGLE_INT(1),
                            SINGLE_INT(2), SINGLE_INT(3), SINGLE_INT(4), SINGLE_INT(5),
                            SINGLE_INT(6), SINGLE_INT(7), SINGLE_INT(8), SINGLE_INT(9),
                            SINGLE_INT(10), SINGLE_INT(11), SINGLE_INT(12), SINGLE_INT(13),
                            SINGLE_INT(14), SINGLE_INT(15), p_end);
#undef SINGLE_INT
    constexpr int Values = 16;
    constexpr int Blocks = 100;
    const std::size_t before = mallinfo2().uordblks;
    std::vector<IParamBlock2*> made;
    for (int k = 0; k < Blocks; ++k)
        made.push_back(CreateParameterBlock2(&singles, nullptr));
    const std::size_t perBlock = (mallinfo2().uordblks - before) / Blocks;
    EXPECT_EQ(made.back()->GetInt(Values - 1), Values - 1);
    for (IParamBlock2* b : made)
        b->DeleteThis();
    // A single value in place keeps only what its type stores, in sixteen bytes, beside the
    // block and the reference layer's bookkeeping; a whole PB2Value each cost four times that.
    EXPECT_LE(perBlock, sizeof(IParamBlock2) + 256 + Values * 16);
}

}  // namespace
