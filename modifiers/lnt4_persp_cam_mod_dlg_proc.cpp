#include "modifiers/lnt4_persp_cam_mod_dlg_proc.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <hold.h>
#include <inode.h>
#include <iparamb2.h>
#include <maxapi.h>
#include <modstack.h>
#include <notify.h>
#include <ref.h>
#include <windows.h>

#include "frame/dialog_items.h"
#include "frame/language.h"
#include "frame/macro_recorder_off.h"
#include "frame/module_seams.h"
#include "frame/notification_registration.h"
#include "frame/scene_walk.h"
#include "modifiers/lnt4_persp_cam_mod.h"
#include "modifiers/lnt4_persp_obj_mod.h"
#include "modifiers/lnt4_persp_sw_point.h"

namespace {

constexpr int SwitchPointChangeStringId = 19993;

int RowCount(HWND list) {
    return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
}

// Group heads get all their descendants, depth first, appended.
std::vector<INode*> WithGroupMembers(const std::vector<INode*>& picked) {
    std::vector<INode*> nodes = picked;
    for (INode* node : picked)
        if (node && node->IsGroupHead()) WalkNodes(node, [&](INode* n) { nodes.push_back(n); });
    return nodes;
}

// One switch-point list edit as one undo step.
void ApplyListEdit(Lnt4PerspectiveCamMod& mod, const std::vector<ReferenceTarget*>& list,
                   int index) {
    theHold.Begin();
    mod.SetSWPointList(list, index);
    theHold.Accept(StringOrEmpty(SwitchPointChangeStringId).c_str());
}

bool IsInScene(INode* node) {
    bool found = false;
    WalkNodes(GetCOREInterface()->GetRootNode(), [&](INode* n) { found = found || n == node; });
    return found;
}

}  // namespace

Lnt4PerspectiveObjMod* FindObjModFor(INode* node, Lnt4PerspectiveCamMod* mod, INode* cameraNode) {
    if (!node || !mod) return nullptr;
    for (int i = 0; i < NumNodeModifiers(node); ++i) {
        Lnt4PerspectiveObjMod* objMod = AsPerspObjMod(GetNodeModifier(node, i));
        if (objMod && objMod->GetObjModCamMod() == mod &&
            objMod->GetObjModCameraNode() == cameraNode)
            return objMod;
    }
    return nullptr;
}

bool IsBoundOrGroup(INode* node, Lnt4PerspectiveCamMod* mod, INode* cameraNode, bool all) {
    if (!node) return false;
    if (!node->IsGroupHead()) return FindObjModFor(node, mod, cameraNode) != nullptr;
    const int count = node->NumberOfChildren();
    if (count == 0) return true;
    for (int i = 0; i < (all ? count : 1); ++i)
        if (!IsBoundOrGroup(node->GetChildNode(i), mod, cameraNode, all)) return false;
    return true;
}

CustomControlImagesSetUpper::CustomControlImagesSetUpper(HWND dialog) {
    SetButtonIcons(up, UpArrowBitmap, dialog, Lnt4PerspectiveCamModDlgProc::MoveSWPointUpId);
    SetButtonIcons(down, DownArrowBitmap, dialog, Lnt4PerspectiveCamModDlgProc::MoveSWPointDownId);
}

CustomControlImagesSetUpper::~CustomControlImagesSetUpper() {
    ReleaseButtonIcons(up);
    ReleaseButtonIcons(down);
}

Lnt4PerspectiveCamModDlgProc::Lnt4PerspectiveCamModDlgProc(Lnt4PerspectiveCamMod* mod) : mod(mod) {}

Lnt4PerspectiveCamModDlgProc::~Lnt4PerspectiveCamModDlgProc() = default;

void Lnt4PerspectiveCamModDlgProc::OnColorChange(void* param, NotifyInfo* /*info*/) {
    auto* self = static_cast<Lnt4PerspectiveCamModDlgProc*>(param);
    // The new images are on the buttons before the old ones are freed.
    if (self->dialog)
        self->arrowImages = std::make_shared<CustomControlImagesSetUpper>(self->dialog);
}

