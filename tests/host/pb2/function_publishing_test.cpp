#include "host/pb2/function_publishing.h"

#include <gtest/gtest.h>

#include <memory>

#include "host/pb2/param_block_desc2.h"

namespace {

constexpr Interface_ID StaticId(0x420B13DC, 0x743D40D3);

// A static interface with the two functions 0 and 3, dispatched through its function map.
class Statics : public FPStaticInterface {
public:
    DECLARE_DESCRIPTOR(Statics)

    BOOL hasBrush(ReferenceTarget* brush) { return brush != nullptr; }
    int langId() { return 1033; }

    BEGIN_FUNCTION_MAP
    FN_1(0, TYPE_BOOL, hasBrush, TYPE_REFTARG)
    FN_0(3, TYPE_INT, langId)
    END_FUNCTION_MAP
};

std::unique_ptr<Statics> MakeStatics() {
    // clang-format off
    return std::make_unique<Statics>(
        StaticId, L"TestStatics", 0, nullptr, FP_CORE | FP_STATIC_METHODS,
        0, L"openBrushSettings", 0, TYPE_BOOL, 0, 1,
            L"brush", 0, TYPE_REFTARG,
        3, L"getLangID", 0, TYPE_INT, 0, 0,
        p_end);
    // clang-format on
}

TEST(FunctionPublishing, DescriptionsRegisterWhileTheyLive) {
    const int before = host::InterfaceDescCount();
    auto statics = MakeStatics();
    EXPECT_EQ(host::InterfaceDescCount(), before + 1);
    EXPECT_EQ(host::FindInterfaceDesc(StaticId), statics.get());
    EXPECT_EQ(statics->GetDesc(), statics.get());
    EXPECT_EQ(statics->GetID(), StaticId);
    EXPECT_EQ(statics->flags, 12u);
    EXPECT_EQ(statics->cd, nullptr);
    statics.reset();
    EXPECT_EQ(host::InterfaceDescCount(), before);
    EXPECT_EQ(host::FindInterfaceDesc(StaticId), nullptr);
}

TEST(FunctionPublishing, ScriptsFindOnlyCoreInterfacesByTheirExactName) {
    auto statics = MakeStatics();
    FPInterfaceDesc mixin(Interface_ID(7, 7), L"TestMixin", 0, nullptr, FP_MIXIN, p_end);
    EXPECT_EQ(host::FindCoreInterface(L"TestStatics"), statics.get());
    EXPECT_EQ(host::FindCoreInterface(L"teststatics"), nullptr);
    EXPECT_EQ(host::FindCoreInterface(L"TestMixin"), nullptr);
    EXPECT_EQ(host::FindCoreInterface(nullptr), nullptr);
}

TEST(FunctionPublishing, ReadsItsFunctionsFromTheListInDeclarationOrder) {
    auto statics = MakeStatics();
    ASSERT_EQ(statics->functions.Count(), 2);
    EXPECT_EQ(statics->functions[1]->ID, 3);
    EXPECT_EQ(statics->FindFn(L"openBrushSettings"), 0);
    const FPFunctionDef* open = statics->GetFnDef(0);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->internal_name, L"openBrushSettings");
    EXPECT_EQ(open->result_type, TYPE_BOOL);
    ASSERT_EQ(open->params.Count(), 1);
    EXPECT_EQ(open->params[0]->internal_name, L"brush");
    EXPECT_EQ(open->params[0]->type, TYPE_REFTARG);
    EXPECT_EQ(statics->GetFnDef(3)->result_type, TYPE_INT);
    EXPECT_EQ(statics->GetFnDef(1), nullptr);
    EXPECT_EQ(statics->FindFn(L"getlangid"), FP_NO_FUNCTION);  // names are exact
}

TEST(FunctionPublishing, InvokeReachesTheFunctionMapOnlyWithFittingArguments) {
    auto statics = MakeStatics();
    FPValue result;
    EXPECT_EQ(host::InvokeInterface(StaticId, 3, 0, result, nullptr), FPS_OK);
    EXPECT_EQ(result.type, TYPE_INT);
    EXPECT_EQ(result.i, 1033);

    int target = 0;
    FPParams brush(1, TYPE_REFTARG, reinterpret_cast<ReferenceTarget*>(&target));
    ASSERT_EQ(statics->Invoke(0, result, &brush), FPS_OK);
    EXPECT_EQ(result.type, TYPE_BOOL);
    EXPECT_EQ(result.i, TRUE);

    struct Case {
        const char* what;
        FunctionID fid;
        FPParams* params;
        FPStatus expected;
    };
    FPParams none;
    FPParams number(1, TYPE_INT, 1);
    for (const Case& c :
         {Case{"no arguments", 0, nullptr, FPS_FAIL}, Case{"an empty list", 0, &none, FPS_FAIL},
          Case{"an argument of another type", 0, &number, FPS_FAIL},
          Case{"a function the description lacks", 1, nullptr, FPS_NO_SUCH_FUNCTION}}) {
        SCOPED_TRACE(c.what);
        FPValue untouched(TYPE_INT, 99);
        EXPECT_EQ(statics->Invoke(c.fid, untouched, c.params), c.expected);
        EXPECT_EQ(untouched.i, 99);
    }
    FPValue untouched;
    EXPECT_EQ(host::InvokeInterface(Interface_ID(1, 1), 0, 0, untouched, nullptr),
              FPS_NO_SUCH_FUNCTION);
}

TEST(FPValue, LoadsByTypeAndKeepsCopiesOfWhatIsLoadedByValue) {
    FPValue number;
    number.Load(TYPE_FLOAT, 0.5);
    EXPECT_EQ(number.type, TYPE_FLOAT);
    EXPECT_EQ(number.f, 0.5f);
    int seven = 7;
    number.LoadPtr(TYPE_INT, &seven);
    EXPECT_EQ(number.i, 7);

    Point3 point(1.0f, 2.0f, 3.0f);
    FPValue borrowed(TYPE_POINT3, &point);
    EXPECT_EQ(borrowed.p, &point);
    FPValue copied(TYPE_POINT3 | TYPE_BY_VAL, &point);
    ASSERT_NE(copied.p, &point);
    point.x = 9.0f;
    EXPECT_EQ(copied.p->x, 1.0f);
    const FPValue again(copied);
    EXPECT_NE(again.p, copied.p);
    EXPECT_EQ(*again.p, *copied.p);

    FPValue unknown(TYPE_VOID, 1);
    EXPECT_EQ(unknown.type, TYPE_VOID);
}

TEST(FPParams, ListsTypedValuesInOrder) {
    FPParams params(3, TYPE_INT, 4, TYPE_STRING, L"text", TYPE_FLOAT, 2.0);
    ASSERT_EQ(params.GetNumParams(), 3);
    EXPECT_EQ(params.params[0].i, 4);
    EXPECT_STREQ(params.params[1].s, L"text");
    EXPECT_EQ(params.GetFPValue(2)->f, 2.0f);
    EXPECT_EQ(params.GetFPValue(3), nullptr);
    params.Load(1, TYPE_BOOL, TRUE);
    ASSERT_EQ(params.GetNumParams(), 1);
    EXPECT_EQ(params.params[0].type, TYPE_BOOL);
}

}  // namespace
