/*
 * Tests the host window manager through Win32 calls. It covers class registration by name and
 * module, creation messages, subclass chains, window-long slots, destruction order, child lookup,
 * window text, geometry, show and enable state, and host reset. BaseProc and the two subclass
 * procedures append to the shared calls vector. Tests often clear it and then compare its contents
 * to see which procedures received which messages, and in what order. SetUp registers TestWindow
 * for ModuleA with 16 extra bytes. TearDown's host::ResetWindows also drops module classes, so
 * each test registers the class again.
 */
#include "host/win/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One delivered message: the target window, the message, and the name of the procedure that saw
// it.
struct Call {
    HWND window;
    UINT message;
    std::string who;
    bool operator==(const Call&) const = default;
};

std::vector<Call> calls;
// BaseProc's answer to WM_CREATE. -1 makes creation fail.
LRESULT createAnswer = 0;

LRESULT CALLBACK BaseProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    calls.push_back({w, m, "base"});
    if (m == WM_CREATE) return createAnswer;
    if (m == WM_USER) return 100;
    return DefWindowProcW(w, m, wp, lp);
}

// The procedures each subclass replaced. The subclass test fills them in, and CallWindowProcW uses
// them to pass messages down the chain.
WNDPROC firstPrevious = nullptr;
WNDPROC secondPrevious = nullptr;

// Handles WM_USER + 1 itself; everything else reaches the procedure it replaced.
LRESULT CALLBACK FirstSubclass(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    calls.push_back({w, m, "first"});
    if (m == WM_USER + 1) return 1;
    return CallWindowProcW(firstPrevious, w, m, wp, lp);
}

LRESULT CALLBACK SecondSubclass(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    calls.push_back({w, m, "second"});
    if (m == WM_USER + 2) return 2;
    return CallWindowProcW(secondPrevious, w, m, wp, lp);
}

// Two distinct module handles, used only as keys for class registration.
HINSTANCE const ModuleA = reinterpret_cast<HINSTANCE>(0x1000);
HINSTANCE const ModuleB = reinterpret_cast<HINSTANCE>(0x2000);

// Fills only cbSize, the procedure, the module, the name and the extra-byte count.
WNDCLASSEXW ClassOf(const wchar_t* name, HINSTANCE instance, int extraBytes = 0) {
    WNDCLASSEXW wc;
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = BaseProc;
    wc.hInstance = instance;
    wc.lpszClassName = name;
    wc.cbWndExtra = extraBytes;
    return wc;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        createAnswer = 0;
        WNDCLASSEXW wc = ClassOf(L"TestWindow", ModuleA, 16);
        ASSERT_NE(RegisterClassExW(&wc), 0);
    }
    void TearDown() override { host::ResetWindows(); }

    HWND Popup(HWND owner = nullptr, const wchar_t* name = L"w") {
        return CreateWindowExW(0, L"TestWindow", name, WS_POPUP, 0, 0, 10, 10, owner, nullptr,
                               ModuleA, nullptr);
    }
    HWND Child(HWND parent, int id, int x = 0, int y = 0) {
        return CreateWindowExW(0, L"TestWindow", L"", WS_CHILD, x, y, 5, 5, parent,
                               reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), ModuleA,
                               nullptr);
    }
    // Picks out one window's messages from calls, in the order they arrived.
    std::vector<UINT> MessagesOf(HWND w) const {
        std::vector<UINT> out;
        for (const Call& c : calls)
            if (c.window == w) out.push_back(c.message);
        return out;
    }
};

TEST_F(WindowTest, CreationSendsNcCreateThenCreateAndKeepsTheName) {
    HWND w = Popup(nullptr, L"dummy");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
    EXPECT_EQ(w->Text(), L"dummy");
    EXPECT_EQ(w->ClassName(), L"TestWindow");
    EXPECT_EQ(host::LiveWindowCount(), 1);
}

