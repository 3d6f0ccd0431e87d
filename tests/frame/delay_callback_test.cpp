#include "frame/delay_callback.h"
#include "frame/module_seams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/core/interface.h"
#include "host/notify/notify.h"
#include "host/ref/hold.h"
#include "host/ref/reference_target.h"
#include "host/res/module_image.h"
#include "host/testkit/host_fixture.h"
#include "host/win/message_pump.h"

namespace {

constexpr const wchar_t* TestClass = L"Lintra4DummyTest";

struct CallbackLog {
    std::vector<std::string> events;
    int deleted = 0;
};

// Lives on the test's stack: DeleteThis records the deletion instead of freeing it.
class RecordingCallback : public DelayCallback {
public:
    explicit RecordingCallback(CallbackLog& log) : log(log) {}
    void DeleteThis() override { ++log.deleted; }
    void Run() override { log.events.push_back("callback"); }

private:
    CallbackLog& log;
};

class DelayCallbackTest : public host::HostFixture {};

// What the command handler of a dialog does: post follow-up work, then finish its message.
CallbackLog* handlerLog = nullptr;
DelayCallbackWindow* handlerTarget = nullptr;
RecordingCallback* handlerCallback = nullptr;

LRESULT CALLBACK PostingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        handlerLog->events.push_back(handlerTarget->Post(handlerCallback) ? "posted" : "refused");
        handlerLog->events.push_back("handler done");
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(DelayCallbackTest, CallbackPostedInsideAMessageRunsAfterItAndIsDeleted) {
    DelayCallbackWindow hidden(TestClass);
    ASSERT_NE(hidden.Window(), nullptr);
    WNDCLASSEXW wc;
    wc.cbSize = sizeof(WNDCLASSEXW);
    wc.lpfnWndProc = PostingProc;
    wc.hInstance = Lnt4ModuleImage();
    wc.lpszClassName = L"DelayCallbackTestDialog";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND dialog = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    CallbackLog log;
    RecordingCallback callback(log);
    handlerLog = &log;
    handlerTarget = &hidden;
    handlerCallback = &callback;

    SendMessageW(dialog, WM_COMMAND, 0, 0);
    EXPECT_EQ(log.events, (std::vector<std::string>{"posted", "handler done"}));
    EXPECT_EQ(log.deleted, 0);
    host::PumpMessages();
    EXPECT_EQ(log.events, (std::vector<std::string>{"posted", "handler done", "callback"}));
    EXPECT_EQ(log.deleted, 1);

    DestroyWindow(dialog);
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
}

TEST_F(DelayCallbackTest, StoppedWindowNeitherRunsNorDeletes) {
    DelayCallbackWindow hidden(TestClass);
    CallbackLog log;
    RecordingCallback before(log);
    RecordingCallback after(log);
    ASSERT_EQ(hidden.Post(&before), 1);
    hidden.StopRunning();
    EXPECT_EQ(hidden.Post(&after), 1);
    host::PumpMessages();
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(log.deleted, 0);
}

// Notification 73 stops the module's own window for good, so it runs in a child process.
TEST_F(DelayCallbackTest, ModuleWindowStopsAtShutdownNotification) {
    EXPECT_EXIT(
        {
            CallbackLog log;
            RecordingCallback before(log);
            RecordingCallback after(log);
            const int postedBefore = PostDelayCallback(&before);
            host::PumpMessages();
            BroadcastNotification(NOTIFY_SYSTEM_SHUTDOWN);
            const int postedAfter = PostDelayCallback(&after);
            host::PumpMessages();
            const bool ok =
                postedBefore == 1 && postedAfter == 1 && log.events.size() == 1 && log.deleted == 1;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(DelayCallbackTest, WithoutWindowPostAnswersZeroAndCallerKeepsCallback) {
    DelayCallbackWindow first(TestClass);
    CallbackLog log;
    RecordingCallback callback(log);
    {
        // The class is taken, so this one registers nothing and makes no window.
        DelayCallbackWindow second(TestClass);
        EXPECT_EQ(second.Window(), nullptr);
        EXPECT_EQ(second.Post(&callback), 0);
        host::PumpMessages();
        EXPECT_TRUE(log.events.empty());
        EXPECT_EQ(log.deleted, 0);
    }
    // The failed one must not have unregistered the class or touched the first window.
    WNDCLASSEXW info;
    info.cbSize = sizeof(WNDCLASSEXW);
    EXPECT_TRUE(GetClassInfoExW(Lnt4ModuleImage(), TestClass, &info));
    EXPECT_EQ(first.Post(&callback), 1);
    host::PumpMessages();
    EXPECT_EQ(log.deleted, 1);
}

TEST_F(DelayCallbackTest, WindowIsGoneBeforeItsClassIsUnregistered) {
    HWND window = nullptr;
    {
        DelayCallbackWindow hidden(TestClass);
        window = hidden.Window();
        ASSERT_TRUE(IsWindow(window));
    }
    EXPECT_FALSE(IsWindow(window));
    WNDCLASSEXW info;
    info.cbSize = sizeof(WNDCLASSEXW);
    EXPECT_FALSE(GetClassInfoExW(Lnt4ModuleImage(), TestClass, &info));
}

// An object that records the edit sessions the command panel opens on it.
class EditedObject : public ReferenceTarget {
public:
    void BeginEditParams(IObjParam*, ULONG, Animatable*) override { ++begins; }
    int begins = 0;
};

TEST_F(DelayCallbackTest, SetCurEditObjectRunsAfterTheMessageInTheModifyPanel) {
    struct Case {
        int withUndo;
        std::vector<std::wstring> steps;
    };
    const Case cases[] = {{1, {L"Param Change"}}, {0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withUndo);
        host::ClearUndo();
        GetCOREInterface7()->SetCurEditObject(nullptr);
        EditedObject object;
        ASSERT_EQ(PostSetCurEditObject(c.withUndo, &object, nullptr), 1);
        EXPECT_EQ(object.begins, 0);
        host::PumpMessages();
        EXPECT_EQ(GetCOREInterface7()->GetCurEditObject(), &object);
        EXPECT_EQ(GetCOREInterface()->GetCommandPanelTaskMode(), 1);
        EXPECT_EQ(object.begins, 1);
        EXPECT_EQ(host::UndoStepLabels(), c.steps);
        GetCOREInterface7()->SetCurEditObject(nullptr);
    }
    // Without an object nothing happens, not even an empty undo step.
    host::ClearUndo();
    ASSERT_EQ(PostSetCurEditObject(1, nullptr, nullptr), 1);
    host::PumpMessages();
    EXPECT_EQ(GetCOREInterface7()->GetCurEditObject(), nullptr);
    EXPECT_TRUE(host::UndoStepLabels().empty());
}

TEST_F(DelayCallbackTest, ModuleWindowIsAHiddenPopupOwnedByTheMainWindow) {
    HWND window = FindWindowW(L"Lintra4Dummy", L"dummy");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Style(), WS_POPUP);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(window->Owner(), GetCOREInterface()->GetMAXHWnd());
    EXPECT_EQ(window->Instance(), Lnt4ModuleImage());
}

}  // namespace
