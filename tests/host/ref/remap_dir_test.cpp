#include "host/ref/remap_dir.h"

#include <gtest/gtest.h>

#include "tests/host/ref/test_objects.h"

namespace {

using reftest::Journal;
using reftest::Obj;

TEST(RemapDir, CloneKeepsSharedReferencesShared) {
    // root -> left, right; left -> leaf, right -> leaf.
    Journal j;
    auto* root = new Obj(j, "root");
    auto* left = new Obj(j, "left");
    auto* right = new Obj(j, "right");
    auto* leaf = new Obj(j, "leaf");
    host::TargetKeepAlive keepRoot(root);
    root->ReplaceReference(0, left);
    root->ReplaceReference(1, right);
    left->ReplaceReference(0, leaf);
    right->ReplaceReference(1, leaf);

    auto* copy = dynamic_cast<Obj*>(CloneRefHierarchy(root));
    ASSERT_NE(copy, nullptr);
    host::TargetKeepAlive keepCopy(copy);
    auto* leftCopy = dynamic_cast<Obj*>(copy->Ref(0));
    auto* rightCopy = dynamic_cast<Obj*>(copy->Ref(1));
    ASSERT_NE(leftCopy, nullptr);
    ASSERT_NE(rightCopy, nullptr);
    EXPECT_EQ(leftCopy->Name(), "left'");
    EXPECT_EQ(rightCopy->Name(), "right'");
    EXPECT_NE(leftCopy->Ref(0), leaf);
    EXPECT_EQ(leftCopy->Ref(0), rightCopy->Ref(1));
    EXPECT_EQ(j.clones, 4);
    EXPECT_EQ(host::Dependents(leftCopy->Ref(0)).size(), 2u);
}

TEST(RemapDir, CloneRefAnswersTheSameCloneAndNullForNothing) {
    Journal j;
    Obj source(j, "source", 0);
    source.heap = false;
    DefaultRemapDir remap;
    EXPECT_EQ(remap.CloneRef(nullptr), nullptr);
    RefTargetHandle first = remap.CloneRef(&source);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(remap.CloneRef(&source), first);
    EXPECT_EQ(remap.FindMapping(&source), first);
    EXPECT_EQ(j.clones, 1);
    first->MaybeAutoDelete();

    // A target without a Clone of its own cannot be cloned.
    ReferenceTarget plain;
    EXPECT_EQ(remap.CloneRef(&plain), nullptr);
}

}  // namespace
