#include "line/lnt4_line_xref.h"

#include <memory>
#include <string>
#include <vector>

#include <XRef/iXrefObj.h>
#include <hold.h>
#include <inode.h>
#include <iparamb2.h>
#include <iparamm2.h>
#include <maxapi.h>
#include <notify.h>
#include <plugapi.h>

#include "frame/current_time.h"
#include "frame/delay_callback.h"
#include "frame/language.h"
#include "frame/module_seams.h"
#include "frame/notification_registration.h"
#include "line/lnt4_helper_line_merge.h"
#include "line/lnt4_line.h"
#include "line/lnt4_line_xref_dlg_proc.h"

namespace {

// The host's parameter flag 0x8000 on both parameters, kept as the host defines it.
constexpr int XrefParamFlags = 0x8000;

// clang-format off
ParamBlockDesc2 lineXrefBlockDesc0(
    0, L"main", 0, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI, 0,
    9152, 11901, 0, 0, nullptr,
    linexref_assetIdString, L"assetIdString", TYPE_STRING, XrefParamFlags, 1910, p_default, L"",
        p_end,
    linexref_helper, L"helper", TYPE_INODE, XrefParamFlags, 1911, p_end,
    p_end);
// clang-format on
ParamBlockDesc2* const lineXrefBlockDescs[] = {&lineXrefBlockDesc0};

bool IsLineXrefEffect(ReferenceTarget* t) {
    return t && IsOfClass(t, GetLnt4LineXrefDesc());
}

// An externally referenced scene: its file and the node its nodes hang under.
struct XrefSceneTree {
    INode* tree = nullptr;
    std::wstring assetId;
};

// The root's external scenes and, depth first, the scenes each references in turn (listed
// by its tree), in the host's order.
std::vector<XrefSceneTree> XrefSceneTrees() {
    std::vector<XrefSceneTree> found;
    struct Pending {
        INode* owner;
        int next;
    };
    std::vector<Pending> stack{{GetCOREInterface()->GetRootNode(), 0}};
    while (!stack.empty()) {
        Pending& top = stack.back();
        if (!top.owner || top.next >= top.owner->GetXRefFileCount()) {
            stack.pop_back();
            continue;
        }
        const int i = top.next++;
        INode* tree = top.owner->GetXRefTree(i);
        if (!tree) continue;
        found.push_back({tree, top.owner->GetXRefFile(i).GetIdAsString().data()});
        // A tree met again on the way down would list itself without end.
        bool onPath = false;
        for (const Pending& p : stack)
            onPath = onPath || p.owner == tree;
        if (!onPath) stack.push_back({tree, 0});
    }
    return found;
}

const XrefSceneTree* FindSceneOfTree(const std::vector<XrefSceneTree>& scenes, INode* node) {
    for (const XrefSceneTree& s : scenes)
        if (s.tree == node) return &s;
    return nullptr;
}

int HelperPriority(Lnt4HelperLineMerge* helper) {
    IParamBlock2* block = helper ? helper->GetParamBlock(0) : nullptr;
    return block ? block->GetInt(linemerge_xrefPriority) : 0;
}

int PriorityOf(Effect* e) {
    return IsLineXrefEffect(e) ? HelperPriority(GetXrefHelper(static_cast<Lnt4LineXref*>(e))) : 0;
}

// Where a new reference effect of priority p goes in the effect list.
int InsertPosition(int p) {
    Interface* core = GetCOREInterface();
    const int n = core->NumEffects();
    if (p < 0) {
        for (int i = 0; i < n; ++i)
            if (PriorityOf(core->GetEffect(i)) > p) return i;
        return 0;
    }
    for (int i = n - 1; i >= 0; --i)
        if (PriorityOf(core->GetEffect(i)) <= p) return i + 1;
    return 0;
}

void InsertEffect(Effect* effect, int pos) {
    Interface* core = GetCOREInterface();
    ReferenceHolder<Effect> held;
    std::vector<Effect*> tail;
    for (int i = pos; i < core->NumEffects(); ++i)
        tail.push_back(core->GetEffect(i));
    held.SetReferenceList(tail);
    for (int i = core->NumEffects() - 1; i >= pos; --i)
        core->DeleteEffect(i);
    core->AddEffect(effect);
    for (Effect* e : tail)
        core->AddEffect(e);
    held.SetCount(0);
}

// Keeps a removed reference effect alive until the callbacks posted after it have run.
class LineXrefBackupDelayCallback : public DelayCallback {
public:
    explicit LineXrefBackupDelayCallback(Lnt4LineXref* effect) {
        holder.SetSingleReference(effect);
    }
    void Run() override {}

private:
    ReferenceHolder<Lnt4LineXref> holder;
};

// Hands the line effects to the now local helper's ordinary merge.
class LineXrefMergeDelayCallback : public DelayCallback {
public:
    LineXrefMergeDelayCallback(Lnt4HelperLineMerge* helper, const std::vector<Lnt4Line*>& lines) {
        helperHolder.SetSingleReference(helper);
        linesHolder.SetReferenceList(lines);
    }
    void Run() override {
        auto* helper = static_cast<Lnt4HelperLineMerge*>(helperHolder.Get(0));
        if (!helper) return;
        Tab<ReferenceTarget*> table;
        for (int i = 0; i < linesHolder.Count(); ++i) {
            ReferenceTarget* t = linesHolder.Get(i);
            table.Append(1, &t);
        }
        StoreLineEffects(helper, table);
        MergeLineEffects(helper);
        ClearStoredLineEffects(helper);
    }

private:
    ReferenceHolder<ReferenceTarget> helperHolder;
    ReferenceHolder<Lnt4Line> linesHolder;
};

// The open rollout refills its list once the current message is done.
void RefillRollout(Lnt4LineXref* effect) {
    IParamBlock2* block = effect->GetParamBlock(0);
    IParamMap2* map = block ? block->GetMap() : nullptr;
    if (auto* proc = map ? dynamic_cast<Lnt4LineXrefDlgProc*>(map->GetUserDlgProc()) : nullptr)
        proc->StartRefill();
}

// Once posted, the hidden window owns the callback. Without the window the callback never
// runs, so it is dropped here, with what it holds.
bool Post(std::unique_ptr<DelayCallback> callback) {
    if (!PostDelayCallback(callback.get())) return false;
    callback.release();
    return true;
}

// Effects taken out of the list while no callback could be posted to keep them. Each may be
// inside its own notification, where the host must not delete it, so it is held until the
// host's next scene, file or render notification, which no reference message encloses.
// Emptied at shutdown at the latest, so that the module's teardown releases nothing.
ReferenceHolder<Lnt4LineXref>& RemovedEffects() {
    static ReferenceHolder<Lnt4LineXref> holder;
    return holder;
}

void ReleaseRemovedEffects(void* /*param*/, NotifyInfo* /*info*/) {
    RemovedEffects().SetCount(0);
}

void KeepUntilOutsideNotifications(Lnt4LineXref* effect) {
    ReferenceHolder<Lnt4LineXref>& removed = RemovedEffects();
    for (int i = 0; i < removed.Count(); ++i)
        if (removed.Get(i) == effect) return;
    std::vector<Lnt4LineXref*> list;
    for (int i = 0; i < removed.Count(); ++i)
        list.push_back(removed.Get(i));
    list.push_back(effect);
    removed.SetReferenceList(list);
}

const NotificationRegistration releaseRemovedRegistrations[] = {
    {ReleaseRemovedEffects, NOTIFY_SYSTEM_PRE_RESET},
    {ReleaseRemovedEffects, NOTIFY_SYSTEM_PRE_NEW},
    {ReleaseRemovedEffects, NOTIFY_FILE_PRE_OPEN},
    {ReleaseRemovedEffects, NOTIFY_FILE_PRE_SAVE},
    {ReleaseRemovedEffects, NOTIFY_PRE_RENDER},
    {ReleaseRemovedEffects, NOTIFY_SYSTEM_SHUTDOWN},
};

}  // namespace

