#include "frame/delay_callback.h"

#include <memory>

#include <hold.h>
#include <maxapi.h>
#include <notify.h>
#include <windows.h>

#include "frame/curve_cap_dlg_proc.h"
#include "frame/language.h"
#include "frame/module_seams.h"
#include "frame/notification_registration.h"

void DelayCallback::DeleteThis() {
    delete this;  // callbacks are made with new by whoever posts them
}

void SetCurEditObjectDelayCallback::Run() {
    if (!object) return;
    if (withUndo) theHold.Begin();
    // Show the modify panel first, so the object's rollouts open there.
    GetCOREInterface()->SetCommandPanelTaskMode(1);
    GetCOREInterface7()->SetCurEditObject(object, node);
    if (withUndo) {
        const wchar_t* label = GetString(ParamChangeStringId);
        theHold.Accept(label ? label : L"");
    }
}

LRESULT CALLBACK DelayCallbackWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER && lParam != 0) {
        auto* owner =
            reinterpret_cast<DelayCallbackWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (owner && !owner->Stopped()) {
            auto* callback = reinterpret_cast<DelayCallback*>(lParam);
            callback->Run();
            callback->DeleteThis();
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

DelayCallbackWindow::DelayCallbackWindow(const wchar_t* className)
    : className(className), instance(Lnt4ModuleImage()) {
    WNDCLASSEXW wc;
    wc.cbSize = sizeof(WNDCLASSEXW);
    wc.lpfnWndProc = DelayCallbackWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = className;
    atom = RegisterClassExW(&wc);
    classRegistered = atom != 0;
    if (!classRegistered) return;
    window = CreateWindowExW(0, className, L"dummy", WS_POPUP, 0, 0, 0, 0,
                             GetCOREInterface()->GetMAXHWnd(), nullptr, instance, nullptr);
    if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

DelayCallbackWindow::~DelayCallbackWindow() {
    if (window && IsWindow(window)) DestroyWindow(window);
    if (classRegistered) UnregisterClassW(className, instance);
}

int DelayCallbackWindow::Post(DelayCallback* callback) {
    if (!window || !IsWindow(window)) return 0;
    return PostMessageW(window, WM_USER, 0, reinterpret_cast<LPARAM>(callback)) ? 1 : 0;
}

namespace {

DelayCallbackWindow& HiddenWindow();

void ReleaseSharedPictureAtFinalShutdown(void*, NotifyInfo*) {
    ReleaseDisabledCurvePicture();
}

void StopDelayCallbacksAtShutdown(void*, NotifyInfo*) {
    HiddenWindow().StopRunning();
}

// Module globals, built in this order at load and destroyed in reverse at unload, so the
// window is gone before its class is unregistered and before the registrations end.
NotificationRegistration finalShutdownRegistration(ReleaseSharedPictureAtFinalShutdown,
                                                   NOTIFY_SYSTEM_SHUTDOWN_FINAL);
NotificationRegistration shutdownRegistration(StopDelayCallbacksAtShutdown, NOTIFY_SYSTEM_SHUTDOWN);
DelayCallbackWindow hiddenWindow;

DelayCallbackWindow& HiddenWindow() {
    return hiddenWindow;
}

}  // namespace

int PostDelayCallback(DelayCallback* callback) {
    return hiddenWindow.Post(callback);
}

int PostSetCurEditObject(int withUndo, ReferenceTarget* object, INode* node) {
    auto callback = std::make_unique<SetCurEditObjectDelayCallback>(withUndo, object, node);
    if (!PostDelayCallback(callback.get())) return 0;
    callback.release();  // the hidden window owns it now
    return 1;
}
