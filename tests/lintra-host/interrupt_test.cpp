#include "lintra-host/interrupt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/core/render_state.h"
#include "host/scene/obj_scene.h"
#include "tests/support/scratch_folder.h"

namespace {

// Ctrl-C, SIGTERM and a hang-up each raise the flag the render checks; the first one is kept
// for the exit status, as a shell reports a signal that ended a program.
TEST(Interrupt, EachSignalRaisesTheFlagTheRenderChecks) {
    struct Case {
        int signal;
        int status;
    };
    for (const Case& c : {Case{SIGINT, 130}, Case{SIGTERM, 143}, Case{SIGHUP, 129}}) {
        SCOPED_TRACE(c.signal);
        lintrahost::ClearInterrupted();
        lintrahost::InterruptAbortCallback abort;
        lintrahost::InstallInterruptHandler();
        EXPECT_FALSE(abort.Check());
        EXPECT_EQ(lintrahost::InterruptSignal(), 0);
        ASSERT_EQ(std::raise(c.signal), 0);  // handled: the process goes on
        EXPECT_TRUE(lintrahost::Interrupted());
        EXPECT_EQ(lintrahost::InterruptSignal(), c.signal);
        EXPECT_EQ(lintrahost::InterruptedStatus(), c.status);
        EXPECT_TRUE(abort.Check());
        EXPECT_TRUE(abort.Progress(1, 2)) << "progress answers the abort question too";
        lintrahost::RemoveInterruptHandler();
        lintrahost::ClearInterrupted();
        EXPECT_FALSE(abort.Check());
    }
}

// A Ctrl-C stops the scene's reading at the reader's next progress call, not after it.
TEST(Interrupt, CtrlCStopsTheSceneWhileItIsRead) {
    const ScratchFolder scratch("lnt4-interrupt-read");
    const std::filesystem::path path =
        scratch.Write("triangle.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    lintrahost::ClearInterrupted();
    lintrahost::InstallInterruptHandler();
    ASSERT_EQ(std::raise(SIGINT), 0);
    lintrahost::InterruptAbortCallback abort;
    std::vector<host::ObjGroup> groups;
    std::string error;
    EXPECT_FALSE(host::ReadObjFile(path, groups, error, 2, &abort));
    EXPECT_NE(error.find("was stopped"), std::string::npos) << error;
    EXPECT_TRUE(groups.empty());
    lintrahost::RemoveInterruptHandler();
    lintrahost::ClearInterrupted();
}

// A second signal of any of the three ends the program by its own default action.
TEST(Interrupt, ASecondSignalTakesItsDefaultAction) {
    for (int second : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(second);
        lintrahost::ClearInterrupted();
        lintrahost::InstallInterruptHandler();
        std::raise(SIGTERM);
        EXPECT_EXIT(std::raise(second), ::testing::KilledBySignal(second), "");
        EXPECT_EQ(lintrahost::InterruptSignal(), SIGTERM) << "the first one is kept";
        lintrahost::RemoveInterruptHandler();
        lintrahost::ClearInterrupted();
    }
}

// A Ctrl-C that came while SIGINT was blocked, as a parent may hand it down, is taken as
// soon as the handler is in place.
TEST(Interrupt, InstallingTakesAPendingCtrlC) {
    lintrahost::ClearInterrupted();
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &set, nullptr), 0);
    std::raise(SIGINT);
    lintrahost::InstallInterruptHandler();
    EXPECT_TRUE(lintrahost::Interrupted());
    lintrahost::RemoveInterruptHandler();
    lintrahost::ClearInterrupted();
}

TEST(Interrupt, ADeferredCtrlCArrivesWhenTheDeferralEnds) {
    lintrahost::ClearInterrupted();
    lintrahost::InstallInterruptHandler();
    {
        lintrahost::DeferInterrupt hold;
        std::raise(SIGINT);
        EXPECT_FALSE(lintrahost::Interrupted());
    }
    EXPECT_TRUE(lintrahost::Interrupted());
    lintrahost::RemoveInterruptHandler();
    lintrahost::ClearInterrupted();
}

TEST(Interrupt, TheWatcherTurnsCtrlCIntoTheHostsAbortRequest) {
    lintrahost::ClearInterrupted();
    host::ClearRenderAbort();
    { lintrahost::InterruptWatcher quiet; }
    EXPECT_FALSE(host::RenderAbortRequested());

    lintrahost::InstallInterruptHandler();
    std::raise(SIGINT);
    { lintrahost::InterruptWatcher watcher; }  // its last look sees the flag
    EXPECT_TRUE(host::RenderAbortRequested());
    lintrahost::RemoveInterruptHandler();
    lintrahost::ClearInterrupted();
    host::ClearRenderAbort();
}

// The render's end wakes the watcher: with a period of an hour, the program would otherwise
// sit out the rest of it after the picture was made (and this test would time out). Its
// last look still sees a Ctrl-C that came while it waited.
TEST(Interrupt, TheWatcherEndsWithoutWaitingOutItsPeriod) {
    lintrahost::ClearInterrupted();
    host::ClearRenderAbort();
    lintrahost::InstallInterruptHandler();
    {
        lintrahost::InterruptWatcher watcher(std::chrono::hours(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // now inside its wait
        std::raise(SIGINT);
    }
    EXPECT_TRUE(host::RenderAbortRequested());
    lintrahost::RemoveInterruptHandler();
    lintrahost::ClearInterrupted();
    host::ClearRenderAbort();
}

}  // namespace
