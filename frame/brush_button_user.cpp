#include "frame/brush_button_user.h"

#include <algorithm>
#include <vector>

#include <custcont.h>
#include <hold.h>
#include <ref.h>
#include <windows.h>

#include "frame/instance_or_copy.h"
#include "frame/language.h"
#include "frame/notification_registration.h"
#include "frame/reference_holder.h"
#include "frame/sub_object_editor.h"

namespace {

constexpr UINT CopyItem = 1;
constexpr UINT PasteCopyItem = 2;
constexpr UINT PasteInstanceItem = 3;
constexpr int CopyStringId = 10090;
constexpr int PasteCopyStringId = 10091;
constexpr int PasteInstanceStringId = 10092;
constexpr int DropQuestionTitleId = 11280;

std::vector<BrushButtonUser*>& SlotUsers() {
    static std::vector<BrushButtonUser*> users;
    return users;
}

struct SlotRef {
    BrushButtonUser* user = nullptr;
    int slot = -1;
};

// The open slot user and slot whose button is the window.
SlotRef FindSlotOfButton(HWND button) {
    if (!button) return {};
    for (BrushButtonUser* user : SlotUsers())
        for (int i = 0; i < user->GetSlotCount(); ++i)
            if (user->GetSlotButton(i) == button) return {user, i};
    return {};
}

int SlotOfButton(BrushButtonUser* user, HWND button) {
    if (!button) return -1;
    for (int i = 0; i < user->GetSlotCount(); ++i)
        if (user->GetSlotButton(i) == button) return i;
    return -1;
}

bool SlotAccepts(BrushButtonUser* user, int slot, ReferenceTarget* object) {
    return object && object->ClassID() == user->GetSlotClassID(slot) &&
           object->SuperClassID() == user->GetSlotSuperClassID(slot);
}

bool SameClass(ReferenceTarget* a, ReferenceTarget* b) {
    return a && b && a->ClassID() == b->ClassID() && a->SuperClassID() == b->SuperClassID();
}

std::wstring CopyOfString(int id) {
    const wchar_t* text = GetString(id);
    return text ? text : L"";
}

// Puts the object (or a deep copy of it) into the slot as one undo step.
void PutIntoSlot(BrushButtonUser* user, int slot, ReferenceTarget* object, bool copy) {
    theHold.Begin();
    if (copy) {
        // Building the copy is not part of the step; putting it in is.
        SuspendAll suspend(TRUE, TRUE);
        object = CloneRefHierarchy(object);
    }
    user->SetSlotObject(slot, object);
    theHold.Accept(CopyOfString(ParamChangeStringId).c_str());
}

ReferenceHolder<ReferenceTarget>& Clipboard() {
    static ReferenceHolder<ReferenceTarget> clipboard;
    return clipboard;
}

InstanceOrCopyRecord& DropQuestion() {
    static InstanceOrCopyRecord record;
    return record;
}

// One manager serves every slot button.
class BrushButtonDADMgr : public DADMgr {
public:
    SClass_ID GetDragType(HWND, POINT) override { return SlotButtonDragType; }
    ReferenceTarget* GetInstance(HWND window, POINT, SClass_ID) override {
        const SlotRef ref = FindSlotOfButton(window);
        return ref.user ? ref.user->GetSlotObject(ref.slot) : nullptr;
    }
    BOOL OkToDrop(ReferenceTarget* dropThis, HWND from, HWND to, POINT, SClass_ID, BOOL) override {
        if (!dropThis || from == to) return FALSE;
        const SlotRef target = FindSlotOfButton(to);
        return target.user && SlotAccepts(target.user, target.slot, dropThis) ? TRUE : FALSE;
    }
    BOOL LocalDragAndDrop() override { return TRUE; }
    void LocalDragAndDrop(HWND from, HWND to, POINT point) override {
        ReferenceTarget* object = GetInstance(from, point, SlotButtonDragType);
        const SlotRef target = FindSlotOfButton(to);
        if (!target.user || !SlotAccepts(target.user, target.slot, object)) return;
        const int choice = AskInstanceOrCopy(DropQuestion(), GetParent(to),
                                             CopyOfString(DropQuestionTitleId).c_str());
        if (choice < 0) return;
        PutIntoSlot(target.user, target.slot, object, choice == 1);
    }
};

BrushButtonDADMgr& DragManager() {
    static BrushButtonDADMgr manager;
    return manager;
}

void ShowSlotMenu(BrushButtonUser* user, int slot, HWND window) {
    ReferenceTarget* inSlot = user->GetSlotObject(slot);
    ReferenceTarget* held = GetSlotClipboard();
    HMENU menu = CreatePopupMenu();
    if (inSlot) AppendMenuW(menu, MF_STRING, CopyItem, CopyOfString(CopyStringId).c_str());
    if (held && SameClass(held, inSlot)) {
        AppendMenuW(menu, MF_STRING, PasteCopyItem, CopyOfString(PasteCopyStringId).c_str());
        // Pasting an object as an instance into its own slot would change nothing.
        if (held != inSlot)
            AppendMenuW(menu, MF_STRING, PasteInstanceItem,
                        CopyOfString(PasteInstanceStringId).c_str());
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    const UINT item =
        static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                         cursor.x, cursor.y, 0, window, nullptr));
    DestroyMenu(menu);
    switch (item) {
        case CopyItem:
            SetSlotClipboard(inSlot);
            break;
        case PasteCopyItem:
            PutIntoSlot(user, slot, held, true);
            break;
        case PasteInstanceItem:
            PutIntoSlot(user, slot, held, false);
            break;
        default:
            break;
    }
}

