#include "host/render/check_abort_callback.h"

#include <gtest/gtest.h>

#include "host/core/render_state.h"

namespace {

TEST(ScriptedAbortCallback, AbortsFromTheKthCheckOn) {
    host::ScriptedAbortCallback cb;
    cb.AbortAtCheck(3);
    EXPECT_FALSE(cb.Check());
    EXPECT_FALSE(cb.Check());
    EXPECT_TRUE(cb.Check());
    EXPECT_TRUE(cb.Check());
    EXPECT_EQ(cb.CheckCount(), 4);

    host::ScriptedAbortCallback never;
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(never.Check());
}

TEST(ScriptedAbortCallback, FollowsTheHostCancelState) {
    host::ScriptedAbortCallback cb;
    host::SetCancel(true);
    EXPECT_TRUE(cb.Check());
    host::SetCancel(false);
    EXPECT_FALSE(cb.Check());
}

TEST(CheckAbortCallback, ScriptCallsReachTheCallbackAndAreRecorded) {
    host::ScriptedAbortCallback cb;
    cb.AbortAtCheck(1);
    FPInterfaceDesc* desc = cb.GetDesc();
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(cb.GetID(), CHECK_ABORT_CALLBACK_INTERFACE);
    ASSERT_NE(cb.FindFn(L"progress"), FP_NO_FUNCTION);

    FPValue result;
    ASSERT_EQ(cb.Invoke(cb.FindFn(L"check"), result), FPS_OK);
    EXPECT_EQ(result.type, TYPE_BOOL);
    EXPECT_EQ(result.i, 1);

    FPParams progress(2, TYPE_INT, 2, TYPE_INT, 5);
    ASSERT_EQ(cb.Invoke(cb.FindFn(L"progress"), result, &progress), FPS_OK);
    EXPECT_EQ(cb.Invoke(cb.FindFn(L"progress"), result), FPS_FAIL) << "missing arguments";
    FPParams wrongType(2, TYPE_INT, 2, TYPE_FLOAT, 5.0);
    EXPECT_EQ(cb.Invoke(cb.FindFn(L"progress"), result, &wrongType), FPS_FAIL);

    FPParams title(1, TYPE_STRING, L"Lines");
    ASSERT_EQ(cb.Invoke(cb.FindFn(L"setTitle"), result, &title), FPS_OK);
    EXPECT_EQ(cb.Invoke(99, result), FPS_NO_SUCH_FUNCTION);

    EXPECT_EQ(cb.ProgressCalls(), (std::vector<host::ScriptedAbortCallback::ProgressCall>{{2, 5}}));
    EXPECT_EQ(cb.Titles(), std::vector<std::wstring>{L"Lines"});
}

}  // namespace