CDescLnt4LineXref::CDescLnt4LineXref()
    : Lnt4ClassDesc({.internalName = L"Lintra4_LineXref",
                     .classId = Class_ID(0x49cb07e4, 0x0e6e4702),
                     .superClassId = RENDER_EFFECT_CLASS_ID,
                     .isPublic = false,
                     .displayNameId = 11900}) {}

void* CDescLnt4LineXref::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4LineXref>();
}

Lnt4LineXref::Lnt4LineXref() : Lnt4BlockObjectOf<Effect>(*GetLnt4LineXrefDesc()) {}

Lnt4LineXref::~Lnt4LineXref() {
    xrefLines.SetCount(0);
}

const MCHAR* Lnt4LineXref::GetName() {
    return GetString(LineXrefNameStringId);
}

RefResult Lnt4LineXref::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle hTarget,
                                         PartID& /*partID*/, RefMessage message,
                                         BOOL /*propagate*/) {
    IParamBlock2* block = GetParamBlock(0);
    if (message == REFMSG_CHANGE && block && hTarget == block) {
        const ParamID changed = block->LastNotifyParamID();
        // -1: every entry, as the change may be any entry of a table.
        if (IParamMap2* map = block->GetMap()) map->Invalidate(changed, -1);
        if (changed == linexref_helper) CorrectSystemEffect(this);
    } else if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
        CorrectSystemEffect(this);
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }
    return REF_SUCCEED;
}

