#include "host/plugin/class_desc.h"

#include <gtest/gtest.h>

#include <memory>

#include "host/pb2/function_publishing.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"
#include "host/ref/reference_target.h"

namespace {

class TestDesc : public ClassDesc2 {
public:
    int IsPublic() override { return TRUE; }
    void* Create(BOOL) override { return nullptr; }
    const wchar_t* ClassName() override { return L"Test"; }
    SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(5, 6); }
    const wchar_t* Category() override { return L""; }
};

// An object with three reference slots for blocks.
class Owner : public ReferenceTarget {
public:
    ~Owner() override { DeleteAllRefs(); }
    int NumRefs() override { return 3; }
    RefTargetHandle GetReference(int i) override { return refs[i]; }
    void SetReference(int i, RefTargetHandle t) override { refs[i] = t; }
    IParamBlock2* GetParamBlockByID(short id) override {
        for (ReferenceTarget* r : refs)
            if (auto* b = static_cast<IParamBlock2*>(r); b && b->ID() == id) return b;
        return nullptr;
    }
    ReferenceTarget* refs[3] = {};
};

TEST(ClassDesc, HostDefaults) {
    TestDesc cd;
    EXPECT_EQ(cd.OkToCreate(), TRUE);
    EXPECT_EQ(cd.InitialRollupPageState(), 0x7fffffffu);
    EXPECT_EQ(cd.InternalName(), nullptr);
    EXPECT_EQ(cd.HInstance(), nullptr);
    EXPECT_EQ(cd.NumActionTables(), 0);
    EXPECT_EQ(cd.GetActionTable(0), nullptr);
    EXPECT_EQ(cd.NumParamBlockDescs(), 0);
    EXPECT_EQ(cd.GetParamBlockDesc(0), nullptr);
}

TEST(ClassDesc, BlockDescriptorsAreListedInConstructionThenBindingOrder) {
    TestDesc cd;
    ParamBlockDesc2 a(0, L"a", 0, &cd, 0, p_end);
    ParamBlockDesc2 b(1, L"b", 0, nullptr, 0, p_end);
    ParamBlockDesc2 c(2, L"c", 0, nullptr, 0, p_end);
    c.SetClassDesc(&cd);
    b.SetClassDesc(&cd);
    c.SetClassDesc(&cd);  // listed once
    ASSERT_EQ(cd.NumParamBlockDescs(), 3);
    EXPECT_EQ(cd.GetParamBlockDesc(0), &a);
    EXPECT_EQ(cd.GetParamBlockDesc(1), &c);
    EXPECT_EQ(cd.GetParamBlockDesc(2), &b);
    EXPECT_EQ(cd.GetParamBlockDescByID(1), &b);
    EXPECT_EQ(cd.GetParamBlockDescByID(9), nullptr);
    EXPECT_EQ(b.cd, &cd);

    TestDesc other;
    c.SetClassDesc(&other);
    EXPECT_EQ(cd.NumParamBlockDescs(), 2);
    EXPECT_EQ(other.GetParamBlockDesc(0), &c);
}

TEST(ClassDesc, DescriptorsLeaveEachOtherWhenDestroyed) {
    auto cd = std::make_unique<TestDesc>();
    auto block = std::make_unique<ParamBlockDesc2>(BlockID(0), L"", 0, cd.get(), 0, p_end);
    auto kept = std::make_unique<ParamBlockDesc2>(BlockID(1), L"", 0, cd.get(), 0, p_end);
    block.reset();
    ASSERT_EQ(cd->NumParamBlockDescs(), 1);
    EXPECT_EQ(cd->GetParamBlockDesc(0), kept.get());
    cd.reset();
    EXPECT_EQ(kept->cd, nullptr);
}

TEST(ClassDesc, MakeAutoParamBlocksBuildsOnlyAutoConstructBlocksIntoTheirSlots) {
    TestDesc cd;
    ParamBlockDesc2 automatic(4, L"", 0, &cd, P_AUTO_CONSTRUCT, 2, 0, L"v", TYPE_INT, 0, 0,
                              p_default, 3, p_end, p_end);
    ParamBlockDesc2 manual(5, L"", 0, &cd, 0, p_end);
    Owner owner;
    cd.MakeAutoParamBlocks(&owner);
    EXPECT_EQ(owner.refs[0], nullptr);
    auto* block = static_cast<IParamBlock2*>(owner.refs[2]);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetDesc(), &automatic);
    EXPECT_EQ(block->GetOwner(), &owner);
    EXPECT_EQ(host::Dependents(block), std::vector<ReferenceMaker*>{&owner});
    EXPECT_EQ(block->GetInt(0), 3);

    block->SetValue(0, 0, 9);
    cd.Reset(&owner);
    EXPECT_EQ(block->GetInt(0), 3);
}

TEST(ClassDesc, InterfacesBindAndUnbind) {
    TestDesc cd;
    FPInterfaceDesc fp(Interface_ID(1, 2), L"fp", 0, nullptr, FP_CORE, p_end);
    EXPECT_EQ(cd.GetInterface(Interface_ID(1, 2)), nullptr);
    fp.SetClassDesc(&cd);
    EXPECT_EQ(cd.NumInterfaces(), 1);
    EXPECT_EQ(cd.GetInterface(Interface_ID(1, 2)), &fp);
    EXPECT_EQ(cd.GetInterfaceAt(0), &fp);
    fp.SetClassDesc(nullptr);
    EXPECT_EQ(cd.NumInterfaces(), 0);
}

}  // namespace
