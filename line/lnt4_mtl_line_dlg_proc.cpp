#include "line/lnt4_mtl_line_dlg_proc.h"

#include <algorithm>
#include <utility>

#include <hold.h>
#include <imtl.h>
#include <inode.h>
#include <iparamb2.h>
#include <maxapi.h>
#include <object.h>
#include <windows.h>

#include "frame/control_extensions.h"
#include "frame/dialog_items.h"
#include "frame/language.h"
#include "frame/select_material_dialog.h"
#include "line/lnt4_mtl_line.h"

namespace {

// The list boxes in the order of the procedure's extensions, with their lists.
struct TargetList {
    int listBox;
    ParamID param;
};
constexpr TargetList targetLists[] = {
    {Lnt4MtlLineDlgProc::MaskingOffObjectsListId, mtlline_maskingOffObjects},
    {Lnt4MtlLineDlgProc::MaskingOffMtlsListId, mtlline_maskingOffMtls},
    {Lnt4MtlLineDlgProc::MaskHiddenLinesObjectsListId, mtlline_maskHiddenLinesObjects},
    {Lnt4MtlLineDlgProc::MaskHiddenLinesMtlsListId, mtlline_maskHiddenLinesMtls},
};

void AddRow(HWND list, const wchar_t* text) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// Group members and empty group heads are no rows: a group shows as its head.
void FillNodeListBox(HWND list, const Tab<INode*>& nodes) {
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (INode* node : nodes) {
        if (!node || node->IsGroupMember()) continue;
        if (node->IsGroupHead() && node->NumberOfChildren() == 0) continue;
        AddRow(list, node->GetName());
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

void FillMtlListBox(HWND list, const Tab<Mtl*>& mtls) {
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (Mtl* mtl : mtls)
        if (mtl) AddRow(list, mtl->GetName().data());
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

bool HasRows(HWND list) {
    return SendMessageW(list, LB_GETCOUNT, 0, 0) > 0;
}

}  // namespace

Lnt4MtlLineDlgProc::~Lnt4MtlLineDlgProc() {
    for (int i = 3; i >= 0; --i)
        lists[i].reset();
}

INT_PTR Lnt4MtlLineDlgProc::DlgProc(TimeValue t, IParamMap2* /*map*/, HWND hWnd, UINT msg,
                                    WPARAM wParam, LPARAM /*lParam*/) {
    switch (msg) {
        case WM_INITDIALOG:
            OnInit(t, hWnd);
            return TRUE;
        case WM_DESTROY:
            // The tooltips belong to the editor's window, which outlives the rollout; the
            // extensions stay until the procedure goes, as their list boxes may still hear
            // messages while the dialog is destroyed.
            for (const auto& list : lists)
                if (list) DestroyWindow(list->Tooltip());
            dialog = nullptr;
            return FALSE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id < AddMaskHiddenLinesObjectsId || id > DeleteMaskingOffMtlsId) return FALSE;
            OnCommand(id);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

void Lnt4MtlLineDlgProc::OnInit(TimeValue t, HWND hWnd) {
    dialog = hWnd;
    const ListboxExtension::Callback refills[] = {
        [this](HWND) { RefillMaskingOffObjects(); },
        [this](HWND) { RefillMaskingOffMtls(); },
        [this](HWND) { RefillMaskHiddenLinesObjects(); },
        [this](HWND) { RefillMaskHiddenLinesMtls(); },
    };
    for (int i = 0; i < 4; ++i)
        lists[i] = std::make_shared<ListboxExtension>(
            hWnd, GetDlgItem(hWnd, targetLists[i].listBox), refills[i]);
    RefillAll();
    UpdateControls(t);
}

void Lnt4MtlLineDlgProc::SetThing(ReferenceTarget* m) {
    mtl = static_cast<Lnt4MtlLine*>(m);
    RefillAll();
}

void Lnt4MtlLineDlgProc::RefillAll() {
    RefillMaskingOffObjects();
    RefillMaskingOffMtls();
    RefillMaskHiddenLinesObjects();
    RefillMaskHiddenLinesMtls();
}

void Lnt4MtlLineDlgProc::RefillMaskingOffObjects() {
    if (!dialog || !mtl) return;
    FillNodeListBox(GetDlgItem(dialog, MaskingOffObjectsListId), mtl->GetMaskingOffObjects());
    UpdateControls(GetCOREInterface()->GetTime());
}

void Lnt4MtlLineDlgProc::RefillMaskingOffMtls() {
    if (!dialog || !mtl) return;
    FillMtlListBox(GetDlgItem(dialog, MaskingOffMtlsListId), mtl->GetMaskingOffMtls());
    UpdateControls(GetCOREInterface()->GetTime());
}

void Lnt4MtlLineDlgProc::RefillMaskHiddenLinesObjects() {
    if (!dialog || !mtl) return;
    FillNodeListBox(GetDlgItem(dialog, MaskHiddenLinesObjectsListId),
                    mtl->GetMaskHiddenLinesObjects());
    UpdateControls(GetCOREInterface()->GetTime());
}

void Lnt4MtlLineDlgProc::RefillMaskHiddenLinesMtls() {
    if (!dialog || !mtl) return;
    FillMtlListBox(GetDlgItem(dialog, MaskHiddenLinesMtlsListId), mtl->GetMaskHiddenLinesMtls());
    UpdateControls(GetCOREInterface()->GetTime());
}

void Lnt4MtlLineDlgProc::ScheduleDelayedUpdate(ParamID id, int ms) {
    for (int i = 0; i < 4; ++i)
        if (targetLists[i].param == id && lists[i]) lists[i]->StartTimer(ms);
}

void Lnt4MtlLineDlgProc::UpdateControls(TimeValue t) {
    IParamBlock2* block = mtl ? mtl->GetParamBlock(0) : nullptr;
    if (!dialog || !block || !block->GetMap()) return;
    const bool masking = !mtl->IsMaskingDisabled(t);
    const bool offTargets = masking && mtl->IsMaskingOffTargetsEnabled(t);
    const bool hiddenTargets = masking && mtl->IsMaskHiddenLinesTargetsEnabled(t);
    EnableDlgItem(dialog, MaskingOffTargetsBoxId, masking);
    EnableDlgItem(dialog, MaskHiddenLinesTargetsBoxId, masking);
    for (int id : {MaskingOffObjectsListId, MaskingOffMtlsListId, AddMaskingOffObjectsId,
                   AddMaskingOffMtlsId})
        EnableDlgItem(dialog, id, offTargets);
    EnableDlgItem(dialog, DeleteMaskingOffObjectsId,
                  offTargets && HasRows(GetDlgItem(dialog, MaskingOffObjectsListId)));
    EnableDlgItem(dialog, DeleteMaskingOffMtlsId,
                  offTargets && HasRows(GetDlgItem(dialog, MaskingOffMtlsListId)));
    for (int id : {MaskHiddenLinesObjectsListId, MaskHiddenLinesMtlsListId,
                   AddMaskHiddenLinesObjectsId, AddMaskHiddenLinesMtlsId})
        EnableDlgItem(dialog, id, hiddenTargets);
    EnableDlgItem(dialog, DeleteMaskHiddenLinesObjectsId,
                  hiddenTargets && HasRows(GetDlgItem(dialog, MaskHiddenLinesObjectsListId)));
    EnableDlgItem(dialog, DeleteMaskHiddenLinesMtlsId,
                  hiddenTargets && HasRows(GetDlgItem(dialog, MaskHiddenLinesMtlsListId)));
}

void Lnt4MtlLineDlgProc::OnCommand(int id) {
    if (!mtl) return;
    const bool hiddenLines = id == AddMaskHiddenLinesObjectsId ||
                             id == DeleteMaskHiddenLinesObjectsId ||
                             id == AddMaskHiddenLinesMtlsId || id == DeleteMaskHiddenLinesMtlsId;
    switch (id) {
        case AddMaskHiddenLinesObjectsId:
        case AddMaskingOffObjectsId:
            PickObjects(true, hiddenLines);
            break;
        case DeleteMaskHiddenLinesObjectsId:
        case DeleteMaskingOffObjectsId:
            PickObjects(false, hiddenLines);
            break;
        case AddMaskHiddenLinesMtlsId:
        case AddMaskingOffMtlsId:
            PickMaterials(true, hiddenLines);
            break;
        case DeleteMaskHiddenLinesMtlsId:
        case DeleteMaskingOffMtlsId:
            PickMaterials(false, hiddenLines);
            break;
        default:
            break;
    }
}

void Lnt4MtlLineDlgProc::PickObjects(bool adding, bool hiddenLines) {
    Tab<INode*> listed =
        hiddenLines ? mtl->GetMaskHiddenLinesObjects() : mtl->GetMaskingOffObjects();
    if (adding) {
        LineMtlObjectAddCallback callback(this, hiddenLines, std::move(listed));
        GetCOREInterface()->DoHitByNameDialog(&callback);
    } else {
        LineMtlObjectDeleteCallback callback(this, hiddenLines, std::move(listed));
        GetCOREInterface()->DoHitByNameDialog(&callback);
    }
}

void Lnt4MtlLineDlgProc::PickMaterials(bool adding, bool hiddenLines) {
    const Tab<Mtl*> listed = hiddenLines ? mtl->GetMaskHiddenLinesMtls() : mtl->GetMaskingOffMtls();
    ResetMtlSelectDlgSortMode();
    Tab<Mtl*> chosen;
    if (!PickListMaterials(adding, listed, chosen)) return;
    theHold.Begin();
    if (adding)
        mtl->AddMaterials(chosen, hiddenLines);
    else
        mtl->DeleteMaterials(chosen, hiddenLines);
    theHold.Accept(ParamChangeLabel().c_str());
}

LineMtlObjectAddCallback::LineMtlObjectAddCallback(Lnt4MtlLineDlgProc* dlg, bool hiddenLines,
                                                   Tab<INode*> listed)
    : LineMtlObjectAddCallback(dlg, hiddenLines, std::move(listed), 11190, 11191) {}

LineMtlObjectAddCallback::LineMtlObjectAddCallback(Lnt4MtlLineDlgProc* dlg, bool hiddenLines,
                                                   Tab<INode*> listed, int titleId, int buttonId)
    : dlg(dlg),
      hiddenLines(hiddenLines),
      listed(std::move(listed)),
      title(StringOrEmpty(titleId)),
      button(StringOrEmpty(buttonId)) {}

bool LineMtlObjectAddCallback::IsListed(INode* node) const {
    return std::find(listed.begin(), listed.end(), node) != listed.end();
}

bool LineMtlObjectAddCallback::IsAddable(INode* node) const {
    if (!node || node->IsGroupMember()) return false;
    if (!node->IsGroupHead()) {
        Object* object = node->GetObjectRef();
        Object* base = object ? object->FindBaseObject() : nullptr;
        if (base && !base->IsRenderable() && !base->CanConvertToType(patchObjectClassID))
            return false;
    }
    return !IsListed(node);
}

void LineMtlObjectAddCallback::proc(INodeTab& nodeTab) {
    Lnt4MtlLine* mtl = dlg ? dlg->GetMaterial() : nullptr;
    if (!mtl || nodeTab.Count() == 0) return;
    theHold.Begin();
    mtl->AddObjects(nodeTab, hiddenLines);
    theHold.Accept(ParamChangeLabel().c_str());
}

LineMtlObjectDeleteCallback::LineMtlObjectDeleteCallback(Lnt4MtlLineDlgProc* dlg, bool hiddenLines,
                                                         Tab<INode*> listed)
    : LineMtlObjectAddCallback(dlg, hiddenLines, std::move(listed), 11192, 11193) {}

void LineMtlObjectDeleteCallback::proc(INodeTab& nodeTab) {
    Lnt4MtlLine* mtl = dlg ? dlg->GetMaterial() : nullptr;
    if (!mtl || nodeTab.Count() == 0) return;
    theHold.Begin();
    mtl->DeleteObjects(nodeTab, hiddenLines);
    theHold.Accept(ParamChangeLabel().c_str());
}