TEST_F(WindowTest, CreateAnsweringMinusOneLeavesNoWindow) {
    createAnswer = -1;
    // Answering -1 to WM_CREATE fails the creation and leaves no window behind. The class then has
    // no windows, so it can be unregistered.
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(host::LiveWindowCount(), 0);
    EXPECT_EQ(UnregisterClassW(L"TestWindow", ModuleA), TRUE);
}

TEST_F(WindowTest, SubclassChainReachesEachPreviousProcedure) {
    HWND w = Popup();
    firstPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FirstSubclass)));
    secondPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SecondSubclass)));
    // Each SetWindowLongPtrW returns the procedure it replaced, which builds the chain Second,
    // then First, then BaseProc.
    EXPECT_EQ(firstPrevious, BaseProc);
    EXPECT_EQ(secondPrevious, FirstSubclass);
    calls.clear();

    EXPECT_EQ(SendMessageW(w, WM_USER + 2, 0, 0), 2);
    EXPECT_EQ(SendMessageW(w, WM_USER + 1, 0, 0), 1);
    EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 100);
    // WM_USER + 2 stops at the outer layer. WM_USER + 1 passes from second to first. WM_USER falls
    // through all three layers to BaseProc, which answers 100.
    const std::vector<Call> expected = {{w, WM_USER + 2, "second"}, {w, WM_USER + 1, "second"},
                                        {w, WM_USER + 1, "first"},  {w, WM_USER, "second"},
                                        {w, WM_USER, "first"},      {w, WM_USER, "base"}};
    EXPECT_EQ(calls, expected);

    // Putting the previous procedure back unhooks the outer layer.
    SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(secondPrevious));
    calls.clear();
    SendMessageW(w, WM_USER + 2, 0, 0);
    // FirstSubclass is now the outer layer, so WM_USER + 2 passes through it to BaseProc.
    EXPECT_EQ(calls, (std::vector<Call>{{w, WM_USER + 2, "first"}, {w, WM_USER + 2, "base"}}));
}

TEST_F(WindowTest, LongPtrSlotsRoundTrip) {
    HWND w = Popup();
    struct Case {
        int index;
        LONG_PTR value;
    };
    // Offsets 0 and 8 are the two LONG_PTR slots inside the class's 16 extra bytes. GWLP_USERDATA
    // is a built-in slot.
    for (const Case& c : {Case{GWLP_USERDATA, 0x123456789ABLL}, Case{0, -7}, Case{8, 42}}) {
        SCOPED_TRACE(c.index);
        // A fresh slot reads 0, so the first set returns 0.
        EXPECT_EQ(SetWindowLongPtrW(w, c.index, c.value), 0);
        EXPECT_EQ(GetWindowLongPtrW(w, c.index), c.value);
        EXPECT_EQ(SetWindowLongPtrW(w, c.index, 5), c.value);  // answers the old value
    }
    // Past the class's 16 extra bytes, misaligned, or unknown: nothing is stored.
    for (int index : {16, 3, -100}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(SetWindowLongPtrW(w, index, 9), 0);
        EXPECT_EQ(GetWindowLongPtrW(w, index), 0);
    }
    EXPECT_EQ(SetWindowLongPtrW(w, GWLP_WNDPROC, 0), 0);  // a window keeps a procedure
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(BaseProc));
}

