#pragma once
// Dialogs built from a module's dialog templates, their item helpers, and the scripts that
// answer modal dialogs in tests.
//
// A dialog is a window of the stand-in's class "#32770" with one child per template control
// (rectangles converted from dialog units to pixels). Its window procedure calls the dialog
// procedure first; a dialog procedure that answers FALSE leaves the message to the default
// dialog handling, and one that answers TRUE has its result read from DWLP_MSGRESULT (except
// for WM_INITDIALOG, whose answer is passed through).
//
// Nothing is shown and nobody is at the keyboard, so a modal dialog runs its test script: the
// actions queued with host::ScriptModalDialog for its template id, each followed by a pump of
// the posted messages, until the dialog ends. A modal dialog that is still open when its
// script runs out, or that has no script, is destroyed, recorded (host::DialogScriptFailures)
// and reported by throwing host::UnscriptedDialogError, instead of waiting for ever.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/base/win_types.h"
#include "host/win/rect.h"
#include "host/win/window.h"

using DLGPROC = INT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

// Dialog window extra bytes: GetWindowLongPtrW / SetWindowLongPtrW indices.
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = 8;
constexpr int DWLP_USER = 16;
constexpr int DLGWINDOWEXTRA = 48;

// Dialog styles.
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;

// A template named by its id.
inline LPWSTR MAKEINTRESOURCEW(WORD id) {
    return reinterpret_cast<LPWSTR>(static_cast<std::uintptr_t>(id));
}

// Modeless: answers the dialog, or null when the template is missing (templates are named
// by id only), a control's class is not registered, or the dialog procedure destroyed the
// dialog during WM_INITDIALOG. The dialog is shown when its template has WS_VISIBLE.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM initParam);
// Modal: disables the owner, runs the dialog's script and answers the EndDialog value; -1
// when the dialog cannot be made. Throws host::UnscriptedDialogError (see above).
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM initParam);
// Ends a modal dialog with `result` once the current message returns; hides the dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);
// The dialog class's window procedure: the dialog procedure first, then the defaults
// (WM_CLOSE becomes the IDCANCEL command).
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Dialog units to pixels, in place.
BOOL MapDialogRect(HWND dialog, LPRECT rect);

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int maxCount);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// Blanks around the number are allowed; anything else, or a value out of range, answers 0
// with *translated FALSE.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and unchecks the other buttons with ids from first to last.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

namespace host {

// What the test's user does in a modal dialog.
enum class DialogActionKind {
    Click,      // a button (BM_CLICK), or WM_COMMAND with BN_CLICKED for IDOK/IDCANCEL
    SetText,    // typed into an edit or combo box; set as the text of other controls
    SelectRow,  // a click on a list-box row or a pick from a combo box's list
    Drag,       // the dialog's frame or caption dragged to `rect` (host::DragWindowTo)
    End,        // EndDialog with `value`
};

struct DialogAction {
    DialogActionKind kind = DialogActionKind::End;
    int controlId = 0;
    std::wstring text;  // SetText
    int row = 0;        // SelectRow
    WPARAM keys = 0;    // SelectRow on a list box: MK_CONTROL, MK_SHIFT held
    RECT rect;          // Drag
    INT_PTR value = 0;  // End
};

DialogAction ClickControl(int controlId);
DialogAction SetControlText(int controlId, std::wstring text);
DialogAction SelectRow(int controlId, int row, WPARAM keys = 0);
DialogAction DragWindow(RECT rect);
DialogAction EndWith(INT_PTR value);

// A modal dialog nobody answered; see the header comment.
class UnscriptedDialogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Queues the actions for the next modal dialog made from template `templateId`; scripts of
// one id are consumed in order.
void ScriptModalDialog(WORD templateId, std::vector<DialogAction> actions);
// Scripts no dialog has taken yet; a fixture expects 0 at the end of a test.
std::size_t UnconsumedDialogScripts();
// Failures of modal dialogs since the last ClearDialogScripts, also when the caller caught
// the exception.
std::vector<std::string> DialogScriptFailures();
// The caption the latest modal dialog had when it ended; a dialog is gone once its modal
// loop returns, so this is how a test reads a caption the dialog procedure set.
std::wstring LastModalDialogCaption();
// Drops the scripts and the recorded failures.
void ClearDialogScripts();
// Records a host dialog that ran without a script and throws UnscriptedDialogError; for the
// host's own dialogs that are not made from templates.
[[noreturn]] void FailUnscriptedDialog(const std::string& text);

// Registers "#32770" (idempotent); RegisterStandardControls calls it.
void RegisterDialogClass();

}  // namespace host
