#pragma once
// The two child rollouts of a line set's half that show sub-objects on slot buttons: the
// edge settings (dialog 9108, the half's edge block, a specific brush per edge kind) and the
// reduction switches (dialog 9107, the half's damp block, its size and alpha reductions).
// Each shows the half whose block its map shows, and clicking a filled slot opens the
// sub-object in its own floating editor.

#include <string>

#include <maxtypes.h>
#include <windows.h>

#include "engine/half.h"
#include "frame/brush_button_user.h"

class IParamBlock2;
class Lnt4ClassDesc;
class Lnt4Lineset;

// What the edge and reduction children share: the line set and half of their map's block.
class Lnt4LinesetSlotDlgProc : public BrushButtonUserDlgProc {
public:
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override { delete this; }
    // Every slot's caption; the edge child also its enable states.
    void Update(TimeValue t, Interval& valid, IParamMap2* map) override;
    using BrushButtonUserDlgProc::Update;

    // The line set that owns the shown block, and the block's half.
    Lnt4Lineset* GetLineset();
    Lnt4Lib::Half GetShownHalf();

    HWND GetSlotButton(int i) override;
    // The map's owner, the line set.
    ReferenceTarget* GetSlotOwner(int i) override;
    // The sub-object's name, or "None" for an empty slot.
    std::wstring GetSlotCaption(int i) override;
    Class_ID GetSlotClassID(int i) override;
    SClass_ID GetSlotSuperClassID(int i) override;

    HWND Window() const { return dialog; }

protected:
    virtual int SlotButtonId(int i) = 0;
    virtual Lnt4ClassDesc* SlotClass() = 0;
    virtual void UpdateControls(TimeValue /*t*/) {}

    HWND dialog = nullptr;
    IParamMap2* map = nullptr;
};

// Edge settings: slots 0 to 9 are the specific brushes of edge kinds 0 to 9 (kinds 8 and 9
// have no button). The options of a kind are enabled while the kind is drawn.
class Lnt4LinesetEdgeDlgProc : public Lnt4LinesetSlotDlgProc {
public:
    static constexpr int DialogId = 9108;

    // The offset of the child inside its parent (pixels); mouse messages reach the parent
    // shifted by it, so the parent can be dragged from anywhere.
    Lnt4LinesetEdgeDlgProc(int offsetX, int offsetY);

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;

    int GetSlotCount() override;
    ReferenceTarget* GetSlotObject(int i) override;
    void SetSlotObject(int i, ReferenceTarget* object) override;

protected:
    int SlotButtonId(int i) override;
    Lnt4ClassDesc* SlotClass() override;
    void UpdateControls(TimeValue t) override;

private:
    int offsetX;
    int offsetY;
};

// Reduction switches: slot 0 the size reduction, slot 1 the alpha reduction.
class Lnt4LinesetDampDlgProc : public Lnt4LinesetSlotDlgProc {
public:
    static constexpr int DialogId = 9107;

    int GetSlotCount() override;
    ReferenceTarget* GetSlotObject(int i) override;
    void SetSlotObject(int i, ReferenceTarget* object) override;

protected:
    int SlotButtonId(int i) override;
    Lnt4ClassDesc* SlotClass() override;
};
