/*
 * Keeps every window and class record in one process-wide state that is never freed, and
 * implements the window, class and message functions over it. Classes are matched by atom or
 * case-folded name plus instance. CreateWindowExW builds a record through WindowAccess, then sends
 * WM_NCCREATE and WM_CREATE, destroying the window when either refuses. Handles point at records,
 * and IsWindow checks them against a mutex-guarded live set, so a destroyed handle stays distinct
 * and is only reported dead. Messages are direct procedure calls, DefWindowProcW keeps text and
 * icons, and destruction sends WM_DESTROY down the tree, then WM_NCDESTROY from the leaves up,
 * retiring each record.
 */
#include "host/win/window.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "host/base/strings.h"
#include "host/win/input_state.h"
#include "host/win/message_pump.h"
#include "host/win/standard_controls.h"

namespace host {

// One registered class; unregistering only clears `registered`, so the record and its atom are
// never handed to another class.
struct WindowClass {
    std::wstring name;
    // The name after FoldCase; lookups by name compare this, so they ignore case.
    std::wstring foldedName;
    ATOM atom = 0;
    WNDCLASSEXW info;  // lpszClassName and lpszMenuName point into this record's texts
    std::wstring menuName;
    // Set through RegisterHostClass: such a class serves any instance, cannot be unregistered and
    // survives ResetWindows.
    bool hostClass = false;
    bool registered = true;
    // UnregisterClassW refuses while this is above zero.
    int windowCount = 0;  // live windows of the class
};

namespace {

// Window and class records are never freed while the process runs: a stale handle must
// never name a newer window, and a destroyed window may still be on the stack of its own
// procedure.
struct WindowState {
    std::mutex liveMutex;  // guards `live`, which PostMessageW reads from any thread
    // The set behind IsWindow; a handle is in it from Make until Retire.
    std::unordered_set<HWND> live;
    std::vector<std::unique_ptr<Window>> records;  // every window ever made; owns them all
    std::vector<HWND> order;                       // live windows in creation order
    std::vector<std::unique_ptr<WindowClass>> classes;
    // AddClass hands out atoms upward from here and refuses once the value reaches 0xFFFF.
    ATOM nextAtom = 0xC000;
};

// Never destroyed, as the message queue: a module's static windows are destroyed at exit.
WindowState& TheWindowState() {
    static WindowState* state = new WindowState;
    return *state;
}

bool IsAtom(LPCWSTR name) {
    // A name pointer below 0x10000 carries an atom in its value instead of pointing at text.
    return reinterpret_cast<std::uintptr_t>(name) < 0x10000;
}

// exactInstance: only a class registered by that instance; otherwise a class of the
// stand-in or a global class also serves.
WindowClass* FindClass(LPCWSTR name, HINSTANCE instance, bool exactInstance) {
    if (name == nullptr) return nullptr;
    const bool byAtom = IsAtom(name);
    const ATOM atom = byAtom ? static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name)) : 0;
    const std::wstring folded = byAtom ? std::wstring() : FoldCase(name);
    WindowClass* shared = nullptr;
    for (auto& c : TheWindowState().classes) {
        if (!c->registered) continue;
        // Matches by atom or by folded name; a class of the exact instance wins at once, otherwise
        // the last matching host or CS_GLOBALCLASS class is kept.
        if (byAtom ? c->atom != atom : c->foldedName != folded) continue;
        if (c->info.hInstance == instance) return c.get();
        if (!exactInstance && (c->hostClass || (c->info.style & CS_GLOBALCLASS) != 0))
            shared = c.get();
    }
    return shared;
}

