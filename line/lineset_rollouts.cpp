#include "line/lineset_rollouts.h"

#include <string>

#include <iparamb2.h>
#include <iparamm2.h>
#include <maxapi.h>

#include "frame/brush_button_user.h"
#include "frame/language.h"
#include "frame/module_entry.h"
#include "line/lnt4_lineset.h"
#include "line/lnt4_lineset_basic_dlg_proc.h"
#include "line/lnt4_lineset_blocks.h"
#include "line/lnt4_lineset_damproll_dlg_proc.h"
#include "line/lnt4_lineset_slot_dlg_procs.h"

namespace {

// One rollout of the render dialog on a block of the line set; the map owns the procedure.
IParamMap2* CreateRollout(IRendParams* ip, IParamBlock2* block, int dialogId, int titleId,
                          ParamMap2UserDlgProc* proc) {
    const wchar_t* title = GetString(titleId);
    const std::wstring titleCopy = title ? title : L"";
    IParamMap2* map = block ? CreateRParamMap2(0, block, ip, ModuleInstanceHandle,
                                               MAKEINTRESOURCEW(LocalizedDialogID(dialogId)),
                                               titleCopy.c_str(), 0, proc)
                            : nullptr;
    if (!map) proc->DeleteThis();  // not taken by a map
    return map;
}

template <typename Proc>
Proc* ProcOf(IParamMap2* map) {
    return map ? dynamic_cast<Proc*>(map->GetUserDlgProc()) : nullptr;
}

void RefreshSlotsShowing(Lnt4LinesetSlotDlgProc* proc, ReferenceTarget* target) {
    if (!proc) return;
    for (int i = 0; i < proc->GetSlotCount(); ++i)
        if (proc->GetSlotObject(i) == target) UpdateSlotButtonCaption(proc, i);
}

}  // namespace

LinesetRolloutMaps CreateLinesetRollouts(IRendParams* ip, Lnt4Lineset* lineset,
                                         LinesetRolloutOwner* owner) {
    if (!lineset) return {};
    LinesetRolloutMaps maps;
    maps.basic = CreateRollout(
        ip, lineset->GetParamBlockByID(lineset_main_block), Lnt4LinesetBasicDlgProc::DialogId,
        Lnt4LinesetBasicDlgProc::TitleStringId, new Lnt4LinesetBasicDlgProc(lineset, owner, ip));
    maps.dampRoll = CreateRollout(ip, lineset->GetParamBlockByID(lineset_dampRoll_block),
                                  Lnt4LinesetDamprollDlgProc::DialogId,
                                  Lnt4LinesetDamprollDlgProc::TitleStringId,
                                  new Lnt4LinesetDamprollDlgProc(lineset, owner, ip));
    return maps;
}

void DestroyLinesetRollouts(LinesetRolloutMaps& maps) {
    if (maps.basic) DestroyRParamMap2(maps.basic);
    if (maps.dampRoll) DestroyRParamMap2(maps.dampRoll);
    maps = {};
}

void UpdateLinesetRolloutHalf(const LinesetRolloutMaps& maps) {
    if (auto* basic = ProcOf<Lnt4LinesetBasicDlgProc>(maps.basic)) basic->UpdateChildren();
    if (auto* dampRoll = ProcOf<Lnt4LinesetDamprollDlgProc>(maps.dampRoll)) dampRoll->UpdateChild();
}

void RefreshLinesetRolloutsOfReference(Lnt4Lineset* lineset, int refIndex) {
    using Refs = Lnt4LinesetRefsDef;
    if (!lineset || refIndex < Refs::BlockRefCount || refIndex >= Refs::RefCount) return;
    const Lnt4Lib::Half half =
        refIndex >= Refs::HiddenBase ? Lnt4Lib::Half::Hidden : Lnt4Lib::Half::Visible;
    const int slot = refIndex - Refs::HalfBase(half);
    if (slot >= Refs::SizeReductionSlot) {
        Lnt4LinesetDamprollDlgProc* dampRoll = FindLinesetDamprollDlgProc(lineset);
        Lnt4LinesetDampDlgProc* switches = dampRoll ? dampRoll->GetDampDlgProc() : nullptr;
        if (switches && dampRoll->GetShownHalf() == half)
            UpdateSlotButtonCaption(switches, slot - Refs::SizeReductionSlot);
        return;
    }
    Lnt4LinesetBasicDlgProc* basic = FindLinesetBasicDlgProc(lineset);
    if (!basic || basic->GetShownHalf() != half) return;
    if (slot == Refs::MainBrushSlot)
        basic->UpdateBrushChild();
    else if (Lnt4LinesetEdgeDlgProc* edges = basic->GetEdgeDlgProc())
        UpdateSlotButtonCaption(edges, slot - Refs::SpecificBrushSlot);
}

void RefreshLinesetEdgeRollout(Lnt4Lineset* lineset, IParamBlock2* edgeBlock, ParamID changed) {
    Lnt4LinesetBasicDlgProc* basic = FindLinesetBasicDlgProc(lineset);
    IParamMap2* edgeMap = basic ? basic->GetEdgeChildMap() : nullptr;
    if (!edgeMap || !edgeBlock || edgeMap->GetParamBlock() != edgeBlock) return;
    // -1: every entry, as the change may be any entry of a table.
    edgeMap->Invalidate(changed, -1);
    if (Lnt4LinesetEdgeDlgProc* edges = basic->GetEdgeDlgProc()) {
        Interval valid = FOREVER;
        edges->Update(GetCOREInterface()->GetTime(), valid, edgeMap);
    }
}

void RefreshLinesetSlotsShowing(Lnt4Lineset* lineset, ReferenceTarget* target) {
    if (!target) return;
    if (Lnt4LinesetBasicDlgProc* basic = FindLinesetBasicDlgProc(lineset))
        RefreshSlotsShowing(basic->GetEdgeDlgProc(), target);
    if (Lnt4LinesetDamprollDlgProc* dampRoll = FindLinesetDamprollDlgProc(lineset))
        RefreshSlotsShowing(dampRoll->GetDampDlgProc(), target);
}

void ForgetLinesetInRollouts(Lnt4Lineset* lineset) {
    while (Lnt4LinesetBasicDlgProc* basic = FindLinesetBasicDlgProc(lineset))
        basic->SetThing(nullptr);
    while (Lnt4LinesetDamprollDlgProc* dampRoll = FindLinesetDamprollDlgProc(lineset))
        dampRoll->SetThing(nullptr);
}

IParamMap2* FindLinesetBrushRolloutMap(Lnt4Lineset* lineset) {
    Lnt4LinesetBasicDlgProc* basic = FindLinesetBasicDlgProc(lineset);
    return basic ? basic->GetBrushChildMap() : nullptr;
}
