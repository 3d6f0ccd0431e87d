#include "line/lnt4_lineset_basic_dlg_proc.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <commctrl.h>
#include <custcont.h>
#include <iparamb2.h>
#include <windows.h>

#include "frame/language.h"
#include "frame/module_entry.h"
#include "line/lineset_rollouts.h"
#include "line/lnt4_brush.h"
#include "line/lnt4_lineset.h"
#include "line/lnt4_lineset_blocks.h"
#include "line/lnt4_lineset_slot_dlg_procs.h"

namespace {

// The procedures whose rollouts exist, so that a line set finds the one showing it.
std::vector<Lnt4LinesetBasicDlgProc*>& OpenBasicProcs() {
    static std::vector<Lnt4LinesetBasicDlgProc*> procs;
    return procs;
}

void AddTab(HWND tab, int index, int stringId) {
    const wchar_t* text = GetString(stringId);
    std::wstring copy = text ? text : L"";
    TCITEMW item;
    item.mask = TCIF_TEXT;
    item.pszText = copy.data();
    SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

void PlaceChild(IParamMap2* child, int top) {
    if (HWND window = child ? child->GetHWnd() : nullptr)
        SetWindowPos(window, nullptr, 0, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

bool IsMouseMessage(UINT msg) {
    return msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP ||
           msg == WM_RBUTTONDOWN;
}

}  // namespace

Lnt4LinesetBasicDlgProc::Lnt4LinesetBasicDlgProc(Lnt4Lineset* lineset, LinesetRolloutOwner* owner,
                                                 IRendParams* ip)
    : lineset(lineset), owner(owner), ip(ip) {
    OpenBasicProcs().push_back(this);
}

Lnt4LinesetBasicDlgProc::~Lnt4LinesetBasicDlgProc() {
    DestroyChildren();
    auto& procs = OpenBasicProcs();
    procs.erase(std::remove(procs.begin(), procs.end(), this), procs.end());
}

INT_PTR Lnt4LinesetBasicDlgProc::DlgProc(TimeValue /*t*/, IParamMap2* m, HWND hWnd, UINT msg,
                                         WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            dialog = hWnd;
            map = m;
            HWND tab = GetDlgItem(hWnd, TabId);
            AddTab(tab, Lnt4Lib::Index(Lnt4Lib::Half::Visible), VisibleTabStringId);
            AddTab(tab, Lnt4Lib::Index(Lnt4Lib::Half::Hidden), HiddenTabStringId);
            UpdateChildren();
            return TRUE;
        }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (!header || header->idFrom != TabId || header->code != TCN_SELCHANGE) return FALSE;
            const std::optional<Lnt4Lib::Half> half = HalfOfIndex(
                static_cast<int>(SendMessageW(GetDlgItem(hWnd, TabId), TCM_GETCURSEL, 0, 0)));
            if (owner && half)
                owner->ShowHalf(*half);
            else
                UpdateChildren();
            return TRUE;
        }
        case WM_DESTROY:
            DestroyChildren();
            dialog = nullptr;
            return FALSE;
        default:
            if (IsMouseMessage(msg)) RollupMouseMessage(hWnd, msg, wParam, lParam);
            return FALSE;
    }
}

void Lnt4LinesetBasicDlgProc::SetThing(ReferenceTarget* m) {
    Lnt4Lineset* next = AsLineset(m);
    if (!next && m) return;
    lineset = next;
    if (IParamBlock2* main = lineset ? lineset->GetParamBlockByID(lineset_main_block) : nullptr;
        map && main)
        map->SetParamBlock(main);
    UpdateChildren();
}

Lnt4Brush* Lnt4LinesetBasicDlgProc::GetShownBrush() {
    return lineset ? lineset->GetMainBrush(GetShownHalf()) : nullptr;
}

void Lnt4LinesetBasicDlgProc::SetShownBrush(ReferenceTarget* brush) {
    if (Lnt4Brush* shown = AsBrush(brush); lineset && shown)
        lineset->SetMainBrush(GetShownHalf(), shown);
}

Lnt4Lib::Half Lnt4LinesetBasicDlgProc::GetShownHalf() const {
    return owner ? owner->GetShownHalf() : Lnt4Lib::Half::Visible;
}

