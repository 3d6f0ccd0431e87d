#pragma once
// Windows and window classes of the stand-in host. There are no real windows: a window is
// an object in a tree with a handle, a class, a parent or owner, styles, a rectangle, a
// text, user data, extra bytes and a procedure chain. Messages are delivered by calling
// procedures; the posted-message queue and timers live in host/win/message_pump.h.
//
// A handle (HWND) is the address of its host::Window. Destroyed windows are kept as inert
// records for the life of the process, so a stale handle never names a newer window.
// Everything here runs on the user-interface thread; only PostMessageW and IsWindow may
// be called from other threads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/base/win_types.h"
#include "host/win/messages.h"
#include "host/win/rect.h"
#include "host/win/show_commands.h"

using WNDPROC = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using ULONG_PTR = std::uintptr_t;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_GLOBALCLASS = 0x4000;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// Indices of GetWindowLongPtrW / SetWindowLongPtrW. Indices >= 0 address the window's
// extra bytes (WNDCLASSEXW::cbWndExtra) in 8-byte slots.
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Indices of GetClassLongPtrW.
constexpr int GCLP_HBRBACKGROUND = -10;
constexpr int GCLP_HCURSOR = -12;
constexpr int GCLP_HICON = -14;
constexpr int GCLP_WNDPROC = -24;
constexpr int GCL_STYLE = -26;
constexpr int GCLP_HICONSM = -34;

struct WNDCLASSEXW {
    UINT cbSize = 0;  // must be sizeof(WNDCLASSEXW)
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;  // bytes; read and written as 8-byte slots
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    LPCWSTR lpszMenuName = nullptr;
    LPCWSTR lpszClassName = nullptr;
    HICON hIconSm = nullptr;
};

// lParam of WM_GETMINMAXINFO: the window procedure adjusts the sizes it allows.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// lParam of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCTW {
    LPVOID lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    LPCWSTR lpszName = nullptr;
    LPCWSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

// A class name may be given as an atom: a "pointer" below 0x10000.
inline LPCWSTR MAKEINTATOM(ATOM atom) {
    return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(atom));
}

// Fails (0) on a missing structure, a wrong cbSize, no name or procedure, or a name
// already registered for the same instance.
ATOM RegisterClassExW(const WNDCLASSEXW* wc);
// Fails while windows of the class exist, or when the class is not registered for that
// instance.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* wc);
// The class of a live window: its icons, cursor, background, procedure or style; 0 for
// other indices.
ULONG_PTR GetClassLongPtrW(HWND window, int index);

// With WS_CHILD, parent is the parent and menu carries the control id; otherwise parent
// is the owner. Sends WM_NCCREATE then WM_CREATE; FALSE from the first or -1 from the
// second destroys the window again and answers null.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
// Destroys the windows it owns first, then sends WM_DESTROY to the window and its
// descendants (parents first) and WM_NCDESTROY (children first). Its timers and
// posted messages go with it.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

// Calls the window's procedure at once; 0 for a window that does not exist.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls `previous` as a subclassing procedure reaches the procedure it replaced.
LRESULT CallWindowProcW(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The default procedure: WM_NCCREATE takes the window name as text, WM_SETTEXT,
// WM_GETTEXT and WM_GETTEXTLENGTH work on the text, WM_CLOSE destroys the window,
// WM_NCHITTEST answers HTCLIENT; everything else answers 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// GWLP_USERDATA, GWLP_WNDPROC (subclassing: the previous procedure is returned),
// GWLP_ID, GWLP_HINSTANCE, GWL_STYLE, GWL_EXSTYLE and extra-byte slots. An unknown
// index or a missing window answers 0 and changes nothing.
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);

