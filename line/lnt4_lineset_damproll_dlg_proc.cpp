#include "line/lnt4_lineset_damproll_dlg_proc.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <custcont.h>
#include <iparamb2.h>
#include <windows.h>

#include "frame/language.h"
#include "frame/module_entry.h"
#include "line/lineset_rollouts.h"
#include "line/lnt4_lineset.h"
#include "line/lnt4_lineset_blocks.h"
#include "line/lnt4_lineset_slot_dlg_procs.h"

namespace {

// The procedures whose rollouts exist, so that a line set finds the one showing it.
std::vector<Lnt4LinesetDamprollDlgProc*>& OpenDamprollProcs() {
    static std::vector<Lnt4LinesetDamprollDlgProc*> procs;
    return procs;
}

}  // namespace

Lnt4LinesetDamprollDlgProc::Lnt4LinesetDamprollDlgProc(Lnt4Lineset* lineset,
                                                       LinesetRolloutOwner* owner, IRendParams* ip)
    : lineset(lineset), owner(owner), ip(ip) {
    OpenDamprollProcs().push_back(this);
}

Lnt4LinesetDamprollDlgProc::~Lnt4LinesetDamprollDlgProc() {
    DestroyChild();
    auto& procs = OpenDamprollProcs();
    procs.erase(std::remove(procs.begin(), procs.end(), this), procs.end());
}

INT_PTR Lnt4LinesetDamprollDlgProc::DlgProc(TimeValue /*t*/, IParamMap2* m, HWND hWnd, UINT msg,
                                            WPARAM /*wParam*/, LPARAM /*lParam*/) {
    switch (msg) {
        case WM_INITDIALOG:
            dialog = hWnd;
            map = m;
            UpdateChild();
            return TRUE;
        case WM_DESTROY:
            DestroyChild();
            dialog = nullptr;
            return FALSE;
        default:
            return FALSE;
    }
}

void Lnt4LinesetDamprollDlgProc::SetThing(ReferenceTarget* m) {
    Lnt4Lineset* next = AsLineset(m);
    if (!next && m) return;
    lineset = next;
    if (IParamBlock2* panel =
            lineset ? lineset->GetParamBlockByID(lineset_dampRoll_block) : nullptr;
        map && panel)
        map->SetParamBlock(panel);
    UpdateChild();
}

Lnt4Lib::Half Lnt4LinesetDamprollDlgProc::GetShownHalf() const {
    return owner ? owner->GetShownHalf() : Lnt4Lib::Half::Visible;
}

void Lnt4LinesetDamprollDlgProc::UpdateChild() {
    if (!dialog) return;
    IParamBlock2* block = lineset
                              ? lineset->GetParamBlockByID(GetShownHalf() == Lnt4Lib::Half::Hidden
                                                               ? lineset_dampHidden_block
                                                               : lineset_dampVisible_block)
                              : nullptr;
    if (!block) {
        DestroyChild();
        return;
    }
    if (childMap) {
        if (childMap->GetParamBlock() != block) childMap->SetParamBlock(block);
        return;
    }
    auto* switches = new Lnt4LinesetDampDlgProc();
    childMap = CreateChildRParamMap2(
        0, block, ip, ModuleInstanceHandle, dialog,
        MAKEINTRESOURCEW(LocalizedDialogID(Lnt4LinesetDampDlgProc::DialogId)), L"", switches);
    if (!childMap) {
        switches->DeleteThis();  // not taken by a map
        return;
    }
    FitToChild();
}

Lnt4LinesetDampDlgProc* Lnt4LinesetDamprollDlgProc::GetDampDlgProc() const {
    return childMap ? dynamic_cast<Lnt4LinesetDampDlgProc*>(childMap->GetUserDlgProc()) : nullptr;
}

void Lnt4LinesetDamprollDlgProc::DestroyChild() {
    if (childMap) DestroyChildRParamMap2(std::exchange(childMap, nullptr));
}

void Lnt4LinesetDamprollDlgProc::FitToChild() {
    HWND child = childMap ? childMap->GetHWnd() : nullptr;
    if (!child || !dialog) return;
    RECT childRect{};
    RECT panelRect{};
    GetWindowRect(child, &childRect);
    GetWindowRect(dialog, &panelRect);
    const int height = childRect.bottom - childRect.top;
    SetWindowPos(dialog, nullptr, 0, 0, panelRect.right - panelRect.left, height,
                 SWP_NOMOVE | SWP_NOZORDER);
    // Made while the page is appended, the page takes the panel's height itself; later the
    // rollup is told.
    IRollupWindow* rollup = GetIRollup(GetParent(dialog));
    const int page = rollup ? rollup->GetPanelIndex(dialog) : -1;
    if (page >= 0) rollup->SetPageDlgHeight(page, height);
}

Lnt4LinesetDamprollDlgProc* FindLinesetDamprollDlgProc(Lnt4Lineset* lineset) {
    for (Lnt4LinesetDamprollDlgProc* proc : OpenDamprollProcs())
        if (lineset && proc->GetLineset() == lineset && proc->Window()) return proc;
    return nullptr;
}