TEST_F(WindowTest, DestroyGoesOwnedFirstThenParentsBeforeChildren) {
    HWND top = Popup();
    HWND child = Child(top, 7);
    HWND grandChild = Child(child, 8);
    HWND owned = Popup(child);  // owner is the top-level window of the child
    EXPECT_EQ(GetParent(owned), top);
    calls.clear();

    // Owned windows go first and completely. After that, WM_DESTROY runs from top down to
    // grandChild, and WM_NCDESTROY runs bottom-up, so each parent's NCDESTROY follows its
    // children's.
    EXPECT_EQ(DestroyWindow(top), TRUE);
    std::vector<std::pair<HWND, UINT>> order;
    for (const Call& c : calls)
        order.emplace_back(c.window, c.message);
    const std::vector<std::pair<HWND, UINT>> expected = {
        {owned, WM_DESTROY},   {owned, WM_NCDESTROY},    {top, WM_DESTROY},
        {child, WM_DESTROY},   {grandChild, WM_DESTROY}, {grandChild, WM_NCDESTROY},
        {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    for (HWND w : {top, child, grandChild, owned})
        EXPECT_EQ(IsWindow(w), FALSE);
    EXPECT_EQ(host::LiveWindowCount(), 0);
}

TEST_F(WindowTest, DestroyedWindowAnswersNothing) {
    HWND w = Popup();
    SetWindowLongPtrW(w, GWLP_USERDATA, 5);
    ASSERT_EQ(DestroyWindow(w), TRUE);
    calls.clear();
    // A second destroy fails and calls no procedure for the stale handle.
    EXPECT_EQ(DestroyWindow(w), FALSE);
    EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 0);
    // The stored 5 is gone along with the window.
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 0);
    EXPECT_TRUE(calls.empty());
    // A new window never takes the handle of a destroyed one.
    EXPECT_NE(Popup(), w);
}

TEST_F(WindowTest, CloseDestroysThroughTheDefaultProcedure) {
    HWND w = Popup();
    // DefWindowProcW handles WM_CLOSE by destroying the window.
    SendMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(IsWindow(w), FALSE);
}

TEST_F(WindowTest, ClassUnregistrationIsRefusedWhileWindowsExist) {
    HWND w = Popup();
    EXPECT_EQ(UnregisterClassW(L"TestWindow", ModuleA), FALSE);
    EXPECT_EQ(UnregisterClassW(L"TestWindow", ModuleB), FALSE);  // another module's name
    DestroyWindow(w);
    EXPECT_EQ(UnregisterClassW(L"testwindow", ModuleA), TRUE);  // names ignore case
    EXPECT_EQ(UnregisterClassW(L"TestWindow", ModuleA), FALSE);
    // TestWindow was the only registered class, so none remain.
    EXPECT_EQ(host::RegisteredClassCount(), 0);
    // With the class gone, creation fails.
    EXPECT_EQ(Popup(), nullptr);
}

TEST_F(WindowTest, ClassNamesAreKeptPerModule) {
    WNDCLASSEXW same = ClassOf(L"TESTWINDOW", ModuleA);
    // The same name in a different case for the same module counts as a duplicate and is refused.
    EXPECT_EQ(RegisterClassExW(&same), 0);
    WNDCLASSEXW other = ClassOf(L"TestWindow", ModuleB);
    const ATOM atom = RegisterClassExW(&other);
    EXPECT_NE(atom, 0);
    EXPECT_EQ(host::RegisteredClassCount(), 2);
    // The class is named by the atom that registration returned. ModuleB is passed so the lookup
    // finds ModuleB's class.
    HWND byAtom = CreateWindowExW(0, MAKEINTATOM(atom), L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  ModuleB, nullptr);
    ASSERT_NE(byAtom, nullptr);
    EXPECT_EQ(byAtom->Instance(), ModuleB);
    // A module's class is not found for another module.
    HWND foreign = CreateWindowExW(0, L"TestWindow", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                   reinterpret_cast<HINSTANCE>(0x3000), nullptr);
    EXPECT_EQ(foreign, nullptr);

    WNDCLASSEXW bad = ClassOf(L"Bad", ModuleA);
    bad.cbSize = 0;
    // A zero cbSize and a null pointer are both refused.
    EXPECT_EQ(RegisterClassExW(&bad), 0);
    EXPECT_EQ(RegisterClassExW(nullptr), 0);
}