INT_PTR Lnt4PerspectiveCamModDlgProc::DlgProc(TimeValue t, IParamMap2* /*map*/, HWND hWnd, UINT msg,
                                              WPARAM wParam, LPARAM /*lParam*/) {
    switch (msg) {
        case WM_INITDIALOG:
            dialog = hWnd;
            arrowImages = std::make_shared<CustomControlImagesSetUpper>(hWnd);
            UpdateRolloutEnables(t);
            FillTargetObjectList();
            RefreshSWPointList();
            colorChange = std::make_shared<NotificationRegistration>(OnColorChange,
                                                                     NOTIFY_COLOR_CHANGE, this);
            return TRUE;
        case WM_DESTROY:
            colorChange.reset();
            dialog = nullptr;
            return FALSE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id < TargetListId || id > MoveSWPointDownId) return FALSE;
            OnCommand(id, HIWORD(wParam));
            return TRUE;
        }
        default:
            return FALSE;
    }
}

void Lnt4PerspectiveCamModDlgProc::SetThing(ReferenceTarget* m) {
    mod = AsPerspCamMod(m);
    FillTargetObjectList();
    RefreshSWPointList();
}

void Lnt4PerspectiveCamModDlgProc::FillTargetObjectList() {
    if (!dialog || !mod) return;
    HWND list = GetDlgItem(dialog, TargetListId);
    INode* cameraNode = mod->GetEditedCameraNode();
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    auto add = [&](const std::wstring& text, INode* node) {
        const LRESULT row =
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SendMessageW(list, LB_SETITEMDATA, row, reinterpret_cast<LPARAM>(node));
    };
    auto walk = [&](auto& self, INode* node) -> void {
        for (int i = 0; i < node->NumberOfChildren(); ++i) {
            INode* child = node->GetChildNode(i);
            if (!child) continue;
            if (!child->IsGroupHead()) {
                if (FindObjModFor(child, mod, cameraNode)) add(child->GetName(), child);
                self(self, child);
            } else if (!child->IsOpenGroupHead()) {
                if (IsBoundOrGroup(child, mod, cameraNode, true))
                    add(L"[" + std::wstring(child->GetName()) + L"]", child);
            } else {
                self(self, child);
            }
        }
    };
    if (INode* root = GetCOREInterface()->GetRootNode()) walk(walk, root);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    UpdateRolloutEnables(GetCOREInterface()->GetTime());
}

void Lnt4PerspectiveCamModDlgProc::RefreshSWPointList() {
    if (!dialog || !mod) return;
    HWND list = GetDlgItem(dialog, SWPointListId);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    // Empty slots get no row, so each row keeps its slot index: rows and slots differ
    // after the first empty slot.
    const std::vector<ReferenceTarget*>& slots = mod->SWPoints();
    LRESULT selectedRow = -1;
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        Lnt4PerspectiveSWPoint* point = AsSWPoint(slots[slot]);
        if (!point) continue;
        const wchar_t* name = point->GetSWPointName();
        const LRESULT row =
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name ? name : L""));
        if (row < 0) continue;
        SendMessageW(list, LB_SETITEMDATA, row, static_cast<LPARAM>(slot));
        if (static_cast<int>(slot) == mod->SelectedSWPoint()) selectedRow = row;
    }
    SendMessageW(list, LB_SETCURSEL, selectedRow, 0);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    UpdateRolloutEnables(GetCOREInterface()->GetTime());
}

void Lnt4PerspectiveCamModDlgProc::UpdateRolloutEnables(TimeValue t) {
    if (!dialog || !mod) return;
    const bool several = RowCount(GetDlgItem(dialog, SWPointListId)) >= 2;
    for (int id : {DeleteSWPointId, MoveSWPointUpId, MoveSWPointDownId})
        EnableDlgItem(dialog, id, several);
    EnableDlgItem(dialog, DeleteTargetsId, RowCount(GetDlgItem(dialog, TargetListId)) > 0);
    bool offset = false;
    if (IParamBlock2* block = mod->GetParamBlock(0))
        offset = block->GetFloat(perspcam_offsetH, t) != 0.0f ||
                 block->GetFloat(perspcam_offsetV, t) != 0.0f;
    const bool falloff = several || offset;
    if (IParamBlock2* block = mod->GetParamBlock(0); block && block->GetMap())
        block->GetMap()->Enable(perspcam_falloff, falloff);
    EnableDlgItem(dialog, FalloffEditId, falloff);
    EnableDlgItem(dialog, FalloffSpinnerId, falloff);
}