// The parent of a child window, the owner of a top-level one.
HWND GetParent(HWND window);
// Whether `window` is a descendant of `parent` through child links.
BOOL IsChild(HWND parent, HWND window);
HWND GetDlgItem(HWND dialog, int id);
// GW_CHILD: the first child; GW_HWNDNEXT: the next sibling (creation order). Null at the end,
// for a missing window or another command.
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_CHILD = 5;
HWND GetWindow(HWND window, UINT command);
int GetDlgCtrlID(HWND window);
// The first live top-level window with that class (and text, when given).
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);

int GetWindowTextW(HWND window, LPWSTR buffer, int maxCount);
int GetWindowTextLengthW(HWND window);
BOOL SetWindowTextW(HWND window, LPCWSTR text);

// Answers whether the window was visible before; sends WM_SHOWWINDOW on a change.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
// Answers whether the window was disabled before; sends WM_ENABLE on a change.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

// Windows have no frame here, so the client area is the whole window. A child's
// rectangle is kept in its parent's client coordinates; GetWindowRect answers screen
// coordinates.
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL GetClientRect(HWND window, LPRECT rect);
// Between a window's client coordinates and the screen's.
BOOL ScreenToClient(HWND window, LPPOINT point);
BOOL ClientToScreen(HWND window, LPPOINT point);
// Sends WM_MOVE and WM_SIZE when the position or size changes.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Moves and sizes (unless SWP_NOMOVE, SWP_NOSIZE) as MoveWindow does, then shows or hides
// for SWP_SHOWWINDOW, SWP_HIDEWINDOW. There is no z-order here, so `insertAfter` is ignored.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);

namespace host {

struct WindowClass;

class Window {
public:
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND Handle() { return this; }
    bool Alive() const { return alive; }
    const std::wstring& ClassName() const;
    HINSTANCE Instance() const { return instance; }
    HWND Parent() const { return parent; }
    HWND Owner() const { return owner; }
    DWORD Style() const { return style; }
    DWORD ExStyle() const { return exStyle; }
    int Id() const { return id; }
    const RECT& Rect() const { return rect; }  // parent-client coordinates for children
    const std::wstring& Text() const { return text; }
    LONG_PTR UserData() const { return userData; }
    WNDPROC Procedure() const { return procedure; }
    // Live children in creation order.
    const std::vector<HWND>& Children() const { return children; }

private:
    friend struct WindowAccess;
    Window() = default;

    WindowClass* windowClass = nullptr;
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;
    HWND owner = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    RECT rect;
    std::wstring text;
    LONG_PTR userData = 0;
    WNDPROC procedure = nullptr;
    std::vector<LONG_PTR> extra;  // cbWndExtra in 8-byte slots
    std::vector<HWND> children;
    bool alive = true;
    bool destroying = false;
    bool hostOwned = false;
    HICON smallIcon = nullptr;  // WM_SETICON
    HICON bigIcon = nullptr;
};

// Leak checks of the test fixture. Windows the host made for itself (the main window)
// are left out, and so are the stand-in's own classes.
int LiveWindowCount();
int RegisteredClassCount();
std::vector<HWND> LiveWindows();

// A class of the stand-in itself (the main window's, controls'): visible to every
// instance, kept by ResetWindows and not counted by RegisteredClassCount.
ATOM RegisterHostClass(const WNDCLASSEXW& wc);
// Leaves the window out of LiveWindowCount.
void MarkHostWindow(HWND window);

// A user's drag of a window's frame or caption to `rect` (the coordinates MoveWindow takes):
// the window's WM_GETMINMAXINFO answer bounds the new size as a real frame does, keeping the
// left and top edges. Answers FALSE for a window that does not exist.
BOOL DragWindowTo(HWND window, RECT rect);

// Told the window after every SetWindowTextW that changed its text, on the thread that
// set it. The observer must not set the observer.
using WindowTextObserver = std::function<void(HWND window)>;
// Replaces the observer; an empty one removes it.
void SetWindowTextObserver(WindowTextObserver observer);

// Destroys every live window without sending messages (their procedures may belong to
// a module that is gone), drops all posted messages and timers, and unregisters every
// class that is not the stand-in's own.
void ResetWindows();

}  // namespace host
