#include "host/shade/mtl_list.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(list.FindMtlByName(L"b"), 1);
    EXPECT_EQ(list.FindMtlByName(L"c"), -1);
    list.RemoveEntry(0);
    EXPECT_EQ(list.FindMtl(b), 0);
    a->DeleteThis();
    b->DeleteThis();
}

}  // namespace
