#pragma once
// The procedure of a block's open rollout: installing it, and finding it again as the
// rollout class the owner made for it.

#include <iparamb2.h>
#include <iparamm2.h>

#include "frame/current_time.h"

// Null when the block has no open rollout or its procedure is of another class.
template <typename Proc>
Proc* OpenRolloutOf(IParamBlock2* block) {
    IParamMap2* map = block ? block->GetMap(0) : nullptr;
    return map ? dynamic_cast<Proc*>(map->GetUserDlgProc()) : nullptr;
}

// Makes `proc` the procedure of an open rollout's map (the map deletes it through
// DeleteThis). The dialog exists before its procedure is installed, so its opening runs here.
inline void InstallRolloutProc(IParamMap2* map, ParamMap2UserDlgProc* proc) {
    map->SetUserDlgProc(proc);
    if (map->GetHWnd()) proc->DlgProc(CurrentTime(), map, map->GetHWnd(), WM_INITDIALOG, 0, 0);
}