void Lnt4PerspectiveCamModDlgProc::OnCommand(int id, int code) {
    if (!mod) return;
    switch (id) {
        case TargetListId: {
            if (code != LBN_DBLCLK) return;
            HWND list = GetDlgItem(dialog, TargetListId);
            const LRESULT row = SendMessageW(list, LB_GETCURSEL, 0, 0);
            if (row < 0) return;
            auto* node = reinterpret_cast<INode*>(SendMessageW(list, LB_GETITEMDATA, row, 0));
            if (!node || !IsInScene(node)) return;
            if (Lnt4PerspectiveObjMod* objMod =
                    FindObjModFor(node, mod, mod->GetEditedCameraNode()))
                PostSetCurEditObject(1, objMod, node);
            return;
        }
        case AddTargetsId: {
            PersCamObjectAddCallback callback(this);
            GetCOREInterface()->DoHitByNameDialog(&callback);
            return;
        }
        case DeleteTargetsId: {
            PersCamObjectDeleteCallback callback(this);
            GetCOREInterface()->DoHitByNameDialog(&callback);
            return;
        }
        case SWPointListId: {
            if (code != LBN_SELCHANGE) return;
            HWND list = GetDlgItem(dialog, SWPointListId);
            const LRESULT row = SendMessageW(list, LB_GETCURSEL, 0, 0);
            if (row >= 0 && SendMessageW(list, LB_GETSEL, row, 0) > 0)
                mod->SelectSWPoint(static_cast<int>(SendMessageW(list, LB_GETITEMDATA, row, 0)));
            return;
        }
        case AddSWPointId:
            AddSWPoint();
            return;
        case DeleteSWPointId:
            DeleteSWPoint();
            return;
        case MoveSWPointUpId:
            MoveSWPoint(-1);
            return;
        case MoveSWPointDownId:
            MoveSWPoint(1);
            return;
        default:
            return;
    }
}

void Lnt4PerspectiveCamModDlgProc::AddSWPoint() {
    std::vector<ReferenceTarget*> list = mod->SWPoints();
    const int n = static_cast<int>(list.size());
    const int s = mod->SelectedSWPoint();
    Lnt4PerspectiveSWPoint* added = nullptr;
    Lnt4PerspectiveSWPoint* source = s >= 0 && s < n ? AsSWPoint(list[s]) : nullptr;
    if (source) {
        DefaultRemapDir remap;
        added = static_cast<Lnt4PerspectiveSWPoint*>(remap.CloneRef(source));
    } else {
        // Nothing selected to copy: a default switch point.
        added =
            static_cast<Lnt4PerspectiveSWPoint*>(GetLnt4PerspectiveSWPointDesc()->Create(FALSE));
    }
    if (!added) return;
    added->SetSWPointNameFromNumber(n + 1);
    if (IParamBlock2* block = added->GetParamBlock(0)) {
        SuspendAll noUndo(TRUE, TRUE);
        block->SetValue(swpoint_rangeType, GetCOREInterface()->GetTime(), 0);
    }
    const int at = std::clamp(s + 1, 0, n);
    list.insert(list.begin() + at, added);
    ApplyListEdit(*mod, list, at);
}

void Lnt4PerspectiveCamModDlgProc::DeleteSWPoint() {
    std::vector<ReferenceTarget*> list = mod->SWPoints();
    const int s = mod->SelectedSWPoint();
    if (s < 0 || s >= static_cast<int>(list.size())) return;
    list.erase(list.begin() + s);
    if (list.empty()) return;  // the last switch point stays
    ApplyListEdit(*mod, list, std::min(static_cast<int>(list.size()), s));
}

void Lnt4PerspectiveCamModDlgProc::MoveSWPoint(int step) {
    std::vector<ReferenceTarget*> list = mod->SWPoints();
    const int s = mod->SelectedSWPoint();
    const int j = s + step;
    if (s < 0 || j < 0 || j >= static_cast<int>(list.size())) return;
    std::swap(list[s], list[j]);
    ApplyListEdit(*mod, list, j);
}

PersCamObjectAddCallback::PersCamObjectAddCallback(Lnt4PerspectiveCamModDlgProc* dlg)
    : PersCamObjectAddCallback(dlg, 11190, 11191) {}

