#include "line/lnt4_brush_dlg_proc.h"

#include <string>

#include <custcont.h>
#include <hold.h>
#include <imtl.h>
#include <iparamb2.h>
#include <maxapi.h>
#include <plugapi.h>
#include <windows.h>

#include "frame/blend_color.h"
#include "frame/control_extensions.h"
#include "frame/language.h"
#include "frame/sub_object_editor.h"
#include "line/brush_detail_rollouts.h"
#include "line/brush_preview.h"
#include "line/lnt4_brush.h"
#include "line/lnt4_brush_detail.h"

namespace {

// The detail's parameters this rollout shows beside the brush's.
constexpr ParamID DetailSpinnerParams[] = {brushdetail_stretch, brushdetail_angle};
const Class_ID BrushClassId(0x73ff07c0, 0x251f4b0f);
const Class_ID BrushDetailClassId(0x1efd57dd, 0x46032733);

IParamBlock2* DetailBlock(Lnt4Brush* brush) {
    Lnt4BrushDetail* detail = brush ? brush->GetDetail() : nullptr;
    return detail ? detail->GetParamBlock(Lnt4BrushDetailRefsDef::BasicBlockRef) : nullptr;
}

// The spinner and edit ids of a parameter declared with both, else null.
const ParamDef* SpinnerDef(IParamBlock2* block, ParamID id) {
    ParamBlockDesc2* desc = block ? block->GetDesc() : nullptr;
    const ParamDef* def = desc ? desc->GetParamDef(id) : nullptr;
    return def && def->ctrl_count == 2 ? def : nullptr;
}

}  // namespace

Lnt4BrushDlgProc::Lnt4BrushDlgProc(Lnt4Brush* brush) : brush(brush) {}

Lnt4BrushDlgProc::~Lnt4BrushDlgProc() {
    preview.reset();
}

Lnt4Brush* Lnt4BrushDlgProc::GetBrush() {
    return brush;
}

INT_PTR Lnt4BrushDlgProc::DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                                  LPARAM lParam) {
    if (msg == WM_INITDIALOG) dialog = hWnd;
    if (ReferenceSlotDlgHook(this, t, map, hWnd, msg, wParam, lParam)) return TRUE;
    if (IsMouseToForward(msg)) {
        SendMessageW(GetParent(hWnd), msg, wParam, lParam);
        return FALSE;
    }
    switch (msg) {
        case WM_INITDIALOG: {
            FillBlendModeCombo(GetDlgItem(hWnd, BlendComboId));
            SelectBlendMode();
            RefreshBrushRolloutLabels(map);
            Interval valid = FOREVER;
            ShowDetailSpinners(t, valid);
            preview = std::make_shared<PictureControlExtension>(
                GetDlgItem(hWnd, PreviewId), [this](HDC dc, int width, int height) {
                    Lnt4Brush* shown = GetBrush();
                    Lnt4BrushDetail* detail = shown ? shown->GetDetail() : nullptr;
                    if (detail)
                        DrawBrushTipPreview(detail, dc, width, height,
                                            GetCOREInterface()->GetTime());
                });
            return TRUE;
        }
        case WM_COMMAND:
            return OnCommand(t, hWnd, wParam) ? TRUE : FALSE;
        case RefreshLabelsMessage:
            RefreshBrushRolloutLabels(map);
            return TRUE;
        case CC_SPINNER_CHANGE:
            OnSpinnerChange(t, LOWORD(wParam));
            return FALSE;
        default:
            return FALSE;
    }
}

bool Lnt4BrushDlgProc::OnCommand(TimeValue t, HWND hWnd, WPARAM wParam) {
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    Lnt4Brush* shown = GetBrush();
    if (!FindSubObjectEditorOfWindow(hWnd) || code != 0) {
        if (id != BlendComboId || code != CBN_SELCHANGE || !shown) return false;
        const auto selected =
            static_cast<int>(SendMessageW(GetDlgItem(hWnd, BlendComboId), CB_GETCURSEL, 0, 0));
        if (selected == CB_ERR || selected == shown->GetBlend(t)) return true;
        theHold.Begin();
        shown->SetBlend(t, selected);
        theHold.Accept(ParamChangeLabel().c_str());
        return true;
    }
    // A click inside a floating editor, whose modeless map leaves its map buttons to us.
    if (id != ColorMapButtonId && id != SizeMapButtonId) return false;
    if (!shown) return true;
    BOOL isNew = FALSE;
    BOOL cancel = FALSE;
    MtlBase* picked = GetCOREInterface()->DoMaterialBrowseDlg(
        hWnd, BROWSE_MAPSONLY | BROWSE_INCNONE, isNew, cancel);
    if (cancel) return true;
    IParamBlock2* block = shown->GetParamBlock(0);
    if (!block) return true;
    theHold.Begin();
    block->SetValue(id == ColorMapButtonId ? brush_colorMap : brush_sizeMap, t,
                    static_cast<ReferenceTarget*>(picked));
    theHold.Accept(ParamChangeLabel().c_str());
    return true;
}

