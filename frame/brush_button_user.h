#pragma once
// Slot buttons: host custom buttons that show the sub-object in a slot of their owner (a
// brush's detail, a line set's brush) instead of the host's map browser. A rollout that
// shows them implements BrushButtonUser and calls ReferenceSlotDlgHook first from its
// dialog procedure; the hook gives the buttons a Copy / Paste menu on a right click (through
// a module-wide slot clipboard), drag and drop between slots, and a floating editor on a
// click.

#include <string>

#include <iparamm2.h>
#include <maxtypes.h>
#include <ref.h>
#include <windows.h>

class ReferenceTarget;

class BrushButtonUser {
public:
    virtual ~BrushButtonUser() = default;

    virtual int GetSlotCount() = 0;
    virtual HWND GetSlotButton(int i) = 0;
    // The object whose rollout shows the button.
    virtual ReferenceTarget* GetSlotOwner(int i) = 0;
    virtual ReferenceTarget* GetSlotObject(int i) = 0;
    // Changes the owner's reference; called inside an undo step.
    virtual void SetSlotObject(int i, ReferenceTarget* object) = 0;
    virtual std::wstring GetSlotCaption(int i) = 0;
    // What slot i accepts.
    virtual Class_ID GetSlotClassID(int i) = 0;
    virtual SClass_ID GetSlotSuperClassID(int i) = 0;
};

// Base of the dialog procedures of rollouts with slot buttons; each calls
// ReferenceSlotDlgHook first from its DlgProc.
class BrushButtonUserDlgProc : public ParamMap2UserDlgProc, public BrushButtonUser {};

// Nonzero when the message was handled and the dialog procedure should stop.
INT_PTR ReferenceSlotDlgHook(BrushButtonUser* user, TimeValue t, IParamMap2* map, HWND window,
                             UINT message, WPARAM wParam, LPARAM lParam);

// Sets the slot button's text to the slot's caption and repaints it (nothing without a
// button).
void UpdateSlotButtonCaption(BrushButtonUser* user, int i);
void UpdateSlotButtonCaptions(BrushButtonUser* user);

// The module-wide slot clipboard: at most one object, held by reference. Emptied when the
// scene is reset, replaced or opened, and at the host's shutdown.
ReferenceTarget* GetSlotClipboard();
void SetSlotClipboard(ReferenceTarget* object);
void ClearSlotClipboard();

// The slot users whose dialogs are open, in order of opening.
bool IsRegisteredSlotUser(BrushButtonUser* user);

// The drag type of slot buttons; no host drag source uses it.
constexpr SClass_ID SlotButtonDragType = 2912;
