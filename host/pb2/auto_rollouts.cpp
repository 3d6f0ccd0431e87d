#include "host/pb2/auto_rollouts.h"

#include <map>
#include <string>

#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/pb2/param_map2.h"
#include "host/plugin/class_desc.h"
#include "host/ref/reference_maker.h"
#include "host/res/resource_loader.h"

namespace {

struct RolloutState {
    std::map<ParamBlockDesc2*, IParamMap2*> open;               // by descriptor
    std::map<ParamBlockDesc2*, ParamMap2UserDlgProc*> pending;  // procedures for the next map
};

RolloutState& State() {
    static RolloutState s;
    return s;
}

bool Live(IParamMap2* map) {
    for (IParamMap2* m : host::LiveParamMaps())
        if (m == map) return true;
    return false;
}

IParamBlock2* BlockOf(ReferenceMaker* obj, ParamBlockDesc2* desc) {
    if (IParamBlock2* pb = obj->GetParamBlockByID(desc->ID()); pb && pb->GetDesc() == desc)
        return pb;
    for (int i = 0; i < obj->NumParamBlocks(); ++i)
        if (IParamBlock2* pb = obj->GetParamBlock(i); pb && pb->GetDesc() == desc) return pb;
    return nullptr;
}

}  // namespace

namespace host {

void BeginAutoRollouts(ClassDesc2* cd, Interface* ip, ReferenceMaker* obj, ULONG /*flags*/,
                       Animatable* /*prev*/) {
    if (!cd || !obj) return;
    RolloutState& s = State();
    for (int i = 0; i < cd->NumParamBlockDescs(); ++i) {
        ParamBlockDesc2* desc = cd->GetParamBlockDesc(i);
        if (!desc || !desc->HasFlag(P_AUTO_UI) || desc->HasFlag(P_NO_AUTO_ROLLOUT)) continue;
        IParamBlock2* pb = BlockOf(obj, desc);
        if (!pb) continue;
        auto open = s.open.find(desc);
        if (open != s.open.end() && Live(open->second)) {
            open->second->SetParamBlock(pb);
            continue;
        }
        wchar_t title[256] = {};
        LoadStringW(cd->HInstance(), static_cast<UINT>(desc->TitleId()), title, 256);
        ParamMap2UserDlgProc* proc = nullptr;
        if (auto p = s.pending.find(desc); p != s.pending.end()) {
            proc = p->second;
            s.pending.erase(p);
        }
        IParamMap2* map = CreateCPParamMap2(0, pb, ip, cd->HInstance(),
                                            MAKEINTRESOURCEW(static_cast<WORD>(desc->DialogId())),
                                            title, 0, proc);
        if (map)
            s.open[desc] = map;
        else if (proc)
            s.pending[desc] = proc;  // not taken: kept for the next try
    }
}

void EndAutoRollouts(ClassDesc2* cd, Interface* /*ip*/, ReferenceMaker* /*obj*/, ULONG /*flags*/,
                     Animatable* /*next*/) {
    if (!cd) return;
    RolloutState& s = State();
    for (int i = 0; i < cd->NumParamBlockDescs(); ++i) {
        auto open = s.open.find(cd->GetParamBlockDesc(i));
        if (open == s.open.end()) continue;
        if (Live(open->second)) DestroyCPParamMap2(open->second);
        s.open.erase(open);
    }
}

void SetAutoRolloutDlgProc(ParamBlockDesc2* desc, ParamMap2UserDlgProc* proc) {
    RolloutState& s = State();
    if (IParamMap2* map = AutoRolloutMap(desc)) {
        map->SetUserDlgProc(proc);
        return;
    }
    auto& slot = s.pending[desc];
    if (slot && slot != proc) slot->DeleteThis();
    slot = proc;
}

IParamMap2* AutoRolloutMap(ParamBlockDesc2* desc) {
    auto open = State().open.find(desc);
    return open != State().open.end() && Live(open->second) ? open->second : nullptr;
}

}  // namespace host