void Lnt4BrushDlgProc::OnSpinnerChange(TimeValue t, int controlId) {
    IParamBlock2* block = DetailBlock(GetBrush());
    for (ParamID id : DetailSpinnerParams) {
        const ParamDef* def = SpinnerDef(block, id);
        if (!def || (controlId != def->ctrl_IDs[0] && controlId != def->ctrl_IDs[1])) continue;
        ISpinnerControl* spinner = GetISpinner(GetDlgItem(dialog, def->ctrl_IDs[1]));
        if (!spinner) return;
        block->SetValue(id, t, spinner->GetFVal());
        ReleaseISpinner(spinner);
        return;
    }
}

void Lnt4BrushDlgProc::ShowDetailSpinners(TimeValue t, Interval& valid) {
    IParamBlock2* block = DetailBlock(GetBrush());
    if (!block || !dialog) return;
    for (ParamID id : DetailSpinnerParams) {
        const ParamDef* def = SpinnerDef(block, id);
        if (!def) continue;
        ISpinnerControl* spinner = GetISpinner(GetDlgItem(dialog, def->ctrl_IDs[1]));
        if (!spinner) continue;
        // Set up each time: the form may now show another brush, with another detail.
        spinner->LinkToEdit(GetDlgItem(dialog, def->ctrl_IDs[0]), EDITTYPE_FLOAT);
        spinner->SetLimits(def->range_low.f, def->range_high.f, FALSE);
        if (def->spin_scale > 0.0f) spinner->SetScale(def->spin_scale);
        spinner->SetValue(block->GetFloat(id, t, valid), FALSE);
        spinner->SetKeyBrackets(block->KeyFrameAtTime(id, t));
        ReleaseISpinner(spinner);
    }
}

void Lnt4BrushDlgProc::SetThing(ReferenceTarget* m) {
    brush = AsBrush(m);
    SelectBlendMode();
    if (dialog) PostMessageW(dialog, RefreshLabelsMessage, 0, 0);
}

void Lnt4BrushDlgProc::Update(TimeValue t, Interval& valid, IParamMap2*) {
    ShowDetailSpinners(t, valid);
    RestartPreviewTimer(PreviewDelayMs);
}

void Lnt4BrushDlgProc::SelectBlendMode() {
    Lnt4Brush* shown = GetBrush();
    HWND combo = dialog ? GetDlgItem(dialog, BlendComboId) : nullptr;
    if (!combo || !shown) return;
    SendMessageW(combo, CB_SETCURSEL,
                 static_cast<WPARAM>(shown->GetBlend(GetCOREInterface()->GetTime())), 0);
}

void Lnt4BrushDlgProc::RefreshBrushRolloutLabels(IParamMap2* map) {
    UpdateSlotButtonCaptions(this);
    Lnt4Brush* shown = GetBrush();
    if (!map || !shown || !dialog) return;
    ICustButton* button = GetICustButton(GetDlgItem(dialog, SizeMapButtonId));
    if (!button) return;
    Texmap* sizeMap = shown->GetSubTexmap(Lnt4BrushRefsDef::SizeMapRef - 1);
    button->SetText(sizeMap ? L"M" : L" ");
    const std::wstring tip = sizeMap ? std::wstring(sizeMap->GetFullName()) : std::wstring();
    button->SetTooltip(TRUE, tip.c_str());
    ReleaseICustButton(button);
}

void Lnt4BrushDlgProc::RestartPreviewTimer(int milliseconds) {
    if (preview) preview->StartTimer(milliseconds);
}

int Lnt4BrushDlgProc::GetSlotCount() {
    return 1;
}

HWND Lnt4BrushDlgProc::GetSlotButton(int i) {
    return i == 0 && dialog ? GetDlgItem(dialog, SlotButtonId) : nullptr;
}

ReferenceTarget* Lnt4BrushDlgProc::GetSlotOwner(int) {
    return GetBrush();
}

ReferenceTarget* Lnt4BrushDlgProc::GetSlotObject(int i) {
    Lnt4Brush* shown = GetBrush();
    return i == 0 && shown ? shown->GetDetail() : nullptr;
}

