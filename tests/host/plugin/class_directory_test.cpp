#include "host/plugin/class_directory.h"

#include <gtest/gtest.h>

#include "host/plugin/class_desc.h"
#include "host/plugin/superclass_ids.h"
#include "host/shade/std_mat_interfaces.h"

namespace {

struct Made {
    Class_ID id;
    bool loading;
};

class FakeDesc : public ClassDesc {
public:
    FakeDesc(SClass_ID s, Class_ID c) : sclass(s), cid(c) {}
    int IsPublic() override { return TRUE; }
    void* Create(BOOL loading) override {
        made.push_back({cid, loading != FALSE});
        return &made.back();
    }
    const wchar_t* ClassName() override { return L"Fake"; }
    SClass_ID SuperClassID() override { return sclass; }
    Class_ID ClassID() override { return cid; }
    const wchar_t* Category() override { return L""; }

    std::vector<Made> made;

private:
    SClass_ID sclass;
    Class_ID cid;
};

class ClassDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override { dir.Clear(); }
    void TearDown() override { dir.Clear(); }
    ClassDirectory& dir = ClassDirectory::Instance();
};

TEST_F(ClassDirectoryTest, FindsByBothIds) {
    FakeDesc utility(UTILITY_CLASS_ID, Class_ID(0x58BE6864, 0x373456EB));
    FakeDesc map(TEXMAP_CLASS_ID, Class_ID(0x58BE6864, 0x373456EB));
    dir.Add(&utility);
    dir.Add(&map);
    EXPECT_EQ(dir.FindClass(UTILITY_CLASS_ID, Class_ID(0x58BE6864, 0x373456EB)), &utility);
    EXPECT_EQ(dir.FindClass(TEXMAP_CLASS_ID, Class_ID(0x58BE6864, 0x373456EB)), &map);
    EXPECT_EQ(dir.FindClass(UTILITY_CLASS_ID, Class_ID(0x58BE6864, 0)), nullptr);
    EXPECT_EQ(dir.FindClass(MATERIAL_CLASS_ID, Class_ID(0x58BE6864, 0x373456EB)), nullptr);
}

TEST_F(ClassDirectoryTest, CreateInstanceUsesTheDescriptorAndAnswersNullForUnknownIds) {
    FakeDesc desc(MATERIAL_CLASS_ID, Class_ID(1, 2));
    dir.Add(&desc);
    void* made = CreateInstance(MATERIAL_CLASS_ID, Class_ID(1, 2));
    ASSERT_EQ(desc.made.size(), 1u);
    EXPECT_EQ(made, &desc.made.back());
    EXPECT_FALSE(desc.made.back().loading);
    dir.CreateInstance(MATERIAL_CLASS_ID, Class_ID(1, 2), true);
    EXPECT_TRUE(desc.made.back().loading);
    EXPECT_EQ(CreateInstance(MATERIAL_CLASS_ID, Class_ID(1, 3)), nullptr);
    EXPECT_EQ(CreateInstance(TEXMAP_CLASS_ID, Class_ID(1, 2)), nullptr);
}

// The host's own materials and maps come without a description, as the classes plug-ins
// know them by.
TEST_F(ClassDirectoryTest, HostBuiltInsComeAsTheirInterfaces) {
    struct Case {
        SClass_ID superClassId;
        Class_ID classId;
        bool (*is)(ReferenceTarget*);
    };
    const Case cases[] = {
        {MATERIAL_CLASS_ID, DMTL_CLASS_ID,
         [](ReferenceTarget* r) { return dynamic_cast<StdMat*>(r) != nullptr; }},
        {MATERIAL_CLASS_ID, MULTI_CLASS_ID,
         [](ReferenceTarget* r) { return dynamic_cast<MultiMtl*>(r) != nullptr; }},
        {TEXMAP_CLASS_ID, ACUBIC_CLASS_ID,
         [](ReferenceTarget* r) { return dynamic_cast<StdCubic*>(r) != nullptr; }},
    };
    for (const Case& c : cases) {
        auto* made = static_cast<ReferenceTarget*>(CreateInstance(c.superClassId, c.classId));
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(c.is(made));
        EXPECT_EQ(made->ClassID(), c.classId);
        EXPECT_EQ(made->SuperClassID(), c.superClassId);
        made->DeleteThis();
    }
    EXPECT_EQ(CreateInstance(TEXMAP_CLASS_ID, DMTL_CLASS_ID), nullptr);
}

TEST_F(ClassDirectoryTest, RemovingAnOwnerRemovesExactlyItsEntries) {
    FakeDesc a(HELPER_CLASS_ID, Class_ID(1, 0));
    FakeDesc b(HELPER_CLASS_ID, Class_ID(2, 0));
    FakeDesc builtIn(HELPER_CLASS_ID, Class_ID(3, 0));
    const int libraryA = 0, libraryB = 0;
    dir.Add(&a, &libraryA);
    dir.Add(&b, &libraryB);
    dir.Add(&builtIn);
    dir.Add(&a, &libraryA);  // listed once
    EXPECT_EQ(dir.Count(), 3);
    dir.RemoveOwner(&libraryA);
    EXPECT_EQ(dir.Count(), 2);
    EXPECT_EQ(dir.At(0), &b);
    EXPECT_EQ(dir.At(1), &builtIn);
    EXPECT_EQ(dir.At(2), nullptr);
    EXPECT_EQ(dir.At(-1), nullptr);
}

}  // namespace
