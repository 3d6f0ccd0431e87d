#include "host/core/macro_recorder.h"

#include "host/ref/hold.h"

#include <gtest/gtest.h>

#include "host/core/interface.h"

namespace {

class MacroRecorderTest : public ::testing::Test {
protected:
    void TearDown() override { host::ResetMacroRecorder(); }
};

TEST_F(MacroRecorderTest, RecordsAgainOnlyAfterMatchingEnables) {
    EXPECT_EQ(GetCOREInterface()->GetMacroRecorder(), macroRecorder);
    macroRecorder->Disable();
    macroRecorder->Disable();
    EXPECT_EQ(host::MacroRecorderDisableDepth(), 2);
    macroRecorder->Enable();
    EXPECT_EQ(macroRecorder->Enabled(), FALSE);
    macroRecorder->Enable();
    EXPECT_EQ(macroRecorder->Enabled(), TRUE);
    EXPECT_TRUE(host::MacroRecorderEnabled());
}

TEST_F(MacroRecorderTest, UnmatchedEnableChangesNothing) {
    macroRecorder->Enable();
    EXPECT_EQ(host::MacroRecorderDisableDepth(), 0);
    macroRecorder->Disable();
    EXPECT_FALSE(host::MacroRecorderEnabled());
}

TEST_F(MacroRecorderTest, SuspendAllStopsRecordingUntilItEnds) {
    {
        SuspendAll suspend(TRUE, TRUE);
        EXPECT_FALSE(host::MacroRecorderEnabled());
        EXPECT_TRUE(theHold.IsSuspended());
    }
    EXPECT_TRUE(host::MacroRecorderEnabled());
    {
        SuspendAll undoOnly(TRUE, FALSE);
        EXPECT_TRUE(host::MacroRecorderEnabled());
    }
}

}  // namespace