void Lnt4BrushDlgProc::SetSlotObject(int i, ReferenceTarget* object) {
    if (Lnt4Brush* shown = GetBrush(); i == 0 && shown) shown->SetDetail(object);
}

std::wstring Lnt4BrushDlgProc::GetSlotCaption(int i) {
    auto* detail = dynamic_cast<MtlBase*>(GetSlotObject(i));
    return detail ? std::wstring(detail->GetName().data()) : std::wstring();
}

Class_ID Lnt4BrushDlgProc::GetSlotClassID(int) {
    return BrushDetailClassId;
}

SClass_ID Lnt4BrushDlgProc::GetSlotSuperClassID(int) {
    return TEXMAP_CLASS_ID;
}

// ---- the line set form

Lnt4BrushDlgProcForLineset::Lnt4BrushDlgProcForLineset(LinesetBrushFormOwner* owner, int offsetX,
                                                       int offsetY)
    : Lnt4BrushDlgProc(nullptr), owner(owner), offsetX(offsetX), offsetY(offsetY) {}

Lnt4Brush* Lnt4BrushDlgProcForLineset::GetBrush() {
    return owner ? owner->GetShownBrush() : nullptr;
}

INT_PTR Lnt4BrushDlgProcForLineset::DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg,
                                            WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        RECT client{};
        GetClientRect(hWnd, &client);
        MoveWindow(hWnd, client.left + offsetX, client.top + offsetY,
                   client.right - client.left + 1, client.bottom - client.top + 1, FALSE);
    } else if (IsMouseToForward(msg)) {
        const int x = GET_X_LPARAM(lParam) + offsetX;
        const int y = GET_Y_LPARAM(lParam) + offsetY;
        SendMessageW(GetParent(hWnd), msg, wParam,
                     MAKELPARAM(static_cast<WORD>(x & 0xFFFF), static_cast<WORD>(y & 0xFFFF)));
        return FALSE;
    } else if (msg == WM_COMMAND && LOWORD(wParam) == SlotButtonId && HIWORD(wParam) == 0) {
        Lnt4Brush* shown = GetBrush();
        Lnt4BrushDetail* detail = shown ? shown->GetDetail() : nullptr;
        if (detail) ShowSubObjectEditor(shown, detail);
        return TRUE;
    }
    return Lnt4BrushDlgProc::DlgProc(t, map, hWnd, msg, wParam, lParam);
}

ReferenceTarget* Lnt4BrushDlgProcForLineset::GetSlotObject(int i) {
    return i == 0 ? GetBrush() : nullptr;
}

void Lnt4BrushDlgProcForLineset::SetSlotObject(int i, ReferenceTarget* object) {
    if (i == 0 && owner) owner->SetShownBrush(object);
}

std::wstring Lnt4BrushDlgProcForLineset::GetSlotCaption(int i) {
    Lnt4Brush* shown = i == 0 ? GetBrush() : nullptr;
    return shown ? std::wstring(shown->GetName().data()) : std::wstring();
}

Class_ID Lnt4BrushDlgProcForLineset::GetSlotClassID(int) {
    return BrushClassId;
}

// ---- the accessor

void BrushDialogPBAccessor::Get(PB2Value& v, ReferenceMaker* owner, ParamID id, int, TimeValue,
                                Interval&) {
    v.i = 0;
    Lnt4Brush* brush = AsBrush(owner);
    SubObjectEditor* editor = brush ? FindSubObjectEditor(brush) : nullptr;
    if (!editor) return;
    if (id == brush_dialogOpen) {
        v.i = editor->Content() == static_cast<BrushModelessDlgUser*>(brush) ? 1 : 0;
    } else if (id == brush_detailDialogOpen) {
        Lnt4BrushDetail* detail = brush->GetDetail();
        v.i = detail && editor->Content() == static_cast<BrushModelessDlgUser*>(detail) ? 1 : 0;
    }
}

void BrushDialogPBAccessor::Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int, TimeValue) {
    Lnt4Brush* brush = AsBrush(owner);
    if (!brush) return;
    if (v.i == 0) {
        DestroySubObjectEditors(brush);
        return;
    }
    if (id == brush_dialogOpen) {
        ShowSubObjectEditor(brush, brush);
    } else if (id == brush_detailDialogOpen) {
        if (Lnt4BrushDetail* detail = brush->GetDetail()) ShowSubObjectEditor(brush, detail);
    }
}

BrushDialogPBAccessor* GetBrushDialogPBAccessor() {
    static BrushDialogPBAccessor accessor;
    return &accessor;
}