void ClearClipboardOnSceneChange(void*, NotifyInfo*) {
    ClearSlotClipboard();
}

NotificationRegistration clearAtOpen(ClearClipboardOnSceneChange, NOTIFY_FILE_PRE_OPEN);
NotificationRegistration clearAtNew(ClearClipboardOnSceneChange, NOTIFY_SYSTEM_PRE_NEW);
NotificationRegistration clearAtReset(ClearClipboardOnSceneChange, NOTIFY_SYSTEM_PRE_RESET);
NotificationRegistration clearAtShutdown(ClearClipboardOnSceneChange, NOTIFY_SYSTEM_SHUTDOWN);

}  // namespace

ReferenceTarget* GetSlotClipboard() {
    return Clipboard().Get(0);
}

void SetSlotClipboard(ReferenceTarget* object) {
    Clipboard().SetSingleReference(object);
}

void ClearSlotClipboard() {
    Clipboard().SetCount(0);
}

bool IsRegisteredSlotUser(BrushButtonUser* user) {
    const auto& users = SlotUsers();
    return std::find(users.begin(), users.end(), user) != users.end();
}

void UpdateSlotButtonCaption(BrushButtonUser* user, int i) {
    ICustButton* button = GetICustButton(user->GetSlotButton(i));
    if (!button) return;
    button->SetText(user->GetSlotCaption(i).c_str());
    ReleaseICustButton(button);
}

void UpdateSlotButtonCaptions(BrushButtonUser* user) {
    for (int i = 0; i < user->GetSlotCount(); ++i)
        UpdateSlotButtonCaption(user, i);
}

INT_PTR ReferenceSlotDlgHook(BrushButtonUser* user, TimeValue /*t*/, IParamMap2* /*map*/,
                             HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            if (!IsRegisteredSlotUser(user)) SlotUsers().push_back(user);
            for (int i = 0; i < user->GetSlotCount(); ++i) {
                ICustButton* button = GetICustButton(user->GetSlotButton(i));
                if (!button) continue;
                button->SetDADMgr(&DragManager());
                button->SetRightClickNotify(TRUE);
                ReleaseICustButton(button);
            }
            UpdateSlotButtonCaptions(user);
            return 0;
        case WM_DESTROY: {
            auto& users = SlotUsers();
            users.erase(std::remove(users.begin(), users.end(), user), users.end());
            return 0;
        }
        case WM_COMMAND: {
            HWND control = reinterpret_cast<HWND>(lParam);
            if (!control) control = GetDlgItem(window, LOWORD(wParam));
            const int slot = SlotOfButton(user, control);
            if (slot < 0) return 0;
            if (HIWORD(wParam) == BN_RIGHTCLICK) {
                ShowSlotMenu(user, slot, window);
                return 1;
            }
            if (HIWORD(wParam) == BN_CLICKED) {
                auto* owner = dynamic_cast<BrushModelessDlgUser*>(user->GetSlotOwner(slot));
                auto* object = dynamic_cast<BrushModelessDlgUser*>(user->GetSlotObject(slot));
                if (owner && object) ShowSubObjectEditor(owner, object);
                return 1;
            }
            return 0;
        }
        default:
            return 0;
    }
}
