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
    ASSERT_NE(desc->FindFunction(L"progress"), nullptr);

    FPValue result;
    ASSERT_EQ(cb.Dispatch(desc->FindFunction(L"check")->id, 0, result, nullptr), FPS_OK);
    EXPECT_EQ(result.type, TYPE_BOOL);
    EXPECT_EQ(result.i, 1);

    FPParams progress;
    FPValue done, total;
    done.LoadInt(2);
    total.LoadInt(5);
    progress.params.Append(1, &done);
    progress.params.Append(1, &total);
    ASSERT_EQ(cb.Dispatch(desc->FindFunction(L"progress")->id, 0, result, &progress), FPS_OK);
    EXPECT_EQ(cb.Dispatch(desc->FindFunction(L"progress")->id, 0, result, nullptr), FPS_FAIL)
        << "missing arguments";

    FPParams title;
    FPValue text;
    text.type = TYPE_STRING;
    text.s = L"Lines";
    title.params.Append(1, &text);
    ASSERT_EQ(cb.Dispatch(desc->FindFunction(L"setTitle")->id, 0, result, &title), FPS_OK);
    EXPECT_EQ(cb.Dispatch(99, 0, result, nullptr), FPS_NO_SUCH_FUNCTION);

    EXPECT_EQ(cb.ProgressCalls(), (std::vector<host::ScriptedAbortCallback::ProgressCall>{{2, 5}}));
    EXPECT_EQ(cb.Titles(), std::vector<std::wstring>{L"Lines"});
}

}  // namespace