ATOM AddClass(const WNDCLASSEXW& wc, bool hostClass) {
    // Returns 0 for a missing name or procedure, an atom or empty name, negative extra sizes, or a
    // name the same instance has already registered.
    if (wc.lpszClassName == nullptr || wc.lpfnWndProc == nullptr) return 0;
    if (IsAtom(wc.lpszClassName) || wc.lpszClassName[0] == L'\0') return 0;
    if (wc.cbWndExtra < 0 || wc.cbClsExtra < 0) return 0;
    if (FindClass(wc.lpszClassName, wc.hInstance, true) != nullptr) return 0;
    WindowState& s = TheWindowState();
    if (s.nextAtom == 0xFFFF) return 0;
    auto c = std::make_unique<WindowClass>();
    c->name = wc.lpszClassName;
    c->foldedName = FoldCase(c->name);
    c->atom = s.nextAtom++;
    // The struct is copied, then its name pointers are redirected into this record's own strings,
    // so the caller's buffers need not outlive the call.
    c->info = wc;
    c->info.cbSize = sizeof(WNDCLASSEXW);
    c->info.lpszClassName = c->name.c_str();
    // A menu named by atom keeps the copied pointer value; only a text name is copied.
    if (wc.lpszMenuName != nullptr && !IsAtom(wc.lpszMenuName)) {
        c->menuName = wc.lpszMenuName;
        c->info.lpszMenuName = c->menuName.c_str();
    }
    c->hostClass = hostClass;
    s.classes.push_back(std::move(c));
    return s.classes.back()->atom;
}

void SetLive(HWND w, bool live) {
    WindowState& s = TheWindowState();
    std::lock_guard lock(s.liveMutex);
    if (live)
        s.live.insert(w);
    else
        s.live.erase(w);
}

// Signed 16-bit coordinates packed as WM_MOVE and WM_SIZE carry them.
LPARAM PackPoint(LONG x, LONG y) {
    // Each coordinate keeps only its low 16 bits: x = -1 becomes 0xFFFF, which reads back as -1
    // when taken as a signed 16-bit value.
    return MAKELPARAM(static_cast<WORD>(x & 0xFFFF), static_cast<WORD>(y & 0xFFFF));
}

}  // namespace

