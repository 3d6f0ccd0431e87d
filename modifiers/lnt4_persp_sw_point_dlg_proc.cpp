#include "modifiers/lnt4_persp_sw_point_dlg_proc.h"

#include <cmath>

#include <custcont.h>
#include <hold.h>
#include <inode.h>
#include <iparamb2.h>
#include <maxapi.h>
#include <windows.h>

#include "frame/dialog_items.h"
#include "frame/language.h"
#include "frame/module_seams.h"
#include "modifiers/lnt4_persp_sw_point.h"
#include "modifiers/stored_names.h"

namespace {

static_assert(PresetLensesMm.size() == Lnt4PerspectiveSWPointDlgProc::PresetCount,
              "one lens per preset button");
constexpr int SwitchPointTitleStringId = 12401;
constexpr int SwitchPointDialogId = 9144;

}  // namespace

float LensToFov(float lens) {
    return static_cast<float>(std::atan(18.0 / lens) * 360.0 * 0.31830987);
}

float FovToLens(float fov) {
    return static_cast<float>(18.0 / std::tan(fov * 0.0027777778 * 3.1415927));
}

Lnt4PerspectiveSWPointDlgProc::~Lnt4PerspectiveSWPointDlgProc() {
    ReleaseControls();
}

void Lnt4PerspectiveSWPointDlgProc::ReleaseControls() {
    if (GetCOREInterface()->GetCurPickMode() == &pickMode) GetCOREInterface()->ClearPickMode();
    if (lens) ReleaseISpinner(lens);
    lens = nullptr;
}

// The host logs the node PickNode finds as the viewport's closest hit, which Pick reads.
BOOL SWPointPickMode::HitTest(IObjParam* ip, HWND hWnd, ViewExp* /*vpt*/, IPoint2 m,
                              int /*flags*/) {
    return ip && ip->PickNode(hWnd, m, this) ? TRUE : FALSE;
}

BOOL SWPointPickMode::Pick(IObjParam* /*ip*/, ViewExp* vpt) {
    Lnt4PerspectiveSWPoint* point = dlg.GetSWPoint();
    INode* node = vpt ? vpt->GetClosestHit() : nullptr;
    if (point && node && node != point->GetSWPointRangeObject()) {
        theHold.Begin();
        point->SetSWPointRangeObject(node);
        theHold.Accept(ParamChangeLabel().c_str());
    }
    return TRUE;
}

void SWPointPickMode::EnterMode(IObjParam* /*ip*/) {
    if (HWND window = dlg.Window())
        SendMessageW(GetDlgItem(window, dlg.RangeObjectPickId), BM_SETCHECK, BST_CHECKED, 0);
}

void SWPointPickMode::ExitMode(IObjParam* /*ip*/) {
    if (HWND window = dlg.Window())
        SendMessageW(GetDlgItem(window, dlg.RangeObjectPickId), BM_SETCHECK, BST_UNCHECKED, 0);
}

INT_PTR Lnt4PerspectiveSWPointDlgProc::DlgProc(TimeValue t, IParamMap2* /*map*/, HWND hWnd,
                                               UINT msg, WPARAM wParam, LPARAM /*lParam*/) {
    switch (msg) {
        case WM_INITDIALOG:
            dialog = hWnd;
            lens = GetISpinner(GetDlgItem(hWnd, LensSpinnerId));
            if (lens) {
                lens->LinkToEdit(GetDlgItem(hWnd, LensEditId), EDITTYPE_FLOAT);
                lens->SetLimits(0.1f, 100000.0f, FALSE);
                lens->SetScale(1.0f);
                lens->SetValue(18.0f, FALSE);
            }
            UpdateControls(t);
            UpdateLens(t);
            UpdatePickButton();
            return TRUE;
        case WM_DESTROY:
            ReleaseControls();
            dialog = nullptr;
            return FALSE;
        case CC_SPINNER_CHANGE:
            if (LOWORD(wParam) == LensSpinnerId && lens && point)
                if (IParamBlock2* block = point->GetParamBlock(0))
                    block->SetValue(swpoint_fov, t, LensToFov(lens->GetFVal()));
            return TRUE;
        case WM_COMMAND:
            OnCommand(t, LOWORD(wParam));
            return FALSE;
        default:
            return FALSE;
    }
}

void Lnt4PerspectiveSWPointDlgProc::SetThing(ReferenceTarget* m) {
    point = AsSWPoint(m);
    const TimeValue t = GetCOREInterface()->GetTime();
    UpdateControls(t);
    UpdateLens(t);
    UpdatePickButton();
}