void Lnt4LineXref::Apply(TimeValue t, Bitmap* bm, RenderGlobalContext* gc, CheckAbortCallback* cb) {
    const Tab<Lnt4Line*> lines = GetLineEffects();
    for (int i = 0; i < lines.Count(); ++i)
        lines[i]->Apply(t, bm, gc, cb);
}

EffectParamDlg* Lnt4LineXref::CreateParamDialog(IRendParams* ip) {
    IAutoEParamDlg* dlg = GetLnt4LineXrefDesc()->CreateParamDialogs(ip, this);
    IParamBlock2* block = GetParamBlock(0);
    IParamMap2* map = block ? block->GetMap() : nullptr;
    if (map && map->GetHWnd()) {
        auto* proc = new Lnt4LineXrefDlgProc(this);  // the map owns it
        map->SetUserDlgProc(proc);
        // The dialog exists before its procedure is installed, so its opening runs here.
        proc->DlgProc(CurrentTime(), map, map->GetHWnd(), WM_INITDIALOG, 0, 0);
    }
    return dlg;
}

Tab<Lnt4Line*> Lnt4LineXref::GetLineEffects() {
    Tab<Lnt4Line*> out;
    for (int i = 0; i < xrefLines.Count(); ++i) {
        Lnt4Line* line = xrefLines.Get(i);
        if (line && IsOfClass(line, GetLnt4LineDesc())) out.Append(1, &line);
    }
    return out;
}

Lnt4HelperLineMerge* GetLineMergeHelper(INode* node, std::wstring* assetId, HelperState wanted) {
    if (!node) return nullptr;
    // The node is external when it or a node above it is the tree of an external scene.
    // A tree may hang under the scene root or stand apart from it, so the top of the
    // node's tree is the last node before the root, or the one without a parent.
    const std::vector<XrefSceneTree> scenes = XrefSceneTrees();
    bool external = false;
    INode* top = node;
    for (INode* n = node; n && !n->IsRootNode(); n = n->GetParentNode()) {
        external = external || FindSceneOfTree(scenes, n);
        top = n;
    }
    if (external && assetId)
        if (const XrefSceneTree* s = FindSceneOfTree(scenes, top)) *assetId = s->assetId;
    Object* obj = node->GetObjectRef();
    for (int depth = 0; obj && depth < 64; ++depth) {
        auto* wrapper = static_cast<IXRefObject8*>(obj->GetInterface(IID_XREF_OBJECT8));
        if (!wrapper) break;
        if (assetId) *assetId = wrapper->GetActiveFile().GetIdAsString().data();
        obj = wrapper->GetSourceObject();
        external = true;
    }
    std::vector<IContainerObject*> containers;
    CollectContainers(GetCOREInterface()->GetRootNode(), containers);
    for (IContainerObject* c : containers) {
        if (!c->IsNodeInContent(node, true)) continue;
        external = true;
        if (assetId) {
            if (auto local = c->GetLocalDefinitionFileName(); !local.GetFileName().isNull())
                *assetId = local.GetIdAsString().data();
            if (auto source = c->GetSourceDefinitionFileName(); !source.GetFileName().isNull())
                *assetId = source.GetIdAsString().data();
        }
    }
    if (external != (wanted == HelperState::External)) return nullptr;
    return AsLineMergeHelper(obj);
}

