#include "lintra-host/interrupt.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(Interrupt, CtrlCRaisesTheFlagTheRenderChecks) {
    lintrahost::ClearInterrupted();
    lintrahost::InterruptAbortCallback abort;
    lintrahost::InstallInterruptHandler();
    EXPECT_FALSE(abort.Check());
    ASSERT_EQ(std::raise(SIGINT), 0);  // handled: the process goes on
    EXPECT_TRUE(lintrahost::Interrupted());
    EXPECT_TRUE(abort.Check());
    EXPECT_TRUE(abort.Progress(1, 2)) << "progress answers the abort question too";
    lintrahost::RemoveInterruptHandler();
    lintrahost::ClearInterrupted();
    EXPECT_FALSE(abort.Check());
}

TEST(Interrupt, ASecondCtrlCTakesTheDefaultAction) {
    lintrahost::ClearInterrupted();
    lintrahost::InstallInterruptHandler();
    std::raise(SIGINT);
    EXPECT_EXIT(std::raise(SIGINT), ::testing::KilledBySignal(SIGINT), "");
    lintrahost::RemoveInterruptHandler();
    lintrahost::ClearInterrupted();
}

}  // namespace