// The window's private record is edited only here.
struct WindowAccess {
    // Fills a new record from the creation struct, links a child into its parent's list or gives a
    // top-level window its owner, counts it in its class, appends it to creation order and marks
    // it live. CreateWindowExW has already checked the class and parent.
    static HWND Make(WindowClass& cls, const CREATESTRUCTW& cs) {
        WindowState& s = TheWindowState();
        // The constructor is private to this access point, so make_unique cannot reach it.
        s.records.push_back(std::unique_ptr<Window>(new Window()));
        Window& w = *s.records.back();
        w.windowClass = &cls;
        w.instance = cs.hInstance;
        w.style = static_cast<DWORD>(cs.style);
        w.exStyle = cs.dwExStyle;
        w.rect = RECT{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
        w.procedure = cls.info.lpfnWndProc;
        // Extra bytes are rounded up to whole 8-byte slots: cbWndExtra 12 gives two slots, 0 gives
        // none.
        w.extra.assign((static_cast<std::size_t>(cls.info.cbWndExtra) + 7) / 8, 0);
        if ((w.style & WS_CHILD) != 0) {
            w.parent = cs.hwndParent;
            // For a child, hMenu carries its control id.
            w.id = static_cast<int>(reinterpret_cast<std::intptr_t>(cs.hMenu));
            w.parent->children.push_back(&w);
        } else {
            // A top-level window is owned by the top-level ancestor of the given parent, or by
            // nothing when the parent is null.
            w.owner = TopLevelOf(cs.hwndParent);
        }
        ++cls.windowCount;
        s.order.push_back(&w);
        SetLive(&w, true);
        return &w;
    }

    static HWND TopLevelOf(HWND w) {
        // Climbs only while the window is a child with a parent; a top-level window or null comes
        // back unchanged.
        while (w != nullptr && (w->style & WS_CHILD) != 0 && w->parent != nullptr)
            w = w->parent;
        return w;
    }

    // Sends WM_DESTROY parents first, then WM_NCDESTROY children first, and retires
    // each window after its WM_NCDESTROY.
    static void DestroyTree(HWND w, bool sendMessages) {
        // `destroying` stops reentry, such as a WM_DESTROY handler calling DestroyWindow on the
        // same window.
        if (!w->alive || w->destroying) return;
        w->destroying = true;
        // Owned top-level windows go first, as on the host platform.
        for (HWND other : std::vector<HWND>(TheWindowState().order))
            if (other->alive && other->owner == w) DestroyTree(other, sendMessages);
        // The owned windows above are walked over a copy of `order`, since each one destroyed
        // leaves it; this window gets WM_DESTROY only after they are gone.
        if (sendMessages) SendDestroy(w);
        NcDestroy(w, sendMessages);
    }

    // The parent's WM_DESTROY precedes its children's, and each child is marked destroying first,
    // so DestroyWindow on it then returns FALSE; the child list is copied because handlers may
    // change it.
    static void SendDestroy(HWND w) {
        SendMessageW(w, WM_DESTROY, 0, 0);
        for (HWND child : std::vector<HWND>(w->children))
            if (child->alive && !child->destroying) {
                child->destroying = true;
                SendDestroy(child);
            }
    }

    // Children are retired before their parent, so the parent's WM_NCDESTROY handler finds them
    // already dead.
    static void NcDestroy(HWND w, bool sendMessages) {
        for (HWND child : std::vector<HWND>(w->children))
            if (child->alive) NcDestroy(child, sendMessages);
        // A handler run during the children's teardown may already have retired this window.
        if (!w->alive) return;
        if (sendMessages) SendMessageW(w, WM_NCDESTROY, 0, 0);
        Retire(w);
    }

    // Takes the window out of the live set, creation order, its parent's children and its class
    // count, and drops its queued messages and input state. The record stays in `records`, so the
    // pointer still names it while IsWindow answers FALSE.
    static void Retire(HWND w) {
        if (!w->alive) return;
        WindowState& s = TheWindowState();
        SetLive(w, false);
        w->alive = false;
        DropWindowMessages(w);
        ForgetInputWindow(w);
        s.order.erase(std::remove(s.order.begin(), s.order.end(), w), s.order.end());
        if (w->parent != nullptr) {
            auto& siblings = w->parent->children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
        }
        // Decremented once only: the `alive` check above keeps a second Retire from counting
        // again.
        --w->windowClass->windowCount;
        // Keep the record small: only the handle's identity must survive.
        w->children.clear();
        w->children.shrink_to_fit();
        w->text.clear();
        w->text.shrink_to_fit();
        w->extra.clear();
        w->extra.shrink_to_fit();
    }

    // Fixed indices map to record fields; any other index goes to the extra slots.
    static LONG_PTR Get(HWND w, int index) {
        switch (index) {
            case GWLP_WNDPROC:
                return reinterpret_cast<LONG_PTR>(w->procedure);
            case GWLP_HINSTANCE:
                return reinterpret_cast<LONG_PTR>(w->instance);
            case GWLP_HWNDPARENT:
                // GWLP_HWNDPARENT answers the owner, not a child's parent.
                return reinterpret_cast<LONG_PTR>(w->owner);
            case GWLP_ID:
                return w->id;
            case GWL_STYLE:
                return static_cast<LONG>(w->style);
            case GWL_EXSTYLE:
                return static_cast<LONG>(w->exStyle);
            case GWLP_USERDATA:
                return w->userData;
            default:
                break;
        }
        LONG_PTR* slot = ExtraSlot(w, index);
        return slot != nullptr ? *slot : 0;
    }

    static LONG_PTR Set(HWND w, int index, LONG_PTR value) {
        // The old value is read first so every branch can return it.
        LONG_PTR old = Get(w, index);
        switch (index) {
            case GWLP_WNDPROC:
                // A null procedure is refused with 0 and the current one is kept.
                if (value == 0) return 0;  // a window always has a procedure
                w->procedure = reinterpret_cast<WNDPROC>(value);
                return old;
            case GWLP_HINSTANCE:
                w->instance = reinterpret_cast<HINSTANCE>(value);
                return old;
            case GWLP_ID:
                w->id = static_cast<int>(value);
                return old;
            case GWL_STYLE:
                w->style = static_cast<DWORD>(value);
                return old;
            case GWL_EXSTYLE:
                w->exStyle = static_cast<DWORD>(value);
                return old;
            case GWLP_USERDATA:
                w->userData = value;
                return old;
            default:
                break;
        }
        LONG_PTR* slot = ExtraSlot(w, index);
        if (slot == nullptr) return 0;
        *slot = value;
        return old;
    }

    static LONG_PTR* ExtraSlot(HWND w, int index) {
        // Only non-negative multiples of 8 inside the extra bytes name a slot: index 8 is slot 1,
        // while index 4 or one past the end gives null.
        if (index < 0 || index % 8 != 0) return nullptr;
        const std::size_t slot = static_cast<std::size_t>(index) / 8;
        return slot < w->extra.size() ? &w->extra[slot] : nullptr;
    }

    static std::wstring& Text(HWND w) { return w->text; }
    static DWORD& StyleOf(HWND w) { return w->style; }
    static RECT& RectOf(HWND w) { return w->rect; }
    static bool Destroying(HWND w) { return w->destroying; }
    static void MarkHost(HWND w) { w->hostOwned = true; }
    static bool HostOwned(HWND w) { return w->hostOwned; }
    static HICON& Icon(HWND w, WPARAM which) {
        return which == ICON_BIG ? w->bigIcon : w->smallIcon;
    }
    static const WNDCLASSEXW& ClassInfo(HWND w) { return w->windowClass->info; }
};

const std::wstring& Window::ClassName() const {
    return windowClass->name;
}

// Host-owned windows are left out of the count.
int LiveWindowCount() {
    int n = 0;
    for (HWND w : TheWindowState().order)
        if (!WindowAccess::HostOwned(w)) ++n;
    return n;
}

// Counts classes still registered, not counting host classes.
int RegisteredClassCount() {
    int n = 0;
    for (auto& c : TheWindowState().classes)
        if (c->registered && !c->hostClass) ++n;
    return n;
}

// Returns a copy, so callers may create or destroy windows while walking it.
std::vector<HWND> LiveWindows() {
    return TheWindowState().order;
}

ATOM RegisterHostClass(const WNDCLASSEXW& wc) {
    return AddClass(wc, true);
}

void MarkHostWindow(HWND window) {
    if (IsWindow(window)) WindowAccess::MarkHost(window);
}

// Tears down every window without sending messages, empties the message pump and unregisters every
// class except host classes. Each pass removes at least the front window, since Retire takes it
// out of `order`, so the loop ends.
void ResetWindows() {
    WindowState& s = TheWindowState();
    // Owners and parents before what they hold; DestroyTree retires the rest with them.
    while (!s.order.empty()) {
        HWND w = s.order.front();
        WindowAccess::DestroyTree(w, false);
        WindowAccess::Retire(w);  // in case a destruction was left half done
    }
    ResetMessagePump();
    for (auto& c : s.classes)
        if (!c->hostClass) c->registered = false;
}

}  // namespace host