Lnt4HelperLineMerge* GetXrefHelper(Lnt4LineXref* effect) {
    IParamBlock2* block = effect ? effect->GetParamBlock(0) : nullptr;
    return block ? GetLineMergeHelper(block->GetINode(linexref_helper), nullptr,
                                      HelperState::External)
                 : nullptr;
}

Tab<Lnt4Line*> GetXrefLines(Lnt4LineXref* effect) {
    Tab<Lnt4Line*> out;
    if (!effect) return out;
    for (int i = 0; i < effect->XrefLines().Count(); ++i) {
        Lnt4Line* line = effect->XrefLines().Get(i);
        out.Append(1, &line);
    }
    return out;
}

void AddXrefEffectForHelper(INode* node) {
    std::wstring assetId;
    Lnt4HelperLineMerge* helper = GetLineMergeHelper(node, &assetId, HelperState::External);
    if (!helper) return;
    helper->isNewHelper = 0;
    std::vector<Lnt4Line*> lines;
    for (int i = 0; i < helper->StoredCount(); ++i) {
        ReferenceTarget* t = helper->GetStored(i);
        if (t && IsOfClass(t, GetLnt4LineDesc())) lines.push_back(static_cast<Lnt4Line*>(t));
    }
    Interface* core = GetCOREInterface();
    Lnt4LineXref* effect = nullptr;
    for (int i = 0; i < core->NumEffects() && !effect; ++i) {
        Effect* e = core->GetEffect(i);
        if (!IsLineXrefEffect(e)) continue;
        IParamBlock2* block = e->GetParamBlock(0);
        const wchar_t* id = block ? block->GetStr(linexref_assetIdString) : nullptr;
        if (id && assetId == id) effect = static_cast<Lnt4LineXref*>(e);
    }
    if (!effect) {
        if (lines.empty()) return;
        effect = new Lnt4LineXref();  // the effect list's reference owns it
        effect->name = GetString(LineXrefNameStringId);
        effect->GetParamBlock(0)->SetValue(linexref_assetIdString, 0, assetId.c_str());
        InsertEffect(effect, InsertPosition(HelperPriority(helper)));
    }
    effect->XrefLines().SetCount(0);
    RefillRollout(effect);
    effect->GetParamBlock(0)->SetValue(linexref_helper, 0, static_cast<ReferenceTarget*>(node));
    effect->XrefLines().SetReferenceList(lines);
    RefillRollout(effect);
}

void CorrectSystemEffect(Lnt4LineXref* effect) {
    if (!effect) return;
    const Tab<Lnt4Line*> table = GetXrefLines(effect);
    std::vector<Lnt4Line*> lines;
    for (int i = 0; i < table.Count(); ++i)
        if (table[i]) lines.push_back(table[i]);
    ReferenceHolder<Lnt4Line> holding;
    holding.SetReferenceList(lines);
    if (lines.empty()) return;
    INode* helperNode = effect->GetParamBlock(0)->GetINode(linexref_helper);
    if (GetLineMergeHelper(helperNode, nullptr, HelperState::External)) return;
    if (!Post(std::make_unique<LineXrefBackupDelayCallback>(effect)))
        KeepUntilOutsideNotifications(effect);
    Interface* core = GetCOREInterface();
    bool removed = false;
    for (int i = core->NumEffects() - 1; i >= 0; --i)
        if (core->GetEffect(i) == effect) {
            core->DeleteEffect(i);
            removed = true;
        }
    Lnt4HelperLineMerge* local = GetLineMergeHelper(helperNode, nullptr, HelperState::Local);
    if (removed && local) Post(std::make_unique<LineXrefMergeDelayCallback>(local, lines));
}

void ReleaseXrefLineEffects(Lnt4LineXref* xref) {
    if (!xref) return;
    const Tab<Lnt4Line*> lines = xref->GetLineEffects();
    for (int i = 0; i < lines.Count(); ++i)
        ReleaseLineEffect(lines[i]);
}

std::span<ParamBlockDesc2* const> GetLnt4LineXrefBlockDescs() {
    return lineXrefBlockDescs;
}
