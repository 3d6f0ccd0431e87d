#include "host/win/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/win/button.h"
#include "host/win/combo_box.h"
#include "host/win/list_box.h"
#include "host/win/message_pump.h"
#include "host/win/messages.h"
#include "tests/host/win/test_module.h"

namespace {

constexpr WORD ControlsDialog = 100;
constexpr WORD ChildDialog = 101;
constexpr WORD BrokenDialog = 102;

struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Seen> seen;
// What the OK handler of ControlsProc read from the controls before ending the dialog.
std::wstring okEditText;
UINT okCheck = 0;
LRESULT okListCaret = -1;
LRESULT okComboSelection = -1;

INT_PTR CALLBACK ControlsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back({message, wParam, lParam});
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            SendDlgItemMessageW(dialog, 1020, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"a"));
            SendDlgItemMessageW(dialog, 1020, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"b"));
            SendDlgItemMessageW(dialog, 1030, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"x"));
            SendDlgItemMessageW(dialog, 1030, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"y"));
            return TRUE;
        case WM_USER:
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 42);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                wchar_t buffer[64];
                GetDlgItemTextW(dialog, 1010, buffer, 64);
                okEditText = buffer;
                okCheck = IsDlgButtonChecked(dialog, 1001);
                okListCaret = SendDlgItemMessageW(dialog, 1020, LB_GETCARETINDEX, 0, 0);
                okComboSelection = SendDlgItemMessageW(dialog, 1030, CB_GETCURSEL, 0, 0);
                EndDialog(dialog, 77);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK EndAtOnceProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) EndDialog(dialog, 5);
    return FALSE;
}

LRESULT CALLBACK OwnerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(w, m, wp, lp);
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        seen.clear();
        okEditText.clear();
        okCheck = 0;
        okListCaret = okComboSelection = -1;
        host::ClearDialogScripts();
        WNDCLASSEXW wc;
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = WinTestModuleImage();
        wc.lpszClassName = L"DialogTestOwner";
        ASSERT_NE(RegisterClassExW(&wc), 0);
        owner = CreateWindowExW(0, L"DialogTestOwner", L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                nullptr, WinTestModuleImage(), nullptr);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(host::UnconsumedDialogScripts(), 0u);
        host::ClearDialogScripts();
        host::ResetWindows();
    }

    INT_PTR RunModal() {
        return DialogBoxParamW(WinTestModuleImage(), MAKEINTRESOURCEW(ControlsDialog), owner,
                               ControlsProc, 9);
    }

    HWND owner = nullptr;
};

TEST_F(DialogTest, CreatesControlsAtConvertedRectanglesAndSendsInitDialog) {
    HWND dialog = CreateDialogParamW(WinTestModuleImage(), MAKEINTRESOURCEW(ControlsDialog), owner,
                                     ControlsProc, 1234);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Rect(), (RECT{20, 40, 420, 340}));
    EXPECT_EQ(dialog->Text(), L"Controls");
    EXPECT_EQ(GetParent(dialog), owner);
    EXPECT_EQ(dialog->Children().size(), 13u);

    HWND edit = GetDlgItem(dialog, 1010);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->ClassName(), L"Edit");
    EXPECT_EQ(edit->Rect(), (RECT{140, 8, 260, 32}));
    EXPECT_EQ(edit->ExStyle(), 0x200u);  // WS_EX_CLIENTEDGE
    EXPECT_EQ(GetDlgItem(dialog, 1050)->Text(), L"Label");
    EXPECT_EQ(GetDlgItem(dialog, 1040)->ClassName(), L"msctls_progress32");
    EXPECT_NE(GetDlgItem(dialog, 1020)->Style() & LBS_EXTENDEDSEL, 0u);

    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().message, WM_INITDIALOG);
    EXPECT_EQ(seen.front().lParam, 1234);
    // wParam names the first control that takes the tab key.
    EXPECT_EQ(seen.front().wParam, reinterpret_cast<WPARAM>(GetDlgItem(dialog, 1001)));
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_USER), 1234);
    // Not shown: the template has no WS_VISIBLE.
    EXPECT_FALSE(IsWindowVisible(dialog));
}

