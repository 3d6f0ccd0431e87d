#include "line/lnt4_lineset_slot_dlg_procs.h"

#include <iparamb2.h>
#include <iparamm2.h>
#include <maxapi.h>
#include <windows.h>

#include "frame/control_extensions.h"
#include "frame/lnt4_class_desc.h"
#include "frame/module_seams.h"
#include "frame/sub_object_editor.h"
#include "line/lnt4_brush.h"
#include "line/lnt4_line_reduction.h"
#include "line/lnt4_lineset.h"
#include "line/lnt4_lineset_blocks.h"

namespace {

// Slot buttons of the edge kinds 0 to 7; kinds 8 and 9 never draw and have none.
constexpr int EdgeSlotButtonIds[] = {1079, 1074, 1078, 1077, 1076, 1075, 1080, 1081};
constexpr int EdgeSlotCount = 10;
constexpr int DampSlotButtonIds[] = {1014, 1015};

// The options of an edge kind, enabled while the kind is drawn.
struct KindOption {
    int kind;
    int controlId;
};
constexpr KindOption KindOptions[] = {
    {0, 1045},                                   // "openEdgeOutline"
    {1, 1046},                                   // "openEdgeObject"
    {2, 1044},                                   // "edgeSelfIsect"
    {5, 1056}, {5, 1057}, {5, 1054}, {5, 1055},  // the normal-angle limits
};

}  // namespace

INT_PTR Lnt4LinesetSlotDlgProc::DlgProc(TimeValue t, IParamMap2* m, HWND hWnd, UINT msg,
                                        WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        dialog = hWnd;
        map = m;
    }
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        // The line set is no floating-editor object, so a slot opens its sub-object in the
        // sub-object's own editor.
        for (int i = 0; i < GetSlotCount(); ++i) {
            if (SlotButtonId(i) == 0 || SlotButtonId(i) != LOWORD(wParam)) continue;
            if (auto* object = dynamic_cast<BrushModelessDlgUser*>(GetSlotObject(i)))
                ShowSubObjectEditor(object, object);
            return TRUE;
        }
    }
    if (ReferenceSlotDlgHook(this, t, m, hWnd, msg, wParam, lParam)) return TRUE;
    switch (msg) {
        case WM_INITDIALOG:
            UpdateControls(t);
            return TRUE;
        case WM_DESTROY:
            dialog = nullptr;
            return FALSE;
        default:
            return FALSE;
    }
}

void Lnt4LinesetSlotDlgProc::Update(TimeValue t, Interval& /*valid*/, IParamMap2* /*map*/) {
    UpdateSlotButtonCaptions(this);
    UpdateControls(t);
}

Lnt4Lineset* Lnt4LinesetSlotDlgProc::GetLineset() {
    IParamBlock2* block = map ? map->GetParamBlock() : nullptr;
    return block ? dynamic_cast<Lnt4Lineset*>(block->GetOwner()) : nullptr;
}

Lnt4Lib::Half Lnt4LinesetSlotDlgProc::GetShownHalf() {
    IParamBlock2* block = map ? map->GetParamBlock() : nullptr;
    if (!block) return Lnt4Lib::Half::Visible;
    const BlockID id = block->ID();
    return id == lineset_edgeHidden_block || id == lineset_dampHidden_block
               ? Lnt4Lib::Half::Hidden
               : Lnt4Lib::Half::Visible;
}

HWND Lnt4LinesetSlotDlgProc::GetSlotButton(int i) {
    const int id = i >= 0 && i < GetSlotCount() ? SlotButtonId(i) : 0;
    return id && dialog ? GetDlgItem(dialog, id) : nullptr;
}

ReferenceTarget* Lnt4LinesetSlotDlgProc::GetSlotOwner(int) {
    return GetLineset();
}

std::wstring Lnt4LinesetSlotDlgProc::GetSlotCaption(int i) {
    auto* object = dynamic_cast<BrushModelessDlgUser*>(GetSlotObject(i));
    return object ? object->GetModelessName() : L"None";
}