using host::TheWindowState;
using host::WindowAccess;

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    // cbSize must match exactly, otherwise 0 is returned.
    if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXW)) return 0;
    return host::AddClass(*wc, false);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
    host::WindowClass* c = host::FindClass(className, instance, true);
    // Only the exact instance's own class can be unregistered, never a host class, and only when
    // it has no live windows.
    if (c == nullptr || c->hostClass || c->windowCount > 0) return FALSE;
    c->registered = false;
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* wc) {
    host::RegisterStandardControls();
    // The lookup is not exact: a host or global class with the name also answers.
    host::WindowClass* c = host::FindClass(className, instance, false);
    if (c == nullptr || wc == nullptr) return FALSE;
    *wc = c->info;
    return TRUE;
}

ULONG_PTR GetClassLongPtrW(HWND window, int index) {
    if (!IsWindow(window)) return 0;
    // Values come from the class record as registered; any index not listed gives 0.
    const WNDCLASSEXW& info = WindowAccess::ClassInfo(window);
    switch (index) {
        case GCLP_HICON:
            return reinterpret_cast<ULONG_PTR>(info.hIcon);
        case GCLP_HICONSM:
            return reinterpret_cast<ULONG_PTR>(info.hIconSm);
        case GCLP_HCURSOR:
            return reinterpret_cast<ULONG_PTR>(info.hCursor);
        case GCLP_HBRBACKGROUND:
            return reinterpret_cast<ULONG_PTR>(info.hbrBackground);
        case GCLP_WNDPROC:
            return reinterpret_cast<ULONG_PTR>(info.lpfnWndProc);
        case GCL_STYLE:
            return info.style;
        default:
            return 0;
    }
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    host::RegisterStandardControls();
    host::WindowClass* cls = host::FindClass(className, instance, false);
    if (cls == nullptr) return nullptr;
    // A given parent must be live, and a child style requires a parent.
    if (parent != nullptr && !IsWindow(parent)) return nullptr;
    if ((style & WS_CHILD) != 0 && parent == nullptr) return nullptr;
    // CW_USEDEFAULT in x sets both x and y to 0; in width it sets both width and height to 0.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
    CREATESTRUCTW cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.x = x;
    cs.y = y;
    // Negative sizes are clamped to 0.
    cs.cx = std::max(width, 0);
    cs.cy = std::max(height, 0);
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = cls->info.lpszClassName;
    cs.dwExStyle = exStyle;
    // The record is live before WM_NCCREATE, so the procedure can already use the handle.
    HWND w = WindowAccess::Make(*cls, cs);
    const LPARAM csParam = reinterpret_cast<LPARAM>(&cs);
    // WM_NCCREATE answering FALSE or WM_CREATE answering -1 fails the creation; the IsWindow
    // checks catch a procedure that destroyed the window itself, in which case DestroyWindow just
    // returns FALSE.
    if (SendMessageW(w, WM_NCCREATE, 0, csParam) == FALSE || !IsWindow(w) ||
        SendMessageW(w, WM_CREATE, 0, csParam) == -1 || !IsWindow(w)) {
        DestroyWindow(w);
        return nullptr;
    }
    return w;
}

