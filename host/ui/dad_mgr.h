#pragma once
// Drag-and-drop managers of custom buttons. A drag (host::Drag) asks, in order:
//   source GetDragType, source GetInstance (nothing: no drag), source IsNew,
//   target OkToDrop; then, when the target is the source's own manager and asks to handle
//   its own drops (LocalDragAndDrop()), target LocalDragAndDrop(from, to, point);
//   otherwise source GetInstance again (the object at the moment of the drop) and target Drop.
// Nothing is asked of a manager after a refusal.

#include "host/base/max_types.h"
#include "host/base/win_types.h"
#include "host/ref/ref_types.h"
#include "host/win/rect.h"

class DADMgr {
public:
    virtual ~DADMgr() = default;

    // The kind of thing dragged from the window.
    virtual SClass_ID GetDragType(HWND window, POINT point) = 0;
    // The object the window offers, or null.
    virtual ReferenceTarget* GetInstance(HWND window, POINT point, SClass_ID type) = 0;
    // Whether the dragged object is made new for the drop (never, unless overridden).
    virtual BOOL IsNew(HWND, POINT, SClass_ID) { return FALSE; }
    virtual BOOL OkToDrop(ReferenceTarget* dropThis, HWND from, HWND to, POINT point,
                          SClass_ID type, BOOL isNew) = 0;
    virtual void Drop(ReferenceTarget*, HWND, POINT, SClass_ID, DADMgr*, BOOL) {}
    // TRUE: drops between windows of this manager go to LocalDragAndDrop(from, to, point).
    virtual BOOL LocalDragAndDrop() { return FALSE; }
    virtual void LocalDragAndDrop(HWND, HWND, POINT) {}
    // Who owns the slots the manager serves (3: the scene).
    virtual int SlotOwner() { return 3; }
    // A cursor of the manager's own while dragging; null for the host's.
    virtual HCURSOR DropCursor(HWND, HWND, POINT, SClass_ID) { return nullptr; }
};