Class_ID Lnt4LinesetSlotDlgProc::GetSlotClassID(int) {
    return SlotClass()->ClassID();
}

SClass_ID Lnt4LinesetSlotDlgProc::GetSlotSuperClassID(int) {
    return SlotClass()->SuperClassID();
}

Lnt4LinesetEdgeDlgProc::Lnt4LinesetEdgeDlgProc(int offsetX, int offsetY)
    : offsetX(offsetX), offsetY(offsetY) {}

INT_PTR Lnt4LinesetEdgeDlgProc::DlgProc(TimeValue t, IParamMap2* m, HWND hWnd, UINT msg,
                                        WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        SetWindowPos(hWnd, nullptr, offsetX, offsetY, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    } else if (IsMouseToForward(msg)) {
        // The child sits at its offset, so its place in the parent is that offset.
        ForwardMouseToParent(hWnd, msg, wParam, lParam);
        return FALSE;
    }
    return Lnt4LinesetSlotDlgProc::DlgProc(t, m, hWnd, msg, wParam, lParam);
}

int Lnt4LinesetEdgeDlgProc::GetSlotCount() {
    return EdgeSlotCount;
}

ReferenceTarget* Lnt4LinesetEdgeDlgProc::GetSlotObject(int i) {
    Lnt4Lineset* lineset = GetLineset();
    return lineset ? lineset->GetSpecificBrush(GetShownHalf(), i) : nullptr;
}

void Lnt4LinesetEdgeDlgProc::SetSlotObject(int i, ReferenceTarget* object) {
    Lnt4Lineset* lineset = GetLineset();
    if (Lnt4Brush* brush = AsBrush(object); lineset && brush)
        lineset->SetSpecificBrush(GetShownHalf(), i, brush);
}

int Lnt4LinesetEdgeDlgProc::SlotButtonId(int i) {
    return i >= 0 && i < static_cast<int>(std::size(EdgeSlotButtonIds)) ? EdgeSlotButtonIds[i] : 0;
}

Lnt4ClassDesc* Lnt4LinesetEdgeDlgProc::SlotClass() {
    return GetLnt4BrushDesc();
}

void Lnt4LinesetEdgeDlgProc::UpdateControls(TimeValue t) {
    Lnt4Lineset* lineset = GetLineset();
    if (!lineset || !dialog) return;
    const Lnt4Lib::Half half = GetShownHalf();
    for (const KindOption& option : KindOptions) {
        HWND control = GetDlgItem(dialog, option.controlId);
        const bool drawn = lineset->GetEdgeBrush(half, option.kind, t) != nullptr;
        if (control && (IsWindowEnabled(control) != FALSE) != drawn)
            EnableWindow(control, drawn ? TRUE : FALSE);
    }
}

int Lnt4LinesetDampDlgProc::GetSlotCount() {
    return static_cast<int>(std::size(DampSlotButtonIds));
}

ReferenceTarget* Lnt4LinesetDampDlgProc::GetSlotObject(int i) {
    Lnt4Lineset* lineset = GetLineset();
    return lineset ? lineset->GetReduction(GetShownHalf(), i) : nullptr;
}

void Lnt4LinesetDampDlgProc::SetSlotObject(int i, ReferenceTarget* object) {
    Lnt4Lineset* lineset = GetLineset();
    if (auto* reduction = dynamic_cast<Lnt4LineReduction*>(object);
        lineset && IsOfClass(object, GetLnt4LineReductionDesc()))
        lineset->SetReduction(GetShownHalf(), i, reduction);
}

int Lnt4LinesetDampDlgProc::SlotButtonId(int i) {
    return i >= 0 && i < GetSlotCount() ? DampSlotButtonIds[i] : 0;
}

Lnt4ClassDesc* Lnt4LinesetDampDlgProc::SlotClass() {
    return GetLnt4LineReductionDesc();
}
