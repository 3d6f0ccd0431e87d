#include "host/pb2/function_publishing.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr Interface_ID StaticId(0x420B13DC, 0x743D40D3);

// A static interface with the two functions 0 and 3.
class Statics : public FPStaticInterface {
public:
    Statics()
        : FPStaticInterface(StaticId, L"TestStatics", 0, nullptr, FP_CORE | FP_STATIC_METHODS,
                            {{.id = 0,
                              .internalName = L"openBrushSettings",
                              .resultType = TYPE_BOOL,
                              .params = {{.internalName = L"brush", .type = TYPE_REFTARG}}},
                             {.id = 3, .internalName = L"getLangID", .resultType = TYPE_INT}}) {}
    FPStatus Dispatch(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
        switch (fid) {
            case 0:
                result.LoadBool(p && p->params.Count() == 1 && p->params[0].r != nullptr);
                return FPS_OK;
            case 3:
                result.LoadInt(1033);
                return FPS_OK;
            default:
                return FPS_NO_SUCH_FUNCTION;
        }
    }
};

TEST(FunctionPublishing, DescriptionsRegisterWhileTheyLive) {
    const int before = host::InterfaceDescCount();
    auto statics = std::make_unique<Statics>();
    EXPECT_EQ(host::InterfaceDescCount(), before + 1);
    EXPECT_EQ(host::FindInterfaceDesc(StaticId), statics.get());
    EXPECT_EQ(statics->GetDesc(), statics.get());
    EXPECT_EQ(statics->GetID(), StaticId);
    EXPECT_EQ(statics->Flags(), 12u);
    EXPECT_EQ(statics->GetClassDesc(), nullptr);
    statics.reset();
    EXPECT_EQ(host::InterfaceDescCount(), before);
    EXPECT_EQ(host::FindInterfaceDesc(StaticId), nullptr);
}

TEST(FunctionPublishing, ScriptsFindOnlyCoreInterfacesByTheirExactName) {
    Statics statics;
    FPInterfaceDesc mixin(Interface_ID(7, 7), L"TestMixin", 0, nullptr, FP_MIXIN, {});
    EXPECT_EQ(host::FindCoreInterface(L"TestStatics"), &statics);
    EXPECT_EQ(host::FindCoreInterface(L"teststatics"), nullptr);
    EXPECT_EQ(host::FindCoreInterface(L"TestMixin"), nullptr);
    EXPECT_EQ(host::FindCoreInterface(nullptr), nullptr);
}

TEST(FunctionPublishing, DescribesItsFunctionsInDeclarationOrder) {
    Statics statics;
    ASSERT_EQ(statics.NumFunctions(), 2);
    EXPECT_EQ(statics.GetFunctionByIndex(1)->id, 3);
    const FPFunctionDef* open = statics.FindFunction(L"openBrushSettings");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->resultType, 4);
    ASSERT_EQ(open->params.size(), 1u);
    EXPECT_EQ(open->params[0].type, 18);
    EXPECT_EQ(statics.GetFunction(3)->resultType, 1);
    EXPECT_EQ(statics.GetFunction(1), nullptr);
    EXPECT_EQ(statics.FindFunction(L"getlangid"), nullptr);  // names are exact
}

TEST(FunctionPublishing, DispatchAnswersOkOrNoSuchFunction) {
    Statics statics;
    FPValue result;
    EXPECT_EQ(host::InvokeInterface(StaticId, 3, 0, result, nullptr), FPS_OK);
    EXPECT_EQ(result.type, TYPE_INT);
    EXPECT_EQ(result.i, 1033);

    FPValue untouched;
    untouched.LoadInt(99);
    EXPECT_EQ(host::InvokeInterface(StaticId, 1, 0, untouched, nullptr), -1);
    EXPECT_EQ(untouched.i, 99);
    EXPECT_EQ(host::InvokeInterface(Interface_ID(1, 1), 0, 0, untouched, nullptr), -1);
}

}  // namespace