BOOL DestroyWindow(HWND window) {
    // A second call while the window is being destroyed returns FALSE.
    if (!IsWindow(window) || WindowAccess::Destroying(window)) return FALSE;
    WindowAccess::DestroyTree(window, true);
    return TRUE;
}

BOOL IsWindow(HWND window) {
    if (window == nullptr) return FALSE;
    auto& s = TheWindowState();
    std::lock_guard lock(s.liveMutex);
    return s.live.contains(window) ? TRUE : FALSE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(window)) return 0;
    // Dispatch is a direct call of the current procedure on the calling thread.
    return window->Procedure()(window, message, wParam, lParam);
}

LRESULT CallWindowProcW(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (previous == nullptr) return 0;
    return previous(window, message, wParam, lParam);
}

// Handles only the text, close, hit-test and icon messages listed; every other message answers 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(window)) return 0;
    switch (message) {
        case WM_NCCREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            // A name given as an atom is ignored, leaving the text empty.
            if (cs != nullptr && cs->lpszName != nullptr && !host::IsAtom(cs->lpszName))
                WindowAccess::Text(window) = cs->lpszName;
            return TRUE;
        }
        case WM_SETTEXT: {
            const auto* text = reinterpret_cast<const wchar_t*>(lParam);
            WindowAccess::Text(window) = text != nullptr ? text : L"";
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<wchar_t*>(lParam);
            if (buffer == nullptr || wParam == 0) return 0;
            const std::wstring& text = window->Text();
            // wParam counts the terminator: with wParam 4 and the text "hello", 3 characters are
            // copied and 3 is returned.
            const std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
            text.copy(buffer, n);
            buffer[n] = L'\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(window->Text().size());
        case WM_CLOSE:
            // By default WM_CLOSE destroys the window.
            DestroyWindow(window);
            return 0;
        case WM_NCHITTEST:
            return HTCLIENT;
        case WM_SETICON: {
            if (wParam != ICON_SMALL && wParam != ICON_BIG) return 0;
            HICON& icon = WindowAccess::Icon(window, wParam);
            const HICON previous = icon;
            icon = reinterpret_cast<HICON>(lParam);
            return reinterpret_cast<LRESULT>(previous);
        }
        case WM_GETICON:
            if (wParam != ICON_SMALL && wParam != ICON_BIG) return 0;
            return reinterpret_cast<LRESULT>(WindowAccess::Icon(window, wParam));
        default:
            return 0;
    }
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
    return IsWindow(window) ? WindowAccess::Get(window, index) : 0;
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    return IsWindow(window) ? WindowAccess::Set(window, index, value) : 0;
}

HWND GetParent(HWND window) {
    if (!IsWindow(window)) return nullptr;
    // A child answers its parent, a top-level window its owner.
    return (window->Style() & WS_CHILD) != 0 ? window->Parent() : window->Owner();
}

