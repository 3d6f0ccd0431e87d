#include "line/lnt4_brush_dlg_proc.h"

// TODO: the rollout's behaviour comes with the brush rollout's own work; these bodies only
// let the brush map build its pages.

Lnt4BrushDlgProc::Lnt4BrushDlgProc(Lnt4Brush* brush) : brush(brush) {}

Lnt4BrushDlgProc::~Lnt4BrushDlgProc() = default;

INT_PTR Lnt4BrushDlgProc::DlgProc(TimeValue /*t*/, IParamMap2* /*map*/, HWND hWnd, UINT msg,
                                  WPARAM /*wParam*/, LPARAM /*lParam*/) {
    if (msg == WM_INITDIALOG) dialog = hWnd;
    return FALSE;
}

void Lnt4BrushDlgProc::SetThing(ReferenceTarget* /*m*/) {}

void Lnt4BrushDlgProc::Update(TimeValue /*t*/, Interval& /*valid*/, IParamMap2* /*map*/) {}

Lnt4Brush* Lnt4BrushDlgProc::GetBrush() {
    return brush;
}

void Lnt4BrushDlgProc::SelectBlendMode() {}

void Lnt4BrushDlgProc::RefreshBrushRolloutLabels(IParamMap2* /*map*/) {}

void Lnt4BrushDlgProc::RestartPreviewTimer(int /*milliseconds*/) {}

int Lnt4BrushDlgProc::GetSlotCount() {
    return 1;
}

HWND Lnt4BrushDlgProc::GetSlotButton(int /*i*/) {
    return nullptr;
}

ReferenceTarget* Lnt4BrushDlgProc::GetSlotOwner(int /*i*/) {
    return nullptr;
}

ReferenceTarget* Lnt4BrushDlgProc::GetSlotObject(int /*i*/) {
    return nullptr;
}

void Lnt4BrushDlgProc::SetSlotObject(int /*i*/, ReferenceTarget* /*object*/) {}

std::wstring Lnt4BrushDlgProc::GetSlotCaption(int /*i*/) {
    return {};
}

Class_ID Lnt4BrushDlgProc::GetSlotClassID(int /*i*/) {
    return Class_ID(0x1efd57dd, 0x46032733);
}

SClass_ID Lnt4BrushDlgProc::GetSlotSuperClassID(int /*i*/) {
    return 0xC10;
}

Lnt4BrushDlgProcForLineset::Lnt4BrushDlgProcForLineset(Lnt4LinesetBasicDlgProc* owner, int offsetX,
                                                       int offsetY)
    : Lnt4BrushDlgProc(nullptr), owner(owner), offsetX(offsetX), offsetY(offsetY) {}

INT_PTR Lnt4BrushDlgProcForLineset::DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg,
                                            WPARAM wParam, LPARAM lParam) {
    return Lnt4BrushDlgProc::DlgProc(t, map, hWnd, msg, wParam, lParam);
}

Lnt4Brush* Lnt4BrushDlgProcForLineset::GetBrush() {
    return nullptr;
}

ReferenceTarget* Lnt4BrushDlgProcForLineset::GetSlotObject(int /*i*/) {
    return nullptr;
}

void Lnt4BrushDlgProcForLineset::SetSlotObject(int /*i*/, ReferenceTarget* /*object*/) {}

std::wstring Lnt4BrushDlgProcForLineset::GetSlotCaption(int /*i*/) {
    return {};
}

Class_ID Lnt4BrushDlgProcForLineset::GetSlotClassID(int /*i*/) {
    return Class_ID(0x73ff07c0, 0x251f4b0f);
}

void BrushDialogPBAccessor::Get(PB2Value& /*v*/, ReferenceMaker* /*owner*/, ParamID /*id*/,
                                int /*tabIndex*/, TimeValue /*t*/, Interval& /*valid*/) {}

void BrushDialogPBAccessor::Set(PB2Value& /*v*/, ReferenceMaker* /*owner*/, ParamID /*id*/,
                                int /*tabIndex*/, TimeValue /*t*/) {}

BrushDialogPBAccessor* GetBrushDialogPBAccessor() {
    static BrushDialogPBAccessor accessor;
    return &accessor;
}
