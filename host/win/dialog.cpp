#include "host/win/dialog.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <deque>
#include <limits>
#include <string_view>

#include "host/base/strings.h"
#include "host/res/dialog_units.h"
#include "host/res/resource_loader.h"
#include "host/win/button.h"
#include "host/win/combo_box.h"
#include "host/win/edit.h"
#include "host/win/input_state.h"
#include "host/win/list_box.h"
#include "host/win/message_pump.h"
#include "host/win/messages.h"
#include "host/win/standard_controls.h"

namespace host {
namespace {

// Private extra slots of the dialog class, after the documented ones.
constexpr int FlagsSlot = 24;
constexpr int ResultSlot = 32;
constexpr LONG_PTR ModalFlag = 1;
constexpr LONG_PTR EndedFlag = 2;

constexpr UINT WM_VKEYTOITEM = 0x002E;
constexpr UINT WM_CHARTOITEM = 0x002F;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_COMPAREITEM = 0x0039;
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;

struct Script {
    WORD templateId = 0;
    std::vector<DialogAction> actions;
};

struct ScriptState {
    std::deque<Script> scripts;
    std::vector<std::string> failures;
    std::wstring lastCaption;  // of the latest modal dialog, as it ended
};

ScriptState& Scripts() {
    static ScriptState state;
    return state;
}

// Messages whose answer is the dialog procedure's own, not DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
    return message == WM_INITDIALOG || message == WM_VKEYTOITEM || message == WM_CHARTOITEM ||
           message == WM_QUERYDRAGICON || message == WM_COMPAREITEM ||
           (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
}

LRESULT DefaultDialogHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE: {
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (cancel != nullptr && !IsWindowEnabled(cancel)) return 0;
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(cancel));
            return 0;
        }
        case WM_INITDIALOG:
        case WM_COMMAND:
            return 0;
        default:
            return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

bool ClassIs(HWND w, const wchar_t* name) {
    return EqualsNoCase(w->ClassName(), name);
}

const DialogTemplate* TemplateOf(HINSTANCE instance, LPCWSTR name) {
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    if (name == nullptr || value >= 0x10000) return nullptr;  // only ids name templates
    return FindDialogTemplate(instance, static_cast<WORD>(value));
}

HWND MakeDialog(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc,
                LPARAM initParam, bool modal) {
    RegisterStandardControls();
    const bool visible = modal || (t.style & WS_VISIBLE) != 0;
    // Shown only after WM_INITDIALOG, as on the host platform.
    HWND dialog = CreateWindowExW(t.exStyle, L"#32770", t.title, t.style & ~WS_VISIBLE,
                                  DialogXToPixels(t.rect.x), DialogYToPixels(t.rect.y),
                                  DialogXToPixels(t.rect.cx), DialogYToPixels(t.rect.cy), parent,
                                  nullptr, instance, nullptr);
    if (dialog == nullptr) return nullptr;
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    SetWindowLongPtrW(dialog, FlagsSlot, modal ? ModalFlag : 0);
    HWND firstTabStop = nullptr;
    for (const DialogControl& c : t.controls) {
        HWND control = CreateWindowExW(
            c.exStyle, c.className, c.text, c.style | WS_CHILD, DialogXToPixels(c.rect.x),
            DialogYToPixels(c.rect.y), DialogXToPixels(c.rect.cx), DialogYToPixels(c.rect.cy),
            dialog, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(c.id)), instance, nullptr);
        if (control == nullptr) {
            DestroyWindow(dialog);
            return nullptr;
        }
        if (firstTabStop == nullptr && (c.style & WS_TABSTOP) != 0) firstTabStop = control;
    }
    const LRESULT setFocus =
        SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), initParam);
    if (!IsWindow(dialog)) return nullptr;
    // TRUE asks for the focus on the first tab stop; FALSE means the procedure set it.
    if (setFocus != FALSE && firstTabStop != nullptr && IsWindow(firstTabStop))
        SetFocus(firstTabStop);
    if (!IsWindow(dialog)) return nullptr;
    const LONG_PTR flags = GetWindowLongPtrW(dialog, FlagsSlot);
    if (visible && (flags & EndedFlag) == 0) ShowWindow(dialog, SW_SHOW);
    return dialog;
}

bool Ended(HWND dialog) {
    return !IsWindow(dialog) || (GetWindowLongPtrW(dialog, FlagsSlot) & EndedFlag) != 0;
}

[[noreturn]] void Fail(HWND dialog, const std::string& text) {
    Scripts().failures.push_back(text);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    throw UnscriptedDialogError(text);
}

std::string Named(WORD templateId) {
    return "modal dialog " + std::to_string(templateId);
}