void Lnt4LinesetBasicDlgProc::UpdateChildren() {
    if (!dialog) return;
    SendMessageW(GetDlgItem(dialog, TabId), TCM_SETCURSEL,
                 static_cast<WPARAM>(Lnt4Lib::Index(GetShownHalf())), 0);
    UpdateBrushChild();
    UpdateEdgeChild();
}

void Lnt4LinesetBasicDlgProc::UpdateBrushChild() {
    if (!dialog) return;
    Lnt4Brush* brush = GetShownBrush();
    IParamBlock2* block = brush ? brush->GetParamBlock(0) : nullptr;
    if (!block) {
        if (brushMap) DestroyChildRParamMap2(std::exchange(brushMap, nullptr));
        return;
    }
    if (brushMap) {
        if (brushMap->GetParamBlock() == block) return;
        brushMap->SetParamBlock(block);
        if (auto* form = dynamic_cast<Lnt4BrushDlgProc*>(brushMap->GetUserDlgProc())) {
            form->SelectBlendMode();
            form->RefreshBrushRolloutLabels(brushMap);
        }
        return;
    }
    const int top = PlaceholderTop(BrushPlaceholderId);
    auto* form = new Lnt4BrushDlgProcForLineset(this, 0, top);
    brushMap =
        CreateChildRParamMap2(brush_lineset_map, block, ip, ModuleInstanceHandle, dialog,
                              MAKEINTRESOURCEW(LocalizedDialogID(Lnt4Brush::DialogId)), L"", form);
    if (!brushMap) {
        form->DeleteThis();  // not taken by a map
        return;
    }
    PlaceChild(brushMap, top);
}

void Lnt4LinesetBasicDlgProc::UpdateEdgeChild() {
    const Lnt4Lib::Half half = GetShownHalf();
    IParamBlock2* block = lineset ? lineset->GetParamBlockByID(half == Lnt4Lib::Half::Hidden
                                                                   ? lineset_edgeHidden_block
                                                                   : lineset_edgeVisible_block)
                                  : nullptr;
    if (!block) {
        if (edgeMap) DestroyChildRParamMap2(std::exchange(edgeMap, nullptr));
        return;
    }
    if (edgeMap) {
        if (edgeMap->GetParamBlock() != block) edgeMap->SetParamBlock(block);
        return;
    }
    const int top = PlaceholderTop(EdgePlaceholderId);
    auto* edges = new Lnt4LinesetEdgeDlgProc(0, top);
    edgeMap = CreateChildRParamMap2(
        0, block, ip, ModuleInstanceHandle, dialog,
        MAKEINTRESOURCEW(LocalizedDialogID(Lnt4LinesetEdgeDlgProc::DialogId)), L"", edges);
    if (!edgeMap) {
        edges->DeleteThis();  // not taken by a map
        return;
    }
    PlaceChild(edgeMap, top);
}

Lnt4LinesetEdgeDlgProc* Lnt4LinesetBasicDlgProc::GetEdgeDlgProc() const {
    return edgeMap ? dynamic_cast<Lnt4LinesetEdgeDlgProc*>(edgeMap->GetUserDlgProc()) : nullptr;
}

void Lnt4LinesetBasicDlgProc::DestroyChildren() {
    if (brushMap) DestroyChildRParamMap2(std::exchange(brushMap, nullptr));
    if (edgeMap) DestroyChildRParamMap2(std::exchange(edgeMap, nullptr));
}

int Lnt4LinesetBasicDlgProc::PlaceholderTop(int id) const {
    HWND holder = dialog ? GetDlgItem(dialog, id) : nullptr;
    if (!holder) return 0;
    RECT rect{};
    GetWindowRect(holder, &rect);
    POINT topLeft{rect.left, rect.top};
    ScreenToClient(dialog, &topLeft);
    return topLeft.y;
}

Lnt4LinesetBasicDlgProc* FindLinesetBasicDlgProc(Lnt4Lineset* lineset) {
    for (Lnt4LinesetBasicDlgProc* proc : OpenBasicProcs())
        if (lineset && proc->GetLineset() == lineset && proc->Window()) return proc;
    return nullptr;
}