TEST_F(WindowTest, HostWindowsAndClassesAreLeftOutOfLeakCounts) {
    WNDCLASSEXW wc = ClassOf(L"HostOnly", nullptr);
    ASSERT_NE(host::RegisterHostClass(wc), 0);
    // A class of the stand-in serves every module.
    HWND w = CreateWindowExW(0, L"HostOnly", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, ModuleA,
                             nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(host::LiveWindowCount(), 1);
    // Marking removes w from LiveWindowCount, although the window still exists.
    host::MarkHostWindow(w);
    EXPECT_EQ(host::LiveWindowCount(), 0);
    EXPECT_EQ(host::RegisteredClassCount(), 1);  // TestWindow only
}

TEST_F(WindowTest, ControlsAreFoundByIdAndParent) {
    HWND dialog = Popup();
    HWND a = Child(dialog, 1001);
    HWND b = Child(dialog, 1002);
    EXPECT_EQ(GetDlgItem(dialog, 1002), b);
    EXPECT_EQ(GetDlgItem(dialog, 1003), nullptr);
    EXPECT_EQ(GetDlgCtrlID(a), 1001);
    // A top-level window created without a menu handle has id 0.
    EXPECT_EQ(GetDlgCtrlID(dialog), 0);
    EXPECT_EQ(GetParent(a), dialog);
    EXPECT_EQ(GetParent(dialog), nullptr);
    HWND c = Child(dialog, 1003);
    // Children stay in creation order. GW_CHILD gives the first child, GW_HWNDNEXT gives the next
    // one, and the last child has no next.
    EXPECT_EQ(GetWindow(dialog, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(a, GW_CHILD), nullptr);
    DestroyWindow(a);
    EXPECT_EQ(GetDlgItem(dialog, 1001), nullptr);
    // Destroying a removes it from the list; the others keep their order.
    EXPECT_EQ(dialog->Children(), (std::vector<HWND>{b, c}));
    EXPECT_EQ(GetWindow(dialog, GW_CHILD), b);
}

TEST_F(WindowTest, TextIsCutToTheBuffer) {
    HWND w = Popup();
    EXPECT_EQ(SetWindowTextW(w, L"Lintra 4"), TRUE);
    EXPECT_EQ(GetWindowTextLengthW(w), 8);
    wchar_t buffer[6] = {L'x', L'x', L'x', L'x', L'x', L'x'};
    // A 6-character buffer holds 5 characters plus the terminator, and the returned count excludes
    // the terminator.
    EXPECT_EQ(GetWindowTextW(w, buffer, 6), 5);
    EXPECT_EQ(std::wstring(buffer), L"Lintr");
    // With a zero-size buffer, nothing is written and 0 is returned.
    EXPECT_EQ(GetWindowTextW(w, buffer, 0), 0);
    DestroyWindow(w);
    EXPECT_EQ(GetWindowTextW(w, buffer, 6), 0);
    // For a destroyed window, the buffer receives an empty string.
    EXPECT_EQ(buffer[0], L'\0');
}

TEST_F(WindowTest, ChildRectanglesAreRelativeToTheParent) {
    HWND top = CreateWindowExW(0, L"TestWindow", L"", WS_POPUP, 100, 50, 300, 200, nullptr, nullptr,
                               ModuleA, nullptr);
    HWND child = Child(top, 1, 10, 20);
    HWND inner = Child(child, 2, 1, 2);
    RECT r;
    ASSERT_EQ(GetWindowRect(inner, &r), TRUE);
    // Offsets add up in screen coordinates: x = 100 + 10 + 1 = 111 and y = 50 + 20 + 2 = 72. The 5
    // x 5 size then gives 116 and 77.
    EXPECT_EQ(r, (RECT{111, 72, 116, 77}));
    ASSERT_EQ(GetClientRect(top, &r), TRUE);
    EXPECT_EQ(r, (RECT{0, 0, 300, 200}));
    calls.clear();
    MoveWindow(child, 10, 20, 50, 60, TRUE);
    // The position is unchanged and only the size is new, so WM_SIZE is the only message the child
    // receives.
    EXPECT_EQ(MessagesOf(child), std::vector<UINT>{WM_SIZE});
}

TEST_F(WindowTest, ShowAndEnableReportThePreviousStateAndNotifyChanges) {
    HWND w = Popup();
    HWND child = CreateWindowExW(0, L"TestWindow", L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, w,
                                 nullptr, ModuleA, nullptr);
    EXPECT_EQ(IsWindowVisible(child), FALSE);  // its parent is hidden
    calls.clear();
    // ShowWindow returns whether the window was visible before: FALSE, then TRUE. The second call
    // changes nothing and sends no WM_SHOWWINDOW.
    EXPECT_EQ(ShowWindow(w, SW_SHOW), FALSE);
    EXPECT_EQ(ShowWindow(w, SW_SHOW), TRUE);
    EXPECT_EQ(IsWindowVisible(child), TRUE);
    // EnableWindow returns TRUE if the window was disabled before. Disabling an enabled window
    // returns FALSE; re-enabling it returns TRUE.
    EXPECT_EQ(EnableWindow(w, FALSE), FALSE);
    EXPECT_EQ(IsWindowEnabled(w), FALSE);
    EXPECT_EQ(EnableWindow(w, TRUE), TRUE);
    EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_SHOWWINDOW, WM_ENABLE, WM_ENABLE}));
}

