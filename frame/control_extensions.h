#pragma once
// Extensions that dialogs attach to their controls for what the controls do not do by
// themselves: a callback a while after the user stopped typing, a draggable separator and
// a list box whose full contents show in a tooltip while the right button is held.
//
// Each extension subclasses its control and must live as long as the control receives
// messages; dialogs keep them in shared pointers. Timer-driven extensions use timer 1 of
// their control and a deadline on the host's monotonic clock, so a restarted timer only
// moves the deadline and the callback runs once, after the last restart's delay.

#include <cstdint>
#include <functional>
#include <string>

#include <commctrl.h>
#include <windows.h>

// Typing delay: the callback runs once the deadline set by StartTimer has passed.
class DelayCallbackControlExtension {
public:
    using Callback = std::function<void(HWND control)>;

    DelayCallbackControlExtension(HWND control, Callback callback);
    // Gives the control its previous user data and window procedure back.
    virtual ~DelayCallbackControlExtension();
    DelayCallbackControlExtension(const DelayCallbackControlExtension&) = delete;
    DelayCallbackControlExtension& operator=(const DelayCallbackControlExtension&) = delete;

    // Restarts timer 1 with a deadline `milliseconds` from now (0 or less: due at once).
    void StartTimer(int milliseconds);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND control;
    LONG_PTR previousUserData = 0;
    WNDPROC previousProc = nullptr;
    Callback callback;
    std::int64_t deadline = 0;  // 100-ns ticks of the host clock
};

// A thin bar the user drags up and down; the callback gets the offset from the press point.
class SeperatorExtension {
public:
    using Callback = std::function<void(HWND control, int dx, int dy)>;

    SeperatorExtension(HWND control, Callback callback);
    // Gives the control its previous user data and window procedure back.
    virtual ~SeperatorExtension();
    SeperatorExtension(const SeperatorExtension&) = delete;
    SeperatorExtension& operator=(const SeperatorExtension&) = delete;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();

    HWND control;
    LONG_PTR previousUserData = 0;
    WNDPROC previousProc = nullptr;
    POINT press;  // client coordinates of the left-button press
    Callback callback;
};

// A list box that shows all its items in a tooltip while the right button is held (one
// page with "..." marks when they do not fit on the monitor), and runs a callback on a
// deadline like the typing delay.
class ListboxExtension {
public:
    using Callback = std::function<void(HWND listBox)>;

    // The tooltip is owned by the dialog and goes with it.
    ListboxExtension(HWND dialog, HWND listBox, Callback callback);
    ListboxExtension(const ListboxExtension&) = delete;
    ListboxExtension& operator=(const ListboxExtension&) = delete;

    void StartTimer(int milliseconds);
    HWND Tooltip() const { return tooltip; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void BuildTipText();
    void BuildPage();
    void SetTipText(const std::wstring& text);
    int MeasureTip(const std::wstring& text);
    void PositionTip(POINT screenPoint);

    HWND listBox;
    HWND tooltip = nullptr;
    std::wstring text;
    bool scrollMode = false;
    int linesPerPage = 0;
    TOOLINFOW tool;
    Callback callback;
    std::int64_t deadline = 0;  // 100-ns ticks of the host clock
};

// A picture drawn once into a cached bitmap and copied on every paint; StartTimer asks for a
// new picture after a delay. The cached bitmap is one pixel larger than the client area on
// each axis.
class PictureControlExtension {
public:
    using Callback = std::function<void(HDC dc, int width, int height)>;

    PictureControlExtension(HWND control, Callback callback);
    // Frees the cached picture.
    ~PictureControlExtension();
    PictureControlExtension(const PictureControlExtension&) = delete;
    PictureControlExtension& operator=(const PictureControlExtension&) = delete;

    void StartTimer(int milliseconds);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();

    HWND control;
    HBITMAP picture = nullptr;
    int pictureWidth = 0;
    int pictureHeight = 0;
    Callback callback;
    std::int64_t deadline = 0;  // 100-ns ticks of the host clock
};

// Mouse moves and left and right button presses: what a child laid over part of a rollout
// passes on, so that the rollout can be dragged from anywhere.
bool IsMouseToForward(UINT message);
// Sends a mouse message to the window's parent with the point moved into the parent's
// client coordinates (each cut to 16 bits); nothing without a parent.
void ForwardMouseToParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