BOOL IsChild(HWND parent, HWND window) {
    if (!IsWindow(parent) || !IsWindow(window)) return FALSE;
    // Climbs through child parents only, so an owned top-level window is never a child of its
    // owner.
    for (HWND w = window; (w->Style() & WS_CHILD) != 0 && w->Parent() != nullptr;) {
        w = w->Parent();
        if (w == parent) return TRUE;
    }
    return FALSE;
}

HWND GetDlgItem(HWND dialog, int id) {
    if (!IsWindow(dialog)) return nullptr;
    // Only direct children are searched, and the first match in the list wins.
    for (HWND child : dialog->Children())
        if (child->Id() == id) return child;
    return nullptr;
}

HWND GetWindow(HWND window, UINT command) {
    if (!IsWindow(window)) return nullptr;
    if (command == GW_CHILD) return window->Children().empty() ? nullptr : window->Children()[0];
    // Only GW_CHILD and GW_HWNDNEXT are handled; the next sibling needs a parent, and the last
    // sibling answers null.
    if (command != GW_HWNDNEXT || window->Parent() == nullptr) return nullptr;
    const auto& siblings = window->Parent()->Children();
    for (std::size_t i = 0; i + 1 < siblings.size(); ++i)
        if (siblings[i] == window) return siblings[i + 1];
    return nullptr;
}

