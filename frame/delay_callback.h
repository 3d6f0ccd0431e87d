#pragma once
// Work that must run after the current window message: a callback posted to the plug-in's
// hidden window, which runs it later on the user-interface thread and then deletes it.

#include <windows.h>

class DelayCallback {
public:
    virtual ~DelayCallback() = default;
    virtual void DeleteThis();
    virtual void Run() = 0;
};

// 1 when posted: the hidden window owns the callback from then on. 0 when there is no
// hidden window: nothing is posted, and the callback is neither run nor deleted, so the
// caller keeps it.
int PostDelayCallback(DelayCallback* callback);

class INode;
class ReferenceTarget;

// Makes an object the host's current edit object once the current message is done (the
// object's own rollouts may be the ones handling it).
class SetCurEditObjectDelayCallback : public DelayCallback {
public:
    SetCurEditObjectDelayCallback(int withUndo, ReferenceTarget* object, INode* node)
        : withUndo(withUndo), object(object), node(node) {}
    // Nothing without an object; with undo, one step "Param Change".
    void Run() override;

private:
    int withUndo;
    ReferenceTarget* object;
    INode* node;
};

// Posts a SetCurEditObjectDelayCallback; answers as PostDelayCallback.
int PostSetCurEditObject(int withUndo, ReferenceTarget* object, INode* node);

// Runs WM_USER posts (lParam: the callback) of a DelayCallbackWindow; everything then goes
// on to the default procedure.
LRESULT CALLBACK DelayCallbackWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The hidden window: a never shown popup owned by the host's main window, registered and
// created for the plug-in's own module image. The module keeps one, class "Lintra4Dummy";
// tests may build their own under another class name.
class DelayCallbackWindow {
public:
    explicit DelayCallbackWindow(const wchar_t* className = L"Lintra4Dummy");
    // Destroys the window before its class is unregistered.
    ~DelayCallbackWindow();
    DelayCallbackWindow(const DelayCallbackWindow&) = delete;
    DelayCallbackWindow& operator=(const DelayCallbackWindow&) = delete;

    // As PostDelayCallback, for this window.
    int Post(DelayCallback* callback);
    // Set when the host announces its shutdown: from then on posted callbacks are neither
    // run nor deleted, since the objects they would touch may already be gone.
    void StopRunning() { stopped = true; }
    bool Stopped() const { return stopped; }
    HWND Window() const { return window; }

private:
    const wchar_t* className;
    HINSTANCE instance = nullptr;
    ATOM atom = 0;
    bool classRegistered = false;
    HWND window = nullptr;
    bool stopped = false;
};