HWND ControlFor(HWND dialog, WORD templateId, const DialogAction& a) {
    HWND control = GetDlgItem(dialog, a.controlId);
    if (control == nullptr)
        Fail(dialog, Named(templateId) + ": no control " + std::to_string(a.controlId));
    if (!IsWindowEnabled(control))
        Fail(dialog,
             Named(templateId) + ": control " + std::to_string(a.controlId) + " is disabled");
    return control;
}

void Run(HWND dialog, WORD templateId, const DialogAction& a) {
    switch (a.kind) {
        case DialogActionKind::End:
            EndDialog(dialog, a.value);
            return;
        case DialogActionKind::Click: {
            // OK and Cancel work from the keyboard even without a button of that id.
            if ((a.controlId == IDOK || a.controlId == IDCANCEL) &&
                GetDlgItem(dialog, a.controlId) == nullptr) {
                SendMessageW(dialog, WM_COMMAND,
                             MAKEWPARAM(static_cast<WORD>(a.controlId), BN_CLICKED), 0);
                return;
            }
            HWND control = ControlFor(dialog, templateId, a);
            if (ClassIs(control, L"Button"))
                ClickButton(control);
            else
                SendMessageW(dialog, WM_COMMAND,
                             MAKEWPARAM(static_cast<WORD>(a.controlId), BN_CLICKED),
                             reinterpret_cast<LPARAM>(control));
            return;
        }
        case DialogActionKind::SetText: {
            HWND control = ControlFor(dialog, templateId, a);
            if (ClassIs(control, L"Edit"))
                TypeEditText(control, a.text);
            else if (!ClassIs(control, L"ComboBox") || !TypeComboText(control, a.text))
                SetWindowTextW(control, a.text.c_str());
            return;
        }
        case DialogActionKind::SelectRow: {
            HWND control = ControlFor(dialog, templateId, a);
            bool done = false;
            if (ClassIs(control, L"ListBox"))
                done = ClickListBoxItem(control, a.row, a.keys);
            else if (ClassIs(control, L"ComboBox"))
                done = SelectComboItem(control, a.row);
            if (!done)
                Fail(dialog, Named(templateId) + ": control " + std::to_string(a.controlId) +
                                 " has no row " + std::to_string(a.row));
            return;
        }
        case DialogActionKind::Drag:
            DragWindowTo(dialog, a.rect);
            return;
    }
}

// Gives the owner its enabled state back however the modal loop ends.
class OwnerDisabler {
public:
    explicit OwnerDisabler(HWND owner) : owner(owner) {
        wasEnabled = owner != nullptr && IsWindowEnabled(owner);
        if (wasEnabled) EnableWindow(owner, FALSE);
    }
    ~OwnerDisabler() {
        if (wasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    }
    OwnerDisabler(const OwnerDisabler&) = delete;
    OwnerDisabler& operator=(const OwnerDisabler&) = delete;

private:
    HWND owner;
    bool wasEnabled = false;
};

HWND TopLevelOf(HWND w) {
    while (w != nullptr && (w->Style() & WS_CHILD) != 0)
        w = w->Parent();
    return w;
}

LRESULT CALLBACK DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcW(dialog, message, wParam, lParam);
}

}  // namespace

DialogAction ClickControl(int controlId) {
    DialogAction a;
    a.kind = DialogActionKind::Click;
    a.controlId = controlId;
    return a;
}

DialogAction SetControlText(int controlId, std::wstring text) {
    DialogAction a;
    a.kind = DialogActionKind::SetText;
    a.controlId = controlId;
    a.text = std::move(text);
    return a;
}

DialogAction SelectRow(int controlId, int row, WPARAM keys) {
    DialogAction a;
    a.kind = DialogActionKind::SelectRow;
    a.controlId = controlId;
    a.row = row;
    a.keys = keys;
    return a;
}

DialogAction DragWindow(RECT rect) {
    DialogAction a;
    a.kind = DialogActionKind::Drag;
    a.rect = rect;
    return a;
}

DialogAction EndWith(INT_PTR value) {
    DialogAction a;
    a.kind = DialogActionKind::End;
    a.value = value;
    return a;
}

void ScriptModalDialog(WORD templateId, std::vector<DialogAction> actions) {
    Scripts().scripts.push_back({templateId, std::move(actions)});
}

std::size_t UnconsumedDialogScripts() {
    return Scripts().scripts.size();
}

void FailUnscriptedDialog(const std::string& text) {
    Fail(nullptr, text);
}

std::vector<std::string> DialogScriptFailures() {
    return Scripts().failures;
}

std::wstring LastModalDialogCaption() {
    return Scripts().lastCaption;
}

void ClearDialogScripts() {
    Scripts().scripts.clear();
    Scripts().failures.clear();
}

void RegisterDialogClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc;
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
        wc.lpfnWndProc = DialogWindowProc;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.lpszClassName = L"#32770";
        return RegisterHostClass(wc) != 0;
    }();
    (void)registered;
}

}  // namespace host

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(dialog)) return 0;
    const auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
    if (proc != nullptr) {
        const INT_PTR handled = proc(dialog, message, wParam, lParam);
        if (handled != 0 || !IsWindow(dialog)) {
            if (host::AnswersDirectly(message) || !IsWindow(dialog)) return handled;
            return GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
        }
    }
    return host::DefaultDialogHandling(dialog, message, wParam, lParam);
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM initParam) {
    const host::DialogTemplate* t = host::TemplateOf(instance, templateName);
    if (t == nullptr) return nullptr;
    return host::MakeDialog(instance, *t, parent, proc, initParam, false);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM initParam) {
    const host::DialogTemplate* t = host::TemplateOf(instance, templateName);
    if (t == nullptr) return -1;
    const WORD id = t->id;
    host::OwnerDisabler disabler(host::TopLevelOf(parent));
    HWND dialog = host::MakeDialog(instance, *t, parent, proc, initParam, true);
    if (dialog == nullptr) return -1;

    host::PumpMessages();
    if (!host::Ended(dialog)) {
        auto& scripts = host::Scripts().scripts;
        auto it = std::find_if(scripts.begin(), scripts.end(),
                               [&](const host::Script& s) { return s.templateId == id; });
        if (it == scripts.end()) host::Fail(dialog, host::Named(id) + " has no script");
        const std::vector<host::DialogAction> actions = std::move(it->actions);
        scripts.erase(it);
        for (const host::DialogAction& a : actions) {
            host::Run(dialog, id, a);
            host::PumpMessages();
            if (host::Ended(dialog)) break;
        }
        if (!host::Ended(dialog))
            host::Fail(dialog, host::Named(id) + ": the script ended with the dialog open");
    }
    // A dialog destroyed without EndDialog answers 0.
    const INT_PTR result = IsWindow(dialog) ? GetWindowLongPtrW(dialog, host::ResultSlot) : 0;
    if (IsWindow(dialog)) {
        wchar_t caption[512] = {};
        GetWindowTextW(dialog, caption, 512);
        host::Scripts().lastCaption = caption;
        DestroyWindow(dialog);
    }
    return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    if (!IsWindow(dialog) || !host::EqualsNoCase(dialog->ClassName(), L"#32770")) return FALSE;
    SetWindowLongPtrW(dialog, host::ResultSlot, result);
    SetWindowLongPtrW(dialog, host::FlagsSlot,
                      GetWindowLongPtrW(dialog, host::FlagsSlot) | host::EndedFlag);
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    if (!IsWindow(dialog) || rect == nullptr) return FALSE;
    rect->left = host::DialogXToPixels(rect->left);
    rect->right = host::DialogXToPixels(rect->right);
    rect->top = host::DialogYToPixels(rect->top);
    rect->bottom = host::DialogYToPixels(rect->bottom);
    return TRUE;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr ? SetWindowTextW(control, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int maxCount) {
    if (buffer == nullptr || maxCount <= 0) return 0;
    buffer[0] = L'\0';
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr ? static_cast<UINT>(GetWindowTextW(control, buffer, maxCount)) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    const std::wstring text =
        isSigned ? std::to_wstring(static_cast<int>(value)) : std::to_wstring(value);
    return SetDlgItemTextW(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated != nullptr) *translated = FALSE;
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) return 0;
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
    // Plain ASCII digits only, so the wide text narrows one to one.
    std::string narrow;
    for (wchar_t c : text) {
        if (c > 0x7F) return 0;
        narrow.push_back(static_cast<char>(c));
    }
    const std::size_t first = narrow.find_first_not_of(" \t");
    const std::size_t last = narrow.find_last_not_of(" \t");
    if (first == std::string::npos) return 0;
    const std::string_view number(narrow.data() + first, last - first + 1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) return 0;
    const std::int64_t low = isSigned ? std::numeric_limits<int>::min() : 0;
    const std::int64_t high =
        isSigned ? std::numeric_limits<int>::max() : std::numeric_limits<UINT>::max();
    if (value < low || value > high) return 0;
    if (translated != nullptr) *translated = TRUE;
    return static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) return FALSE;
    SendMessageW(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    if (!IsWindow(dialog)) return FALSE;
    for (int id = firstId; id <= lastId; ++id)
        if (HWND control = GetDlgItem(dialog, id))
            SendMessageW(control, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr ? SendMessageW(control, message, wParam, lParam) : 0;
}