int GetDlgCtrlID(HWND window) {
    return IsWindow(window) && (window->Style() & WS_CHILD) != 0 ? window->Id() : 0;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    // Only top-level windows, in creation order: the class is compared ignoring case, the title
    // exactly, and a null argument matches anything.
    for (HWND w : TheWindowState().order) {
        if ((w->Style() & WS_CHILD) != 0) continue;
        if (className != nullptr && !host::EqualsNoCase(w->ClassName(), className)) continue;
        if (windowName != nullptr && w->Text() != windowName) continue;
        return w;
    }
    return nullptr;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int maxCount) {
    if (buffer == nullptr || maxCount <= 0) return 0;
    // The buffer is emptied first so it holds a string even when the window is dead.
    buffer[0] = L'\0';
    if (!IsWindow(window)) return 0;
    return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND window) {
    return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

namespace {

struct TextObserverState {
    std::mutex mutex;  // guards `observer`
    // Held by shared_ptr so SetWindowTextW can copy it under the lock and call it after release,
    // even if another observer is set meanwhile.
    std::shared_ptr<const host::WindowTextObserver> observer;
};

TextObserverState& TextObservers() {
    static TextObserverState state;
    return state;
}

}  // namespace

void host::SetWindowTextObserver(WindowTextObserver observer) {
    auto next =
        observer ? std::make_shared<const WindowTextObserver>(std::move(observer)) : nullptr;
    std::lock_guard lock(TextObservers().mutex);
    TextObservers().observer = std::move(next);
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    if (!IsWindow(window)) return FALSE;
    // Text is compared before and after, so the observer fires only when this call actually
    // changed it.
    const std::wstring before = window->Text();
    const BOOL answer =
        SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
    std::shared_ptr<const host::WindowTextObserver> observer;
    {
        std::lock_guard lock(TextObservers().mutex);
        observer = TextObservers().observer;
    }
    // Called outside the lock, so it may take its time or send messages.
    if (observer && IsWindow(window) && window->Text() != before) (*observer)(window);
    return answer;
}

BOOL ShowWindow(HWND window, int command) {
    if (!IsWindow(window)) return FALSE;
    DWORD& style = WindowAccess::StyleOf(window);
    const bool wasVisible = (style & WS_VISIBLE) != 0;
    // Every command other than SW_HIDE shows the window.
    const bool show = command != SW_HIDE;
    // WM_SHOWWINDOW is sent only on a change; the answer is the previous visibility.
    if (show != wasVisible) {
        style = show ? (style | WS_VISIBLE) : (style & ~WS_VISIBLE);
        SendMessageW(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    // Visible only when every ancestor is visible too.
    for (HWND w = window; w != nullptr; w = w->Parent()) {
        if (!IsWindow(w) || (w->Style() & WS_VISIBLE) == 0) return FALSE;
        // The walk stops at the first top-level window, so owners are not checked.
        if ((w->Style() & WS_CHILD) == 0) break;
    }
    return TRUE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    if (!IsWindow(window)) return FALSE;
    DWORD& style = WindowAccess::StyleOf(window);
    const bool wasDisabled = (style & WS_DISABLED) != 0;
    // A change is due when the disabled state equals the requested enable, e.g. disabled and
    // enable TRUE; the answer is whether it was disabled before.
    if (wasDisabled == (enable != FALSE)) {
        style = enable ? (style & ~WS_DISABLED) : (style | WS_DISABLED);
        SendMessageW(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
    return IsWindow(window) && (window->Style() & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
    if (!IsWindow(window) || rect == nullptr) return FALSE;
    // A child's rectangle is relative to its parent, so each ancestor's top-left is added: a child
    // at {5,5,25,15} in a parent at {100,50,...} gives {105,55,125,65}.
    RECT r = window->Rect();
    for (HWND w = window; (w->Style() & WS_CHILD) != 0 && w->Parent() != nullptr;) {
        w = w->Parent();
        r.left += w->Rect().left;
        r.right += w->Rect().left;
        r.top += w->Rect().top;
        r.bottom += w->Rect().top;
    }
    *rect = r;
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
    if (!IsWindow(window) || rect == nullptr) return FALSE;
    const RECT& r = window->Rect();
    *rect = RECT{0, 0, r.right - r.left, r.bottom - r.top};
    return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
    RECT r;
    if (point == nullptr || !GetWindowRect(window, &r)) return FALSE;
    // Uses the window rectangle's origin, which is also the client origin given GetClientRect
    // above.
    point->x -= r.left;
    point->y -= r.top;
    return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
    RECT r;
    if (point == nullptr || !GetWindowRect(window, &r)) return FALSE;
    point->x += r.left;
    point->y += r.top;
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL /*repaint*/) {
    if (!IsWindow(window)) return FALSE;
    RECT& r = WindowAccess::RectOf(window);
    const RECT old = r;
    // Negative sizes become 0; WM_MOVE and WM_SIZE are sent only for what changed, move first.
    r = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    if (r.left != old.left || r.top != old.top)
        SendMessageW(window, WM_MOVE, 0, host::PackPoint(r.left, r.top));
    if (r.right - r.left != old.right - old.left || r.bottom - r.top != old.bottom - old.top)
        SendMessageW(window, WM_SIZE, 0, host::PackPoint(r.right - r.left, r.bottom - r.top));
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND /*insertAfter*/, int x, int y, int width, int height,
                  UINT flags) {
    if (!IsWindow(window)) return FALSE;
    const RECT& r = window->Rect();
    // SWP_NOMOVE and SWP_NOSIZE keep the current values, so MoveWindow sends no message for them.
    if ((flags & SWP_NOMOVE) != 0) {
        x = r.left;
        y = r.top;
    }
    if ((flags & SWP_NOSIZE) != 0) {
        width = r.right - r.left;
        height = r.bottom - r.top;
    }
    MoveWindow(window, x, y, width, height, (flags & SWP_NOREDRAW) == 0);
    // With both flags set the window is shown and then hidden.
    if ((flags & SWP_SHOWWINDOW) != 0) ShowWindow(window, SW_SHOWNA);
    if ((flags & SWP_HIDEWINDOW) != 0) ShowWindow(window, SW_HIDE);
    return TRUE;
}

BOOL host::DragWindowTo(HWND window, RECT rect) {
    if (!IsWindow(window)) return FALSE;
    MINMAXINFO limits{};
    limits.ptMaxTrackSize =
        POINT{std::numeric_limits<LONG>::max(), std::numeric_limits<LONG>::max()};
    // The maximum starts at the largest LONG, so a procedure that sets only a minimum imposes no
    // upper bound.
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // The maximum is raised to the minimum so the clamp range is never inverted: min 200 and max
    // 100 clamp a width of 50 to 200.
    const LONG width = std::clamp(rect.right - rect.left, limits.ptMinTrackSize.x,
                                  std::max(limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x));
    const LONG height = std::clamp(rect.bottom - rect.top, limits.ptMinTrackSize.y,
                                   std::max(limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y));
    return MoveWindow(window, rect.left, rect.top, width, height, TRUE);
}
