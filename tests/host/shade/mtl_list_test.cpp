#include "host/shade/mtl_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "host/shade/std_mtl.h"

namespace {

TEST(MtlList, AddMtlChecksForDuplicatesOnlyWhenAsked) {
    StdMat* a = NewDefaultStdMat();
    StdMat* b = NewDefaultStdMat();
    a->SetName(L"a");
    b->SetName(L"b");
    MtlList list;
    EXPECT_EQ(list.AddMtl(a), 1);
    EXPECT_EQ(list.AddMtl(a), 0);
    EXPECT_EQ(list.AddMtl(b, TRUE), 1);
    EXPECT_EQ(list.AddMtl(nullptr), 0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.AddMtl(a, FALSE), 1);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.FindMtl(b), 1);
    MSTR nameB = L"b", nameC = L"c";
    EXPECT_EQ(list.FindMtlByName(nameB), 1);
    EXPECT_EQ(list.FindMtlByName(nameC), -1);
    list.RemoveEntry(0);
    EXPECT_EQ(list.FindMtl(b), 0);
    a->DeleteThis();
    b->DeleteThis();
}

// The list indexes where each material first stands: after every kind of change, finding
// must still answer what a scan of the list in order would, and the order must stay.
TEST(MtlList, FindsTheFirstEntryAfterEveryKindOfChange) {
    std::vector<StdMat*> owned;
    for (int i = 0; i < 4; ++i)
        owned.push_back(NewDefaultStdMat());
    Mtl* const a = owned[0];
    Mtl* const b = owned[1];
    Mtl* const c = owned[2];
    Mtl* const d = owned[3];
    struct Step {
        const char* what;
        std::function<void(MtlList&)> change;
        std::vector<Mtl*> after;
    };
    const Step steps[] = {
        {"add with repeats",
         [&](MtlList& l) {
             l.AddMtl(a);
             l.AddMtl(b);
             l.AddMtl(a, FALSE);
             l.AddMtl(c);
             l.AddMtl(b);
         },
         {a, b, a, c}},
        {"remove the first of a repeat", [](MtlList& l) { l.RemoveEntry(0); }, {b, a, c}},
        {"insert in front", [&](MtlList& l) { l.Insert(0, 1, &c); }, {c, b, a, c}},
        {"delete a run", [](MtlList& l) { l.Delete(1, 2); }, {c, c}},
        {"append a block",
         [&](MtlList& l) {
             Mtl* block[] = {d, a, d};
             l.Append(3, block);
         },
         {c, c, d, a, d}},
        {"shrink", [](MtlList& l) { l.SetCount(3); }, {c, c, d}},
        {"grow with empty entries", [](MtlList& l) { l.SetCount(4); }, {c, c, d, nullptr}},
        {"empty, then add again",
         [&](MtlList& l) {
             l.Empty();
             l.AddMtl(b);
             l.AddMtl(a);
         },
         {b, a}},
    };
    MtlList list;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(list);
        ASSERT_EQ(std::vector<Mtl*>(list.begin(), list.end()), step.after);
        for (Mtl* m : {a, b, c, d, static_cast<Mtl*>(nullptr)}) {
            const auto first = std::find(step.after.begin(), step.after.end(), m);
            const int expected =
                first == step.after.end() ? -1 : static_cast<int>(first - step.after.begin());
            EXPECT_EQ(list.FindMtl(m), expected);
        }
        const bool listed = list.FindMtl(a) >= 0;
        EXPECT_EQ(list.AddMtl(a), listed ? 0 : 1);
        list.SetCount(static_cast<int>(step.after.size()));  // undo the probe
    }
    for (StdMat* m : owned)
        m->DeleteThis();
}

}  // namespace