TEST_F(DialogTest, ChildDialogWithVisibleTemplateIsShownUnderItsParent) {
    HWND dialog = CreateDialogParamW(WinTestModuleImage(), MAKEINTRESOURCEW(ChildDialog), owner,
                                     EndAtOnceProc, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Parent(), owner);
    BOOL translated = FALSE;
    EXPECT_EQ(GetDlgItemInt(dialog, 1010, &translated, FALSE), 7u);
    EXPECT_TRUE(translated);
    EXPECT_EQ(GetDlgItem(dialog, 1010)->Rect(), (RECT{-6, 10, 94, 34}));
}

TEST_F(DialogTest, MissingTemplateOrClassMakesNoDialog) {
    EXPECT_EQ(
        CreateDialogParamW(WinTestModuleImage(), MAKEINTRESOURCEW(999), owner, ControlsProc, 0),
        nullptr);
    EXPECT_EQ(CreateDialogParamW(WinTestModuleImage(), MAKEINTRESOURCEW(BrokenDialog), owner,
                                 ControlsProc, 0),
              nullptr);
    EXPECT_EQ(DialogBoxParamW(WinTestModuleImage(), MAKEINTRESOURCEW(999), owner, ControlsProc, 0),
              -1);
    for (const Seen& s : seen)
        EXPECT_NE(s.message, WM_INITDIALOG);
    EXPECT_EQ(host::LiveWindowCount(), 1);  // the owner only
}

TEST_F(DialogTest, MessageResultAndDefaultHandling) {
    HWND dialog = CreateDialogParamW(WinTestModuleImage(), MAKEINTRESOURCEW(ControlsDialog), owner,
                                     ControlsProc, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(SendMessageW(dialog, WM_USER, 0, 0), 42);
    // Unhandled: the dialog procedure answers FALSE and the text default applies.
    EXPECT_TRUE(SetWindowTextW(dialog, L"New title"));
    EXPECT_EQ(dialog->Text(), L"New title");
    // WM_CLOSE turns into the Cancel command.
    seen.clear();
    SendMessageW(dialog, WM_CLOSE, 0, 0);
    ASSERT_TRUE(IsWindow(dialog));
    bool cancel = false;
    for (const Seen& s : seen)
        cancel = cancel || (s.message == WM_COMMAND && LOWORD(s.wParam) == IDCANCEL);
    EXPECT_TRUE(cancel);
}

TEST_F(DialogTest, ModalScriptDrivesControlsAndEndsWithValue) {
    host::ScriptModalDialog(
        ControlsDialog,
        {host::ClickControl(1001), host::SetControlText(1010, L"typed"), host::SelectRow(1020, 1),
         host::SelectRow(1030, 0), host::ClickControl(IDOK)});
    EXPECT_EQ(RunModal(), 77);
    EXPECT_EQ(okEditText, L"typed");
    EXPECT_EQ(okCheck, BST_CHECKED);
    EXPECT_EQ(okListCaret, 1);
    EXPECT_EQ(okComboSelection, 0);
    EXPECT_EQ(host::LiveWindowCount(), 1);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, ModalOwnerIsDisabledWhileTheDialogRuns) {
    BOOL enabledDuring = TRUE;
    struct Probe {
        static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
            if (message == WM_INITDIALOG)
                *reinterpret_cast<BOOL*>(lParam) = IsWindowEnabled(GetParent(dialog));
            if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 3);
            return FALSE;
        }
    };
    host::ScriptModalDialog(ControlsDialog, {host::ClickControl(IDCANCEL)});
    EXPECT_EQ(DialogBoxParamW(WinTestModuleImage(), MAKEINTRESOURCEW(ControlsDialog), owner,
                              Probe::Proc, reinterpret_cast<LPARAM>(&enabledDuring)),
              3);
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, EndActionAndEndDuringInitNeedNoButtons) {
    host::ScriptModalDialog(ControlsDialog, {host::EndWith(-5)});
    EXPECT_EQ(RunModal(), -5);
    // Ends in WM_INITDIALOG: no script is taken.
    EXPECT_EQ(DialogBoxParamW(WinTestModuleImage(), MAKEINTRESOURCEW(ControlsDialog), owner,
                              EndAtOnceProc, 0),
              5);
}

TEST_F(DialogTest, ScriptsOfOneTemplateAreConsumedInOrder) {
    host::ScriptModalDialog(ControlsDialog, {host::EndWith(1)});
    host::ScriptModalDialog(ChildDialog, {host::EndWith(9)});
    host::ScriptModalDialog(ControlsDialog, {host::EndWith(2)});
    EXPECT_EQ(RunModal(), 1);
    EXPECT_EQ(RunModal(), 2);
    EXPECT_EQ(host::UnconsumedDialogScripts(), 1u);
    host::ClearDialogScripts();
}