TEST_F(WindowTest, ResetDestroysSilentlyAndDropsModuleClasses) {
    HWND w = Popup();
    Child(w, 1);
    calls.clear();
    host::ResetWindows();
    // No message, not even WM_DESTROY, reaches BaseProc during the reset.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(IsWindow(w), FALSE);
    EXPECT_EQ(host::LiveWindowCount(), 0);
    EXPECT_EQ(host::RegisteredClassCount(), 0);
}

}  // namespace

namespace {

TEST(WindowPlacement, SetWindowPosIconsAndClassValues) {
    WNDCLASSEXW wc;
    wc.cbSize = sizeof(wc);
    // The class uses DefWindowProcW directly, so icon messages get only the default handling.
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"PlacementTest";
    wc.hIcon = reinterpret_cast<HICON>(0x10);
    wc.hIconSm = reinterpret_cast<HICON>(0x20);
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND w = CreateWindowExW(0, L"PlacementTest", L"", WS_POPUP, 5, 6, 70, 80, nullptr, nullptr,
                             nullptr, nullptr);
    HWND child = CreateWindowExW(0, L"PlacementTest", L"", WS_CHILD, 0, 0, 10, 10, w, nullptr,
                                 nullptr, nullptr);
    HWND grandChild = CreateWindowExW(0, L"PlacementTest", L"", WS_CHILD, 0, 0, 5, 5, child,
                                      nullptr, nullptr, nullptr);
    // IsChild looks through every ancestor, not only the direct parent.
    EXPECT_TRUE(IsChild(w, grandChild));
    EXPECT_FALSE(IsChild(grandChild, w));

    ASSERT_TRUE(
        SetWindowPos(w, nullptr, 100, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW));
    // SWP_NOSIZE keeps the 70 x 80 size, so the rect becomes 100,200 to 170,280.
    EXPECT_EQ(w->Rect(), (RECT{100, 200, 170, 280}));
    EXPECT_TRUE(IsWindowVisible(w));
    ASSERT_TRUE(SetWindowPos(w, nullptr, 0, 0, 30, 40, SWP_NOMOVE | SWP_HIDEWINDOW));
    // SWP_NOMOVE keeps the corner at 100,200, and the new 30 x 40 size gives 130,240.
    EXPECT_EQ(w->Rect(), (RECT{100, 200, 130, 240}));
    EXPECT_FALSE(IsWindowVisible(w));

    const HICON big = reinterpret_cast<HICON>(GetClassLongPtrW(w, GCLP_HICON));
    const HICON small = reinterpret_cast<HICON>(GetClassLongPtrW(w, GCLP_HICONSM));
    EXPECT_EQ(big, wc.hIcon);
    EXPECT_EQ(small, wc.hIconSm);
    // WM_SETICON returns the window's previous big icon. The window had none of its own, so the
    // result is 0, not the class icon.
    EXPECT_EQ(SendMessageW(w, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big)), 0);
    EXPECT_EQ(SendMessageW(w, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(big));
    // Only the big icon was set on the window, so the small one reads 0 even though the class has
    // one.
    EXPECT_EQ(SendMessageW(w, WM_GETICON, ICON_SMALL, 0), 0);
    host::ResetWindows();
}

}  // namespace
