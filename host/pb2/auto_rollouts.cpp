#include "host/pb2/auto_rollouts.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/pb2/param_map2.h"
#include "host/plugin/class_desc.h"
#include "host/ref/reference_maker.h"
#include "host/ref/reference_target.h"
#include "host/res/resource_loader.h"
#include "host/shade/mtl_base.h"

namespace {

struct RolloutState {
    std::map<ParamBlockDesc2*, IParamMap2*> open;               // by descriptor
    std::map<ParamBlockDesc2*, ParamMap2UserDlgProc*> pending;  // procedures for the next map
};

RolloutState& TheRolloutState() {
    static RolloutState s;
    return s;
}

bool IsLiveMap(IParamMap2* map) {
    for (IParamMap2* m : host::LiveParamMaps())
        if (m == map) return true;
    return false;
}

IParamBlock2* BlockOf(ReferenceMaker* obj, ParamBlockDesc2* desc) {
    if (IParamBlock2* pb = obj->GetParamBlockByID(desc->ID); pb && pb->GetDesc() == desc) return pb;
    for (int i = 0; i < obj->NumParamBlocks(); ++i)
        if (IParamBlock2* pb = obj->GetParamBlock(i); pb && pb->GetDesc() == desc) return pb;
    return nullptr;
}

std::wstring TitleOf(ClassDesc2* cd, ParamBlockDesc2* desc) {
    wchar_t title[256] = {};
    LoadStringW(cd->HInstance(), static_cast<UINT>(desc->title), title, 256);
    return title;
}

bool HasAutoRollout(ParamBlockDesc2* desc) {
    return desc && (desc->flags & P_AUTO_UI) != 0 && (desc->flags & P_NO_AUTO_ROLLOUT) == 0;
}

// The maps of one object's automatic rollouts, shared by the render-dialog and material-editor
// kinds; `make` creates one map for a block.
class AutoMaps {
public:
    template <class Make>
    AutoMaps(ClassDesc2* cd, ReferenceTarget* obj, Make make, void (*destroy)(IParamMap2*))
        : cd(cd), thing(obj), destroy(destroy) {
        for (int i = 0; i < cd->NumParamBlockDescs(); ++i) {
            ParamBlockDesc2* desc = cd->GetParamBlockDesc(i);
            if (!HasAutoRollout(desc)) continue;
            if (IParamBlock2* pb = BlockOf(obj, desc))
                if (IParamMap2* map = make(pb, desc, TitleOf(cd, desc))) maps.push_back(map);
        }
    }
    ~AutoMaps() {
        for (IParamMap2* map : maps)
            if (IsLiveMap(map)) destroy(map);
    }
    AutoMaps(const AutoMaps&) = delete;
    AutoMaps& operator=(const AutoMaps&) = delete;

    void SetThing(ReferenceTarget* m) {
        if (!m) return;
        thing = m;
        for (IParamMap2* map : maps) {
            if (!IsLiveMap(map)) continue;
            if (IParamBlock2* pb = BlockOf(m, map->GetDesc())) map->SetParamBlock(pb);
            if (ParamMap2UserDlgProc* proc = map->GetUserDlgProc()) proc->SetThing(m);
        }
    }
    void SetTime(TimeValue t) {
        for (IParamMap2* map : maps)
            if (IsLiveMap(map)) map->SetTime(t);
    }
    void Reload() {
        for (IParamMap2* map : maps)
            if (IsLiveMap(map)) map->Invalidate();
    }
    int Count() const { return static_cast<int>(maps.size()); }
    IParamMap2* At(int i) const {
        return i >= 0 && i < Count() && IsLiveMap(maps[i]) ? maps[i] : nullptr;
    }