TEST_F(DialogTest, UnansweredModalFailsInsteadOfWaiting) {
    struct Case {
        const char* name;
        std::vector<host::DialogAction> script;
        bool scripted;
    };
    const std::vector<Case> cases = {
        {"no script", {}, false},
        {"script ends with the dialog open", {host::ClickControl(1001)}, true},
        {"no such control", {host::ClickControl(4242)}, true},
        {"no such row", {host::SelectRow(1020, 5)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::ClearDialogScripts();
        if (c.scripted) host::ScriptModalDialog(ControlsDialog, c.script);
        EXPECT_THROW(RunModal(), host::UnscriptedDialogError);
        EXPECT_EQ(host::DialogScriptFailures().size(), 1u);
        EXPECT_EQ(host::LiveWindowCount(), 1);
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
}

// The user ctrl-clicks a second list row and drags the frame: below the size the dialog
// allows, then above it.
TEST_F(DialogTest, ModalScriptExtendsSelectionsAndDragsTheFrame) {
    struct Probe {
        std::vector<RECT> sizes;  // the rectangle at each WM_SIZE
        LRESULT selected = -1;
        static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
            if (message == WM_INITDIALOG) {
                SetWindowLongPtrW(dialog, DWLP_USER, lParam);
                for (const wchar_t* row : {L"a", L"b", L"c"})
                    SendDlgItemMessageW(dialog, 1020, LB_ADDSTRING, 0,
                                        reinterpret_cast<LPARAM>(row));
                return TRUE;
            }
            auto* self = reinterpret_cast<Probe*>(GetWindowLongPtrW(dialog, DWLP_USER));
            if (message == WM_GETMINMAXINFO) {
                reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{300, 200};
                return TRUE;
            }
            if (message == WM_SIZE) self->sizes.push_back(dialog->Rect());
            if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
                self->selected = SendDlgItemMessageW(dialog, 1020, LB_GETSELCOUNT, 0, 0);
                EndDialog(dialog, 1);
            }
            return FALSE;
        }
    } probe;
    host::ScriptModalDialog(ControlsDialog,
                            {host::SelectRow(1020, 0), host::SelectRow(1020, 2, MK_CONTROL),
                             host::DragWindow(RECT{5, 6, 105, 106}),
                             host::DragWindow(RECT{7, 8, 507, 408}), host::ClickControl(IDOK)});
    EXPECT_EQ(DialogBoxParamW(WinTestModuleImage(), MAKEINTRESOURCEW(ControlsDialog), owner,
                              Probe::Proc, reinterpret_cast<LPARAM>(&probe)),
              1);
    EXPECT_EQ(probe.selected, 2);
    EXPECT_EQ(probe.sizes, (std::vector<RECT>{RECT{5, 6, 305, 206}, RECT{7, 8, 507, 408}}));
}

TEST_F(DialogTest, DialogItemIntegers) {
    HWND dialog = CreateDialogParamW(WinTestModuleImage(), MAKEINTRESOURCEW(ControlsDialog), owner,
                                     ControlsProc, 0);
    ASSERT_NE(dialog, nullptr);
    struct Case {
        const wchar_t* text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    };
    for (const Case& c :
         {Case{L"12", FALSE, 12, TRUE}, Case{L" -7 ", TRUE, static_cast<UINT>(-7), TRUE},
          Case{L"-7", FALSE, 0, FALSE}, Case{L"12a", TRUE, 0, FALSE}, Case{L"", TRUE, 0, FALSE},
          Case{L"4294967295", FALSE, 4294967295u, TRUE}, Case{L"2147483648", TRUE, 0, FALSE},
          Case{L"\u0661", FALSE, 0, FALSE}}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        SetDlgItemTextW(dialog, 1010, c.text);
        BOOL translated = 2;
        EXPECT_EQ(GetDlgItemInt(dialog, 1010, &translated, c.isSigned), c.value);
        EXPECT_EQ(translated, c.translated);
    }
    EXPECT_TRUE(SetDlgItemInt(dialog, 1010, static_cast<UINT>(-3), TRUE));
    EXPECT_EQ(GetDlgItem(dialog, 1010)->Text(), L"-3");
    EXPECT_FALSE(SetDlgItemInt(dialog, 4242, 1, TRUE));
}

}  // namespace