void Lnt4PerspectiveSWPointDlgProc::Update(TimeValue t) {
    UpdateControls(t);
    UpdateLens(t);
}

void Lnt4PerspectiveSWPointDlgProc::SetIntParam(int id, int value, TimeValue t) {
    IParamBlock2* block = point ? point->GetParamBlock(0) : nullptr;
    if (!block || block->GetInt(id, t) == value) return;
    theHold.Begin();
    block->SetValue(id, t, value);
    theHold.Accept(ParamChangeLabel().c_str());
}

void Lnt4PerspectiveSWPointDlgProc::OnCommand(TimeValue t, int id) {
    IParamBlock2* block = point ? point->GetParamBlock(0) : nullptr;
    if (!block) return;
    if (id >= FirstPresetId && id < FirstPresetId + PresetCount) {
        const float fov = LensToFov(PresetLensesMm[static_cast<std::size_t>(id - FirstPresetId)]);
        if (block->GetFloat(swpoint_fov, t) == fov) return;
        theHold.Begin();
        block->SetValue(swpoint_fov, t, fov);
        theHold.Accept(ParamChangeLabel().c_str());
        return;
    }
    switch (id) {
        case RangeByValueId:
        case RangeByObjectId:
            SetIntParam(swpoint_rangeType, id == RangeByObjectId ? 1 : 0, t);
            return;
        case FovSpecificId:
        case FovInitialId:
            SetIntParam(swpoint_fovInitial, id == FovInitialId ? 1 : 0, t);
            return;
        case RangeObjectPickId:
            GetCOREInterface()->SetPickMode(&pickMode);
            return;
        default:
            return;
    }
}

void Lnt4PerspectiveSWPointDlgProc::UpdateControls(TimeValue t) {
    IParamBlock2* block = point ? point->GetParamBlock(0) : nullptr;
    if (!dialog || !block) return;
    const int rangeType = block->GetInt(swpoint_rangeType, t);
    const int fovInitial = block->GetInt(swpoint_fovInitial, t);
    CheckRadioButton(dialog, RangeByValueId, RangeByObjectId,
                     rangeType == 1 ? RangeByObjectId : RangeByValueId);
    CheckRadioButton(dialog, FovSpecificId, FovInitialId,
                     fovInitial == 1 ? FovInitialId : FovSpecificId);
    const bool ownAngle = fovInitial != 1;
    for (int id : {FovEditId, FovSpinnerId, LensEditId, LensSpinnerId, FovOrthoId})
        EnableDlgItem(dialog, id, ownAngle);
    for (int i = 0; i < PresetCount; ++i)
        EnableDlgItem(dialog, FirstPresetId + i, ownAngle);
    EnableDlgItem(dialog, RangeValueEditId, rangeType == 0);
    EnableDlgItem(dialog, RangeValueSpinnerId, rangeType == 0);
    EnableDlgItem(dialog, RangeObjectPickId, rangeType == 1);
}

void Lnt4PerspectiveSWPointDlgProc::UpdateLens(TimeValue t) {
    IParamBlock2* block = point ? point->GetParamBlock(0) : nullptr;
    if (!dialog || !block || !lens) return;
    lens->SetValue(FovToLens(block->GetFloat(swpoint_fov, t)), FALSE);
    // The lens is another face of "fov": it shows the angle's keys.
    lens->SetKeyBrackets(block->KeyFrameAtTime(swpoint_fov, t));
}

void Lnt4PerspectiveSWPointDlgProc::UpdatePickButton() {
    if (!dialog || !point) return;
    INode* node = point->GetSWPointRangeObject();
    SetWindowTextW(GetDlgItem(dialog, RangeObjectPickId), node ? node->GetName() : L"None");
}

void ShowSWPointRollout(Lnt4PerspectiveSWPoint* point, Interface* ip, IParamMap2*& slot) {
    if (!ip || !point) return;
    IParamBlock2* block = point->GetParamBlock(0);
    if (!block) return;
    if (!slot) {
        const std::wstring title = StringOrEmpty(SwitchPointTitleStringId);
        slot = CreateCPParamMap2(
            0, block, ip, GetLnt4PerspectiveSWPointDesc()->HInstance(),
            MAKEINTRESOURCEW(static_cast<WORD>(LocalizedDialogID(SwitchPointDialogId))),
            title.c_str(), 0, new Lnt4PerspectiveSWPointDlgProc(point));
        return;
    }
    if (slot->GetParamBlock() == block) return;
    slot->SetParamBlock(block);
    if (ParamMap2UserDlgProc* proc = slot->GetUserDlgProc()) proc->SetThing(point);
}