    ClassDesc2* cd;
    ReferenceTarget* thing;

private:
    void (*destroy)(IParamMap2*);
    std::vector<IParamMap2*> maps;
};

class AutoEffectParamDlg final : public IAutoEParamDlg {
public:
    AutoEffectParamDlg(ClassDesc2* cd, IRendParams* ip, ReferenceTarget* obj)
        : maps(
              cd, obj,
              [&](IParamBlock2* pb, ParamBlockDesc2* desc, const std::wstring& title) {
                  return CreateRParamMap2(0, pb, ip, cd->HInstance(),
                                          MAKEINTRESOURCEW(static_cast<WORD>(desc->dlg_template)),
                                          title.c_str(), 0);
              },
              DestroyRParamMap2) {}
    Class_ID ClassID() override { return maps.cd->ClassID(); }
    void SetThing(ReferenceTarget* m) override { maps.SetThing(m); }
    ReferenceTarget* GetThing() override { return maps.thing; }
    void SetTime(TimeValue t) override { maps.SetTime(t); }
    void DeleteThis() override { delete this; }
    IParamMap2* GetMap() override { return maps.At(0); }

private:
    AutoMaps maps;
};

class AutoMtlParamDlg final : public IAutoMParamDlg {
public:
    AutoMtlParamDlg(ClassDesc2* cd, IMtlParams* ip, ReferenceTarget* obj)
        : maps(
              cd, obj,
              [&](IParamBlock2* pb, ParamBlockDesc2* desc, const std::wstring& title) {
                  return CreateMParamMap2(0, pb, ip, cd->HInstance(),
                                          MAKEINTRESOURCEW(static_cast<WORD>(desc->dlg_template)),
                                          title.c_str(), 0);
              },
              DestroyMParamMap2) {}
    Class_ID ClassID() override { return maps.cd->ClassID(); }
    void SetThing(ReferenceTarget* m) override {
        maps.SetThing(m);
        if (auto* mtlBase = dynamic_cast<MtlBase*>(m))
            for (ParamDlg* dlg : secondaries)
                mtlBase->SetDlgThing(dlg);
    }
    ReferenceTarget* GetThing() override { return maps.thing; }
    void SetTime(TimeValue t) override {
        maps.SetTime(t);
        for (ParamDlg* dlg : secondaries)
            dlg->SetTime(t);
    }
    void ReloadDialog() override {
        maps.Reload();
        for (ParamDlg* dlg : secondaries)
            dlg->ReloadDialog();
    }
    void DeleteThis() override {
        for (ParamDlg* dlg : secondaries)
            dlg->DeleteThis();
        delete this;
    }
    void ActivateDlg(BOOL onOff) override {
        for (ParamDlg* dlg : secondaries)
            dlg->ActivateDlg(onOff);
    }
    IParamMap2* GetMap() override { return maps.At(0); }
    void AddDlg(ParamDlg* dlg) override {
        if (dlg && std::find(secondaries.begin(), secondaries.end(), dlg) == secondaries.end())
            secondaries.push_back(dlg);
    }

private:
    AutoMaps maps;
    std::vector<ParamDlg*> secondaries;  // owned: deleted with this dialog
};

}  // namespace

namespace host {

IAutoEParamDlg* CreateAutoEffectParamDlg(ClassDesc2* cd, IRendParams* ip, ReferenceTarget* obj) {
    if (!cd || !obj) return nullptr;
    return new AutoEffectParamDlg(cd, ip, obj);  // deleted through DeleteThis
}

IAutoMParamDlg* CreateAutoMtlParamDlg(ClassDesc2* cd, HWND /*hwMtlEdit*/, IMtlParams* ip,
                                      ReferenceTarget* obj) {
    if (!cd || !obj) return nullptr;
    return new AutoMtlParamDlg(cd, ip, obj);  // deleted through DeleteThis
}

void BeginAutoRollouts(ClassDesc2* cd, Interface* ip, ReferenceMaker* obj, ULONG /*flags*/,
                       Animatable* /*prev*/) {
    if (!cd || !obj) return;
    RolloutState& s = TheRolloutState();
    for (int i = 0; i < cd->NumParamBlockDescs(); ++i) {
        ParamBlockDesc2* desc = cd->GetParamBlockDesc(i);
        if (!HasAutoRollout(desc)) continue;
        IParamBlock2* pb = BlockOf(obj, desc);
        if (!pb) continue;
        auto open = s.open.find(desc);
        if (open != s.open.end() && IsLiveMap(open->second)) {
            open->second->SetParamBlock(pb);
            continue;
        }
        const std::wstring title = TitleOf(cd, desc);
        ParamMap2UserDlgProc* proc = nullptr;
        if (auto p = s.pending.find(desc); p != s.pending.end()) {
            proc = p->second;
            s.pending.erase(p);
        }
        IParamMap2* map = CreateCPParamMap2(0, pb, ip, cd->HInstance(),
                                            MAKEINTRESOURCEW(static_cast<WORD>(desc->dlg_template)),
                                            title.c_str(), 0, proc);
        if (map)
            s.open[desc] = map;
        else if (proc)
            s.pending[desc] = proc;  // not taken: kept for the next try
    }
}

void EndAutoRollouts(ClassDesc2* cd, Interface* /*ip*/, ReferenceMaker* /*obj*/, ULONG /*flags*/,
                     Animatable* /*next*/) {
    if (!cd) return;
    RolloutState& s = TheRolloutState();
    for (int i = 0; i < cd->NumParamBlockDescs(); ++i) {
        auto open = s.open.find(cd->GetParamBlockDesc(i));
        if (open == s.open.end()) continue;
        if (IsLiveMap(open->second)) DestroyCPParamMap2(open->second);
        s.open.erase(open);
    }
}

void SetAutoRolloutDlgProc(ParamBlockDesc2* desc, ParamMap2UserDlgProc* proc) {
    RolloutState& s = TheRolloutState();
    if (IParamMap2* map = AutoRolloutMap(desc)) {
        map->SetUserDlgProc(proc);
        return;
    }
    auto& slot = s.pending[desc];
    if (slot && slot != proc) slot->DeleteThis();
    slot = proc;
}

IParamMap2* AutoRolloutMap(ParamBlockDesc2* desc) {
    auto open = TheRolloutState().open.find(desc);
    return open != TheRolloutState().open.end() && IsLiveMap(open->second) ? open->second : nullptr;
}

}  // namespace host
