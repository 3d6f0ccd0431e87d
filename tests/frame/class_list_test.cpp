#include "frame/module_seams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frame/lnt4_class_desc.h"
#include "frame/module_entry.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/testkit/owned.h"
#include "line/lnt4_line.h"
#include "line/lnt4_lineset.h"
#include "material/lnt4_mtl.h"
#include "tests/frame/plugin_test_env.h"

namespace {

using host::Owned;

TEST(ClassList, AccessorsAnswerTheListedDescriptors) {
    ASSERT_EQ(LibNumberClasses(), 24);
    EXPECT_EQ(LibClassDesc(0), GetLnt4MtlDesc());
    EXPECT_EQ(LibClassDesc(7), GetLnt4LineDesc());
    EXPECT_EQ(LibClassDesc(8), GetLnt4LinesetDesc());
    EXPECT_EQ(LibClassDesc(22), GetLnt4UserDefinedDesc());
    EXPECT_STREQ(LibClassDesc(4)->InternalName(), L"ZWPolygonCtrl");
}

TEST(ClassList, SimilarClassesKeepTheirOwnDisplayNames) {
    EXPECT_STREQ(GetLnt4LineReductionDesc()->ClassName(), L"Reduction Settings");
    EXPECT_STREQ(GetLnt4BrushDetailDesc()->ClassName(), L"Brush Details");
}

TEST(ClassList, InitialisingAgainChangesNothing) {
    ClassDesc* first = LibClassDesc(0);
    EXPECT_EQ(InitClassList(), 1);
    EXPECT_EQ(LibNumberClasses(), 24);
    EXPECT_EQ(LibClassDesc(0), first);
    EXPECT_EQ(GetLnt4MtlDesc()->NumParamBlockDescs(), 3);
}

TEST(ClassList, LinesetCreationPassesTheLoadingFlag) {
    for (BOOL loading : {FALSE, TRUE}) {
        SCOPED_TRACE(loading);
        Owned<Lnt4Lineset> lineset(
            static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(loading)));
        ASSERT_TRUE(lineset);
        EXPECT_EQ(lineset->CreatedForLoading(), loading == TRUE);
        EXPECT_EQ(lineset->NumParamBlocks(), 6);
        ASSERT_NE(lineset->GetParamBlockByID(3), nullptr);
        EXPECT_STREQ(lineset->GetParamBlockByID(3)->GetDesc()->int_name, L"edgeHidden");
    }
    Owned<Lnt4Mtl> mtl(static_cast<Lnt4Mtl*>(GetLnt4MtlDesc()->Create(TRUE)));
    EXPECT_TRUE(mtl->CreatedForLoading());
}

TEST(ClassList, LineEffectIgnoresTheLoadingFlag) {
    for (BOOL loading : {FALSE, TRUE}) {
        Owned<Lnt4Line> line(static_cast<Lnt4Line*>(GetLnt4LineDesc()->Create(loading)));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->ClassID(), Class_ID(0x20150208, 0x0814032e));
        EXPECT_EQ(line->SuperClassID(), 0x1090u);
        MSTR name;
        line->GetClassName(name);
        EXPECT_EQ(name, L"Lintra 4 Line");
        ASSERT_EQ(line->NumRefs(), 1);
        EXPECT_EQ(line->GetParamBlock(0), line->GetReference(0));
    }
}

TEST(ClassList, ObjectsHoldTheirBlocksAsReferences) {
    Owned<Lnt4Lineset> lineset(static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE)));
    IParamBlock2* block = lineset->GetParamBlock(2);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetOwner(), lineset.get());
    EXPECT_EQ(block->ID(), 2);
    EXPECT_EQ(lineset->GetParamBlockByID(9), nullptr);
}

}  // namespace