PersCamObjectAddCallback::PersCamObjectAddCallback(Lnt4PerspectiveCamModDlgProc* dlg, int titleId,
                                                   int buttonId)
    : dlg(dlg), title(StringOrEmpty(titleId)), button(StringOrEmpty(buttonId)) {}

int PersCamObjectAddCallback::filter(INode* node) {
    Lnt4PerspectiveCamMod* mod = CamMod();
    if (!mod || !node || !GetCOREInterface()) return FALSE;
    if (NodeHasModifier(node, mod)) return FALSE;  // the camera itself
    INode* cameraNode = mod->GetEditedCameraNode();
    if (FindObjModFor(node, mod, cameraNode)) return FALSE;
    if (!node->IsGroupHead()) return TRUE;
    return IsBoundOrGroup(node, mod, cameraNode, true) ? FALSE : TRUE;
}

void PersCamObjectAddCallback::proc(INodeTab& nodeTab) {
    Lnt4PerspectiveCamMod* mod = CamMod();
    if (!mod) return;
    auto* callback = new ObjectAddDelayCallback(mod, mod->GetEditedCameraNode(), nodeTab);
    if (!PostDelayCallback(callback)) callback->DeleteThis();
}

PersCamObjectDeleteCallback::PersCamObjectDeleteCallback(Lnt4PerspectiveCamModDlgProc* dlg)
    : PersCamObjectAddCallback(dlg, 11192, 11193) {}

int PersCamObjectDeleteCallback::filter(INode* node) {
    Lnt4PerspectiveCamMod* mod = CamMod();
    if (!mod || !node || !GetCOREInterface()) return FALSE;
    INode* cameraNode = mod->GetEditedCameraNode();
    if (node->IsGroupHead()) return IsBoundOrGroup(node, mod, cameraNode, false) ? TRUE : FALSE;
    return FindObjModFor(node, mod, cameraNode) ? TRUE : FALSE;
}

void PersCamObjectDeleteCallback::proc(INodeTab& nodeTab) {
    Lnt4PerspectiveCamMod* mod = CamMod();
    if (!mod) return;
    auto* callback = new ObjectDeleteDelayCallback(mod, mod->GetEditedCameraNode(), nodeTab);
    if (!PostDelayCallback(callback)) callback->DeleteThis();
}

ObjectBindDelayCallback::ObjectBindDelayCallback(Lnt4PerspectiveCamMod* mod, INode* cameraNode,
                                                 const INodeTab& picked)
    : mod(mod), cameraNode(cameraNode), picked(picked.begin(), picked.end()) {}

void ObjectBindDelayCallback::Run() {
    {
        SuspendAll quiet(TRUE, TRUE);
        GetCOREInterface()->SetCommandPanelTaskMode(1);
    }
    if (mod && cameraNode) Change(WithGroupMembers(picked));
    {
        SuspendAll quiet(TRUE, TRUE);
        if (mod && cameraNode) GetCOREInterface7()->SetCurEditObject(mod, cameraNode);
    }
    // A rollout that stayed open shows the new bindings.
    if (mod) mod->RefillTargetObjectList();
}

void ObjectAddDelayCallback::Change(std::vector<INode*> nodes) {
    MacroRecorderOff noMacros;
    theHold.Begin();
    for (INode* node : nodes) {
        if (!node || node->IsGroupHead() || FindObjModFor(node, mod, cameraNode)) continue;
        auto* objMod =
            static_cast<Lnt4PerspectiveObjMod*>(GetLnt4PerspectiveObjModDesc()->Create(FALSE));
        objMod->BindObjMod(mod, cameraNode);
        if (!GetCOREInterface7()->AddModifier(*node, *objMod)) objMod->MaybeAutoDelete();
    }
    theHold.Accept(ParamChangeLabel().c_str());
}

void ObjectDeleteDelayCallback::Change(std::vector<INode*> nodes) {
    const std::vector<Lnt4PerspectiveObjMod*> found = CollectObjModsOfCamMod(mod, cameraNode);
    if (found.empty()) return;
    MacroRecorderOff noMacros;
    theHold.Begin();
    for (INode* node : nodes)
        for (Lnt4PerspectiveObjMod* objMod : found)
            if (node && NodeHasModifier(node, objMod))
                GetCOREInterface7()->DeleteModifier(*node, *objMod);
    theHold.Accept(ParamChangeLabel().c_str());
}
