#include "host/core/interface.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/core/language.h"
#include "host/notify/time_change_callback.h"
#include "host/scene/scene.h"
#include "host/win/message_box.h"
#include "host/win/window.h"

namespace {

class InterfaceTest : public ::testing::Test {
protected:
    void TearDown() override {
        host::ResetCore();
        host::ResetWindows();
        host::ResetScene();
        host::ClearMessageBoxes();
    }
    Interface* core = GetCOREInterface();
};

TEST_F(InterfaceTest, EveryInterfaceVersionIsTheOneCore) {
    EXPECT_EQ(static_cast<Interface*>(GetCOREInterface7()), core);
    EXPECT_EQ(static_cast<Interface*>(GetCOREInterface8()), core);
    EXPECT_EQ(static_cast<Interface*>(GetCOREInterface13()), core);
    EXPECT_NE(dynamic_cast<Interface13*>(core), nullptr);
}

TEST_F(InterfaceTest, SettingsRoundTripAndReset) {
    host::SetQuietMode(true);
    host::SetHostLanguage(1041);
    host::SetCurrentTime(960);
    ASSERT_TRUE(host::SetFrameRate(25));
    core->DisableAccelerators();
    core->GetMacroRecorder()->Disable();
    HWND dialog = reinterpret_cast<HWND>(0x10);
    core->RegisterDlgWnd(dialog);

    EXPECT_EQ(core->GetQuietMode(), TRUE);
    EXPECT_EQ(MaxSDK::Util::GetLanguageID(), 1041);
    EXPECT_EQ(core->GetTime(), 960);
    EXPECT_EQ(GetFrameRate(), 25);
    EXPECT_EQ(GetTicksPerFrame(), 192);
    EXPECT_EQ(core->GetAcceleratorState(), FALSE);
    EXPECT_FALSE(host::MacroRecorderEnabled());
    EXPECT_EQ(host::RegisteredDialogWindows(), std::vector<HWND>{dialog});

    host::ResetCore();
    EXPECT_EQ(core->GetQuietMode(), FALSE);
    EXPECT_EQ(MaxSDK::Util::GetLanguageID(), 1033);
    EXPECT_EQ(core->GetTime(), 0);
    EXPECT_EQ(GetFrameRate(), 30);
    EXPECT_EQ(GetTicksPerFrame(), 160);
    EXPECT_EQ(core->GetAcceleratorState(), TRUE);
    EXPECT_TRUE(host::MacroRecorderEnabled());
    EXPECT_TRUE(host::RegisteredDialogWindows().empty());
}

TEST_F(InterfaceTest, FrameRatesThatDoNotDivideTheSecondAreRefused) {
    for (int rate : {0, -30, 7, 4801}) {
        SCOPED_TRACE(rate);
        EXPECT_FALSE(host::SetFrameRate(rate));
        EXPECT_EQ(GetFrameRate(), 30);
    }
}

TEST_F(InterfaceTest, AcceleratorsNest) {
    core->DisableAccelerators();
    core->DisableAccelerators();
    core->EnableAccelerators();
    EXPECT_FALSE(host::AcceleratorsEnabled());
    core->EnableAccelerators();
    EXPECT_TRUE(host::AcceleratorsEnabled());
    core->EnableAccelerators();  // unmatched: does not bank an extra enable
    core->DisableAccelerators();
    EXPECT_FALSE(host::AcceleratorsEnabled());
}

TEST_F(InterfaceTest, DialogWindowsAreASet) {
    HWND a = reinterpret_cast<HWND>(0x10);
    HWND b = reinterpret_cast<HWND>(0x20);
    core->RegisterDlgWnd(a);
    core->RegisterDlgWnd(b);
    core->RegisterDlgWnd(a);
    EXPECT_EQ(host::RegisteredDialogWindows(), (std::vector<HWND>{a, b}));
    EXPECT_EQ(core->UnRegisterDlgWnd(a), 1);
    EXPECT_EQ(core->UnRegisterDlgWnd(a), 0);
    EXPECT_EQ(host::RegisteredDialogWindows(), std::vector<HWND>{b});
}

TEST_F(InterfaceTest, MainWindowIsMadeOnceAndCanOwnMessageBoxes) {
    HWND main = core->GetMAXHWnd();
    ASSERT_EQ(IsWindow(main), TRUE);
    EXPECT_EQ(core->GetMAXHWnd(), main);
    EXPECT_EQ(host::LiveWindowCount(), 0);  // the host's own window is no leak
    EXPECT_EQ(host::RegisteredClassCount(), 0);
    EXPECT_EQ(MessageBoxW(main, L"text", L"Lintra 4", MB_OK), IDOK);
    ASSERT_EQ(host::MessageBoxRecords().size(), 1u);
    EXPECT_EQ(host::MessageBoxRecords()[0].owner, main);
    // A test that tore the windows down gets a new main window.
    host::ResetWindows();
    HWND again = core->GetMAXHWnd();
    EXPECT_EQ(IsWindow(again), TRUE);
    EXPECT_NE(again, main);
}

struct TimeLog : TimeChangeCallback {
    std::vector<TimeValue> seen;
    void TimeChanged(TimeValue t) override { seen.push_back(t); }
};

TEST_F(InterfaceTest, SetTimeTellsCallbacksOnlyOfChanges) {
    TimeLog log;
    core->RegisterTimeChangeCallback(&log);
    core->SetTime(160);
    core->SetTime(160);
    host::SetCurrentTime(320);  // staging a test: nobody is told
    core->SetTime(0);
    core->UnRegisterTimeChangeCallback(&log);
    core->SetTime(480);
    EXPECT_EQ(log.seen, (std::vector<TimeValue>{160, 0}));
    EXPECT_EQ(core->GetTime(), 480);
}

TEST_F(InterfaceTest, NodesComeFromTheScene) {
    EXPECT_EQ(core->GetRootNode(), host::SceneRoot());
    auto* box = host::CreateNode(L"Box001");
    EXPECT_EQ(core->GetINodeByName(L"Box001"), box);
    EXPECT_EQ(core->GetINodeByName(L"Missing"), nullptr);
    EXPECT_EQ(core->GetINodeByName(nullptr), nullptr);
}

}  // namespace
