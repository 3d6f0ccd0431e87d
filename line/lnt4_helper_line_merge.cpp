#include "line/lnt4_helper_line_merge.h"

#include <algorithm>
#include <cwchar>
#include <mutex>

#include <XRef/iXrefObj.h>
#include <gfx.h>
#include <hold.h>
#include <imtl.h>
#include <inode.h>
#include <ioapi.h>
#include <iparamb2.h>
#include <iparamm2.h>
#include <maxapi.h>
#include <object.h>
#include <plugapi.h>
#include <ref.h>
#include <windows.h>

#include "frame/current_time.h"
#include "frame/language.h"
#include "frame/load_chunks.h"
#include "frame/module_seams.h"
#include "frame/mtl_tree.h"
#include "frame/notification_registration.h"
#include "frame/reference_holder.h"
#include "frame/slot_kinds.h"
#include "line/line_merge_dialogs.h"
#include "line/lnt4_line.h"
#include "line/lnt4_line_xref.h"
#include "line/lnt4_lineset.h"

namespace {

// clang-format off
ParamBlockDesc2 lineMergeBlockDesc0(
    0, L"basic", 0, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI, 0,
    9149, 12010, 0, 0, nullptr,
    linemerge_auto, L"auto", TYPE_BOOL, 0, 2020, p_default, false, p_end,
    linemerge_addLineset, L"addLineset", TYPE_BOOL, 0, 2021, p_default, false, p_end,
    linemerge_effectName, L"effectName", TYPE_STRING, 0, 2022, p_default, L"", p_end,
    linemerge_addObject, L"addObject", TYPE_BOOL, 0, 2023, p_default, false, p_end,
    linemerge_refSceneMaterial, L"refSceneMaterial", TYPE_BOOL, 0, 2024, p_default, false, p_end,
    linemerge_refSceneObject, L"refSceneObject", TYPE_BOOL, 0, 2025, p_default, false, p_end,
    linemerge_xrefPriority, L"xrefPriority", TYPE_INT, 0, 2027, p_default, 0, p_range, -100, 100,
        p_ui, TYPE_SPINNER, EDITTYPE_INT, 1049, 1050, 1.0f, p_end,
    p_end);
// clang-format on
ParamBlockDesc2* const lineMergeBlockDescs[] = {&lineMergeBlockDesc0};

// Plain pointers to every live helper: a helper adds itself when made and removes itself
// when destroyed. Nothing done under the lock may make or destroy a helper.
std::mutex helperRegistryLock;
std::vector<Lnt4HelperLineMerge*> helperRegistry;

// The scene's nodes and materials from the start of a merge to its end, as plain pointers:
// taking a reference to each would cost every merge the whole scene again, and only a merge
// that brings a helper reads them. A node leaves the list when the host announces its
// deletion; a material is only compared with the scene's own until the merge checked that
// the scene still holds it (see MergeLineEffects). Both are emptied when every merge ends.
struct PreMergeScene {
    std::vector<INode*> nodes;
    std::vector<Mtl*> mtls;
};
PreMergeScene& PreMerge() {
    static PreMergeScene scene;
    return scene;
}

LineMergeDialogRunner dialogRunner = nullptr;

// Places the helper where the user clicks; the second click ends the creation.
class LineMergeHelperCreateCallBack : public CreateMouseCallBack {
public:
    int proc(ViewExp* vpt, int msg, int point, int /*flags*/, IPoint2 m, Matrix3& mat) override {
        if (msg != MOUSE_POINT && msg != MOUSE_MOVE) return CREATE_CONTINUE;
        IPoint2 snapped;
        if (vpt) mat.SetTrans(vpt->SnapPoint(m, snapped));
        return msg == MOUSE_POINT && point >= 1 ? CREATE_STOP : CREATE_CONTINUE;
    }
    Lnt4HelperLineMerge* object = nullptr;
};
LineMergeHelperCreateCallBack createCallBack;

Lnt4HelperLineMerge* editedHelper = nullptr;

bool IsMergeLineEffect(ReferenceTarget* t) {
    return t && IsOfClass(t, GetLnt4LineDesc());
}

std::vector<Lnt4Line*> SceneLineEffectList() {
    std::vector<Lnt4Line*> out;
    Interface* core = GetCOREInterface();
    for (int i = 0; i < core->NumEffects(); ++i)
        if (IsMergeLineEffect(core->GetEffect(i)))
            out.push_back(static_cast<Lnt4Line*>(core->GetEffect(i)));
    return out;
}

void CollectNodes(INode* node, std::vector<INode*>& out) {
    out.push_back(node);
    for (int i = 0; i < node->NumberOfChildren(); ++i)
        CollectNodes(node->GetChildNode(i), out);
}

bool Listed(const std::vector<ReferenceTarget*>& list, ReferenceTarget* t) {
    return std::find(list.begin(), list.end(), t) != list.end();
}

void AddOnce(std::vector<ReferenceTarget*>& list, ReferenceTarget* t) {
    if (!Listed(list, t)) list.push_back(t);
}

void AddGroupMembers(INode* head, std::vector<ReferenceTarget*>& out) {
    for (int i = 0; i < head->NumberOfChildren(); ++i) {
        INode* child = head->GetChildNode(i);
        AddOnce(out, child);
        AddGroupMembers(child, out);
    }
}

// Arriving objects and materials named like the scene's own: the scene's are added to the
// destination line set; the arriving objects (with their group members) are deleted after
// the merge, the arriving materials stay.
void ResolveDuplicateNames(Lnt4Lineset* source, Lnt4Lineset* dest, bool objects, bool materials,
                           std::vector<ReferenceTarget*>& toDelete) {
    if (!source || !dest) return;
    if (objects) {
        std::vector<ReferenceTarget*> dupIncoming;
        std::vector<ReferenceTarget*> dupScene;
        const Tab<INode*> incoming = source->GetObjects();
        for (INode* scene : PreMerge().nodes) {
            if (!scene) continue;
            for (int k = 0; k < incoming.Count(); ++k) {
                INode* n = incoming[k];
                if (!n || n == scene || std::wcscmp(n->GetName(), scene->GetName()) != 0) continue;
                AddOnce(dupIncoming, n);
                AddOnce(dupScene, scene);
            }
        }
        for (std::size_t k = 0; k < dupIncoming.size(); ++k) {
            auto* n = static_cast<INode*>(dupIncoming[k]);
            if (n->IsGroupHead()) AddGroupMembers(n, dupIncoming);
        }
        Tab<INode*> add;
        for (ReferenceTarget* t : dupScene) {
            auto* n = static_cast<INode*>(t);
            add.Append(1, &n);
        }
        if (add.Count() > 0) dest->AddObjects(add);
        for (ReferenceTarget* t : dupIncoming)
            AddOnce(toDelete, t);
    }
    if (materials) {
        std::vector<ReferenceTarget*> dupScene;
        const Tab<Mtl*> incoming = source->GetMaterials();
        for (Mtl* scene : PreMerge().mtls) {
            if (!scene) continue;
            for (int k = 0; k < incoming.Count(); ++k) {
                Mtl* m = incoming[k];
                if (m && m != scene && m->GetName() == scene->GetName()) AddOnce(dupScene, scene);
            }
        }
        Tab<Mtl*> add;
        for (ReferenceTarget* t : dupScene) {
            auto* m = static_cast<Mtl*>(t);
            add.Append(1, &m);
        }
        if (add.Count() > 0) dest->AddMaterials(add);
    }
}

void ApplyChoice(Lnt4Line* effect, const LineMergeChoice& choice, Lnt4Line* target,
                 std::vector<ReferenceTarget*>& toDelete) {
    const bool objects = choice.refSceneObject != 0;
    const bool materials = choice.refSceneMaterial != 0;
    if (choice.mode == LineMergeMode::NewLineEffect) {
        GetCOREInterface()->AddEffect(effect);
        for (int i = 0; i < effect->GetLinesetCount(); ++i) {
            Lnt4Lineset* s = AsLineset(effect->GetLineset(i));
            ResolveDuplicateNames(s, s, objects, materials, toDelete);
        }
    } else if (choice.mode == LineMergeMode::IntoExistingEffect && target) {
        Tab<ReferenceTarget*> newSets;
        target->GetLinesets(newSets);
        const int before = newSets.Count();
        for (int i = 0; i < effect->GetLinesetCount(); ++i) {
            Lnt4Lineset* s = AsLineset(effect->GetLineset(i));
            if (!s) continue;
            Lnt4Lineset* same = nullptr;
            if (choice.addObjectIfExist) {
                const std::wstring name = s->GetName();
                for (int k = 0; k < before && !same; ++k) {
                    Lnt4Lineset* u = AsLineset(newSets[k]);
                    if (u && u->GetName() == name) same = u;
                }
            }
            if (same) {
                same->AddObjects(s->GetObjects());
                same->AddMaterials(s->GetMaterials());
                ResolveDuplicateNames(s, same, objects, materials, toDelete);
            } else {
                ResolveDuplicateNames(s, s, objects, materials, toDelete);
                ReferenceTarget* entry = s;
                newSets.Append(1, &entry);
            }
        }
        if (newSets.Count() > before) target->SetLinesets(newSets);
    }
}

bool RunMergeDialog(LineMergeDialogRequest& request) {
    if (dialogRunner) return dialogRunner(request);
    // In quiet mode nobody answers: the dialog's starting choice stands, as after OK.
    if (GetCOREInterface()->GetQuietMode()) return true;
    return RunLineMergeDialog(request);
}

// The dialog's rules for the record it starts from.
void StartDialogChoice(LineMergeChoice& choice, bool sceneHasLineEffects) {
    if (!sceneHasLineEffects && choice.mode == LineMergeMode::IntoExistingEffect)
        choice.mode = LineMergeMode::NewLineEffect;
    choice.mode = std::min(choice.mode, LineMergeMode::NotMerged);
    choice.applyToRemaining = 0;
    choice.refSceneMaterial = 0;
    choice.refSceneObject = 0;
}

Lnt4HelperLineMerge* NodeHelper(INode* node) {
    return node ? AsLineMergeHelper(node->GetObjectRef()) : nullptr;
}

bool InAnyContainer(const std::vector<IContainerObject*>& containers, INode* node) {
    for (IContainerObject* c : containers)
        if (c->IsNodeInContent(node, true)) return true;
    return false;
}

// The object under any external-reference wrappers; null when a wrapper is empty.
ReferenceTarget* Unwrapped(INode* node) {
    Object* obj = node->GetObjectRef();
    for (int depth = 0; obj && depth < 64; ++depth) {
        auto* wrapper = static_cast<IXRefObject8*>(obj->GetInterface(IID_XREF_OBJECT8));
        if (!wrapper) return obj;
        obj = wrapper->GetSourceObject();
    }
    return nullptr;
}

// The scene's own helpers are passed over: while a scene file opens, its external scenes
// arrive before its own helpers let go of the line effects they stored for its save, and
// taking one of those would leave the arriving helper's line effects behind.
INode* FindMergedHelperUnder(INode* node) {
    if (!node) return nullptr;
    Lnt4HelperLineMerge* helper = AsLineMergeHelper(Unwrapped(node));
    if (helper && helper->StoredCount() > 0 &&
        GetLineMergeHelper(node, nullptr, HelperState::External))
        return node;
    for (int i = 0; i < node->NumberOfChildren(); ++i)
        if (INode* found = FindMergedHelperUnder(node->GetChildNode(i))) return found;
    return nullptr;
}

void ClearHelpersUnder(INode* node) {
    if (!node) return;
    if (Lnt4HelperLineMerge* helper = AsLineMergeHelper(Unwrapped(node)))
        ClearStoredLineEffects(helper);
    for (int i = 0; i < node->NumberOfChildren(); ++i)
        ClearHelpersUnder(node->GetChildNode(i));
}

void OnMergeNodeNotification(void* /*param*/, NotifyInfo* info) {
    auto* node = static_cast<INode*>(info ? info->callParam : nullptr);
    if (!node) return;
    PreMergeScene& scene = PreMerge();
    std::replace(scene.nodes.begin(), scene.nodes.end(), node, static_cast<INode*>(nullptr));
    // Its materials may go with it, and a material arriving later could take the address
    // of one that went.
    MtlList leaving;
    AddNodeMtls(node, leaving);
    for (Mtl*& m : scene.mtls)
        if (m && leaving.FindMtl(m) >= 0) m = nullptr;
}

void OnPreSave(void* /*param*/, NotifyInfo* /*info*/) {
    Tab<ReferenceTarget*> lines;
    std::vector<Lnt4LineXref*> xrefs;
    Interface* core = GetCOREInterface();
    for (int i = 0; i < core->NumEffects(); ++i) {
        ReferenceTarget* e = core->GetEffect(i);
        if (IsMergeLineEffect(e)) lines.Append(1, &e);
        if (IsOfClass(e, GetLnt4LineXrefDesc())) xrefs.push_back(static_cast<Lnt4LineXref*>(e));
    }
    std::lock_guard lock(helperRegistryLock);
    if (lines.Count() > 0) {
        for (Lnt4HelperLineMerge* h : helperRegistry) {
            INode* node = h ? GetCOREInterface7()->FindNodeFromBaseObject(h) : nullptr;
            for (INode* n = node; n; n = n->GetParentNode())
                if (n->IsRootNode()) {
                    StoreLineEffects(h, lines);
                    break;
                }
        }
    }
    for (Lnt4HelperLineMerge* h : helperRegistry)
        for (Lnt4LineXref* x : xrefs)
            if (h && GetXrefHelper(x) == h) {
                const Tab<Lnt4Line*> own = GetXrefLines(x);
                Tab<ReferenceTarget*> table;
                for (int k = 0; k < own.Count(); ++k) {
                    ReferenceTarget* t = own[k];
                    table.Append(1, &t);
                }
                StoreLineEffects(h, table);
            }
}

void OnClearAll(void* /*param*/, NotifyInfo* /*info*/) {
    ClearAllStoredLineEffects();
}

void OnPreMerge(void* /*param*/, NotifyInfo* info) {
    for (Lnt4HelperLineMerge* h : helperRegistry)
        if (h) h->isNewHelper = 0;
    if (info && info->callParam) return;
    PreMergeScene& scene = PreMerge();
    scene.nodes.clear();
    CollectNodes(GetCOREInterface()->GetRootNode(), scene.nodes);
    MtlList mtls;
    AddNodeMtls(GetCOREInterface()->GetRootNode(), mtls);
    scene.mtls.assign(mtls.begin(), mtls.end());
    RegisterNotification(OnMergeNodeNotification, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
}

// The first registered helper with stored line effects and a node; whether a container
// holds that node.
INode* FindMergedHelperNode(bool& inContainer) {
    std::vector<IContainerObject*> containers;
    CollectContainers(GetCOREInterface()->GetRootNode(), containers);
    std::lock_guard lock(helperRegistryLock);
    for (Lnt4HelperLineMerge* h : helperRegistry) {
        if (!h || h->StoredCount() == 0) continue;
        INode* node = GetCOREInterface7()->FindNodeFromBaseObject(h);
        if (!node) continue;
        inContainer = InAnyContainer(containers, node);
        return node;
    }
    return nullptr;
}

void DeleteMergedHelperNodes() {
    std::vector<IContainerObject*> containers;
    CollectContainers(GetCOREInterface()->GetRootNode(), containers);
    std::vector<INode*> doomed;
    {
        std::lock_guard lock(helperRegistryLock);
        for (Lnt4HelperLineMerge* h : helperRegistry) {
            if (!h || !h->isNewHelper) continue;
            INode* node = GetCOREInterface7()->FindNodeFromBaseObject(h);
            if (node && !InAnyContainer(containers, node)) doomed.push_back(node);
        }
    }
    for (INode* node : doomed)
        GetCOREInterface()->DeleteNode(node);
}

void OnPostMerge(void* /*param*/, NotifyInfo* info) {
    if (info && info->callParam) return;
    bool inContainer = false;
    if (INode* node = FindMergedHelperNode(inContainer)) {
        if (!inContainer) {
            MergeLineEffects(NodeHelper(node));
        } else {
            AddXrefEffectForHelper(node);
        }
        DeleteMergedHelperNodes();
        ClearAllStoredLineEffects();
    }
    // The lists are good for this merge only: a later merge, or the merge an external
    // reference hands over, must not compare with objects that may have gone since.
    PreMerge() = {};
    // Listened to until here: the lists must lose every node deleted while they are read.
    UnRegisterNotification(OnMergeNodeNotification, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
}

void OnXrefMerged(void* /*param*/, NotifyInfo* info) {
    INode* start = GetCOREInterface()->GetRootNode();
    if (info && info->intcode == NOTIFY_EXTERNAL_MERGED_NODE && info->callParam)
        start = static_cast<INode*>(info->callParam);
    if (INode* found = FindMergedHelperUnder(start)) AddXrefEffectForHelper(found);
    ClearHelpersUnder(start);
}

const NotificationRegistration lineMergeRegistrations[] = {
    {OnPreMerge, NOTIFY_FILE_PRE_MERGE},    {OnPostMerge, NOTIFY_FILE_POST_MERGE},
    {OnPreSave, NOTIFY_FILE_PRE_SAVE},      {OnClearAll, NOTIFY_FILE_POST_OPEN},
    {OnClearAll, NOTIFY_FILE_POST_SAVE},    {OnXrefMerged, NOTIFY_EXTERNAL_MERGED_NODE},
    {OnXrefMerged, NOTIFY_EXTERNAL_MERGED},
};

}  // namespace

CDescLnt4HelperLineMerge::CDescLnt4HelperLineMerge()
    : Lnt4ClassDesc({.internalName = L"Lintra4_HelperLineMerge",
                     .classId = Class_ID(0x12235376, 0x62083ce5),
                     .superClassId = HELPER_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 12000,
                     .category = L"Lintra 4"}) {}

void* CDescLnt4HelperLineMerge::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4HelperLineMerge>();
}

Lnt4HelperLineMerge::Lnt4HelperLineMerge() : olderVersionLoaded(*this) {
    GetLnt4HelperLineMergeDesc()->MakeAutoParamBlocks(this);
    if (block) block->SetValue(linemerge_effectName, 0, GetString(LineEffectNameStringId));
    std::lock_guard lock(helperRegistryLock);
    auto empty = std::find(helperRegistry.begin(), helperRegistry.end(), nullptr);
    if (empty != helperRegistry.end()) {
        *empty = this;
    } else {
        helperRegistry.push_back(this);
    }
}

Lnt4HelperLineMerge::~Lnt4HelperLineMerge() {
    {
        std::lock_guard lock(helperRegistryLock);
        std::replace(helperRegistry.begin(), helperRegistry.end(), this,
                     static_cast<Lnt4HelperLineMerge*>(nullptr));
    }
    if (editedHelper == this) editedHelper = nullptr;
    GetLineMergeRolloutProc().Forget(this);
    ClearStoredLineEffects(this);
    DeleteAllRefs();
}

void Lnt4HelperLineMerge::GetClassName(MSTR& s) {
    s = GetString(LineMergeNameStringId);
}

Class_ID Lnt4HelperLineMerge::ClassID() {
    return GetLnt4HelperLineMergeDesc()->ClassID();
}

IParamBlock2* Lnt4HelperLineMerge::GetParamBlockByID(short id) {
    return block && block->ID() == id ? block : nullptr;
}

RefTargetHandle Lnt4HelperLineMerge::GetReference(int i) {
    if (i >= 0 && i < StoredCount()) return storedLineEffects[static_cast<std::size_t>(i)];
    return i == StoredCount() ? block : nullptr;
}

void Lnt4HelperLineMerge::SetReference(int i, RefTargetHandle target) {
    if (i >= 0 && i < StoredCount()) {
        storedLineEffects[static_cast<std::size_t>(i)] = KeepIfOfClass(target, GetLnt4LineDesc());
    } else if (i == StoredCount()) {
        block = dynamic_cast<IParamBlock2*>(target);
    }
}

ReferenceTarget* Lnt4HelperLineMerge::GetStored(int i) const {
    return i >= 0 && i < StoredCount() ? storedLineEffects[static_cast<std::size_t>(i)] : nullptr;
}

IOResult Lnt4HelperLineMerge::Save(ISave* isave) {
    if (SaveCountChunk(isave, LineMergeCountChunk, StoredCount()) != IO_OK) return IO_ERROR;
    isave->BeginChunk(LineMergeRefsChunk);
    const IOResult saved = HelperObject::Save(isave);
    isave->EndChunk();
    isave->BeginChunk(LineMergeVersionChunk);
    isave->EndChunk();
    return saved;
}

IOResult Lnt4HelperLineMerge::Load(ILoad* iload) {
    bool versionSeen = false;
    const IOResult r = LoadChunks(iload, [&](USHORT id) {
        if (id == LineMergeRefsChunk) return HelperObject::Load(iload);
        if (id == LineMergeVersionChunk) versionSeen = true;
        if (id != LineMergeCountChunk) return IO_OK;
        std::int32_t n = 0;
        if (!ReadStoredCount(iload, MaxStoredLineEffects, n)) return IO_ERROR;
        ClearStoredLineEffects(this);
        // The block keeps its reference, now after the n empty entries.
        IParamBlock2* keep = block;
        storedLineEffects.assign(static_cast<std::size_t>(n), nullptr);
        block = keep;
        return IO_OK;
    });
    if (r != IO_OK) return r;
    // The block arrives with the file's values after this: "auto" is reset once the whole
    // file has loaded.
    if (!versionSeen) iload->RegisterPostLoadCallback(&olderVersionLoaded);
    return IO_OK;
}

RefResult Lnt4HelperLineMerge::NotifyRefChanged(const Interval& /*changeInt*/,
                                                RefTargetHandle hTarget, PartID& /*partID*/,
                                                RefMessage message, BOOL /*propagate*/) {
    // An undo, a redo or a script may change "auto" behind the rollout's back.
    if (message == REFMSG_CHANGE && block && hTarget == block && editedHelper == this &&
        block->LastNotifyParamID() == linemerge_auto)
        GetLineMergeRolloutProc().UpdateLineMergeRollout();
    return REF_SUCCEED;
}

void Lnt4HelperLineMerge::BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) {
    GetLnt4HelperLineMergeDesc()->BeginEditParams(ip, this, flags, prev);
    editedHelper = this;
    Lnt4HelperLineMergeBasicDlgProc& proc = GetLineMergeRolloutProc();
    GetLnt4HelperLineMergeDesc()->SetUserDlgProc(&lineMergeBlockDesc0, &proc);
    proc.SetThing(this);
    // A new rollout exists before its procedure is installed, so its opening runs here.
    IParamMap2* map = GetLnt4HelperLineMergeDesc()->GetParamMap(&lineMergeBlockDesc0);
    if (map && map->GetHWnd() && map->GetHWnd() != proc.Window())
        proc.DlgProc(CurrentTime(), map, map->GetHWnd(), WM_INITDIALOG, 0, 0);
}

void Lnt4HelperLineMerge::EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) {
    GetLnt4HelperLineMergeDesc()->EndEditParams(ip, this, flags, next);
    editedHelper = nullptr;
    if (!GetLnt4HelperLineMergeDesc()->GetParamMap(&lineMergeBlockDesc0))
        GetLineMergeRolloutProc().RolloutClosed();
}

ReferenceTarget* Lnt4HelperLineMerge::Clone(RemapDir& remap) {
    auto* clone = new Lnt4HelperLineMerge();  // the caller's reference owns it
    BaseClone(this, clone, remap);
    return clone;
}

int Lnt4HelperLineMerge::HitTest(TimeValue t, INode* node, int type, int crossing, int flags,
                                 IPoint2* p, ViewExp* vpt) {
    if (!vpt) return 0;
    GraphicsWindow* gw = vpt->getGW();
    HitRegion region;
    MakeHitRegion(region, type, crossing, 4, p);
    const DWORD limits = gw->getRndLimits();
    gw->setRndLimits((limits & ~GW_ILLUM) | GW_PICK);
    gw->setHitRegion(&region);
    gw->clearHitCode();
    Display(t, node, vpt, flags);
    gw->setRndLimits(limits);
    return gw->checkHitCode();
}

int Lnt4HelperLineMerge::Display(TimeValue t, INode* node, ViewExp* vpt, int /*flags*/) {
    if (!vpt || !node) return 1;
    GraphicsWindow* gw = vpt->getGW();
    const DWORD wire = node->GetWireColor();
    const Point3 color =
        node->Selected()
            ? Point3(1.0f, 1.0f, 1.0f)
            : Point3(GetRValue(wire) / 255.0f, GetGValue(wire) / 255.0f, GetBValue(wire) / 255.0f);
    gw->setColor(LINE_COLOR, color);
    gw->setTransform(node->GetObjectTM(t));
    const float s = DisplaySize;
    Point3 axes[3][2] = {{Point3(-s, 0, 0), Point3(s, 0, 0)},
                         {Point3(0, -s, 0), Point3(0, s, 0)},
                         {Point3(0, 0, -s), Point3(0, 0, s)}};
    for (auto& axis : axes)
        gw->polyline(2, axis, nullptr, nullptr, FALSE, nullptr);
    return 1;
}

CreateMouseCallBack* Lnt4HelperLineMerge::GetCreateMouseCallBack() {
    createCallBack.object = this;
    return &createCallBack;
}

void Lnt4HelperLineMerge::GetLocalBoundBox(TimeValue /*t*/, INode* /*node*/, ViewExp* /*vpt*/,
                                           Box3& box) {
    box.Init();
    const float s = DisplaySize;
    for (const Point3& p : {Point3(-s, 0, 0), Point3(s, 0, 0), Point3(0, -s, 0), Point3(0, s, 0),
                            Point3(0, 0, -s), Point3(0, 0, s)})
        box += p;
}

void Lnt4HelperLineMerge::GetWorldBoundBox(TimeValue t, INode* node, ViewExp* vpt, Box3& box) {
    Box3 local;
    GetLocalBoundBox(t, node, vpt, local);
    const Matrix3 tm = node ? node->GetObjectTM(t) : Matrix3();
    box.Init();
    for (int corner = 0; corner < 8; ++corner)
        box += local[corner] * tm;
}

BOOL Lnt4HelperLineMerge::NormalAlignVector(TimeValue /*t*/, Point3& pt, Point3& norm) {
    pt = Point3(0, 0, 0);
    norm = Point3(0, 0, -1);
    return TRUE;
}

void Lnt4HelperLineMerge::OlderVersionLoaded::proc(ILoad* /*iload*/) {
    if (IParamBlock2* block = helper.GetParamBlock(0)) block->SetValue(linemerge_auto, 0, FALSE);
}

std::wstring MergeEffectName(Effect* effect) {
    if (!effect) return L"";
    if (!effect->name.empty()) return effect->name;
    const MCHAR* name = effect->GetName();
    return name ? name : L"";
}

Lnt4HelperLineMerge* GetEditedHelper() {
    return editedHelper;
}

void SetLineMergeDialogRunner(LineMergeDialogRunner runner) {
    dialogRunner = runner;
}

void ClearStoredLineEffects(Lnt4HelperLineMerge* helper) {
    if (!helper) return;
    {
        SuspendAll suspend(TRUE, TRUE);
        for (int i = helper->StoredCount() - 1; i >= 0; --i)
            helper->ReplaceReference(i, nullptr);
    }
    // The block moves down to reference 0.
    IParamBlock2* keep = helper->block;
    helper->storedLineEffects.clear();
    helper->block = keep;
}

void StoreLineEffects(Lnt4HelperLineMerge* helper, const Tab<ReferenceTarget*>& table) {
    if (!helper) return;
    ClearStoredLineEffects(helper);
    IParamBlock2* keep = helper->block;
    helper->storedLineEffects.assign(static_cast<std::size_t>(table.Count()), nullptr);
    helper->block = keep;
    SuspendAll suspend(TRUE, TRUE);
    for (int i = 0; i < table.Count(); ++i)
        if (IsMergeLineEffect(table[i])) helper->ReplaceReference(i, table[i]);
}

void ClearAllStoredLineEffects() {
    std::lock_guard lock(helperRegistryLock);
    for (Lnt4HelperLineMerge* h : helperRegistry)
        ClearStoredLineEffects(h);
}

void MergeLineEffects(Lnt4HelperLineMerge* helper) {
    if (!helper) return;
    std::vector<Lnt4Line*> arriving;
    for (int i = 0; i < helper->StoredCount(); ++i)
        if (IsMergeLineEffect(helper->GetStored(i)))
            arriving.push_back(static_cast<Lnt4Line*>(helper->GetStored(i)));
    if (arriving.empty()) return;
    // Keeps the arriving effects alive while they move from the helper to the scene.
    ReferenceHolder<Lnt4Line> holding;
    holding.SetReferenceList(arriving);
    MtlList sceneMtls;
    AddNodeMtls(GetCOREInterface()->GetRootNode(), sceneMtls);
    // Only materials the scene still holds are read: the list holds no references.
    for (Mtl*& m : PreMerge().mtls)
        if (m && sceneMtls.FindMtl(m) < 0) m = nullptr;
    const std::vector<Lnt4Line*> sceneLineEffects = SceneLineEffectList();
    IParamBlock2* block = helper->GetParamBlock(0);
    const bool automatic = block && block->GetInt(linemerge_auto) != 0;
    const bool addLineset = block && block->GetInt(linemerge_addLineset) != 0;
    std::vector<ReferenceTarget*> toDelete;
    if (automatic) {
        Lnt4Line* target = nullptr;
        if (addLineset) {
            const std::wstring wanted = block->GetStr(linemerge_effectName);
            for (Lnt4Line* e : sceneLineEffects)
                if (MergeEffectName(e) == wanted) {
                    target = e;
                    break;
                }
        }
        LineMergeChoice choice;
        choice.mode = target ? LineMergeMode::IntoExistingEffect : LineMergeMode::NewLineEffect;
        choice.addObjectIfExist = block->GetInt(linemerge_addObject);
        choice.refSceneObject = block->GetInt(linemerge_refSceneObject);
        choice.refSceneMaterial = block->GetInt(linemerge_refSceneMaterial);
        for (Lnt4Line* e : arriving)
            ApplyChoice(e, choice, target, toDelete);
    } else {
        LineMergeChoice choice;
        const int total = static_cast<int>(arriving.size());
        int i = 0;
        while (i < total) {
            LineMergeDialogRequest request{arriving[static_cast<std::size_t>(i)], i, total,
                                           sceneLineEffects, &choice};
            StartDialogChoice(choice, !sceneLineEffects.empty());
            // The dialog cannot be cancelled: closing it otherwise shows it again.
            if (!RunMergeDialog(request)) continue;
            Lnt4Line* target = nullptr;
            if (choice.mode == LineMergeMode::IntoExistingEffect && choice.targetIndex >= 0 &&
                choice.targetIndex < static_cast<int>(sceneLineEffects.size()))
                target = sceneLineEffects[static_cast<std::size_t>(choice.targetIndex)];
            const int end = choice.applyToRemaining ? total : i + 1;
            for (; i < end; ++i)
                ApplyChoice(arriving[static_cast<std::size_t>(i)], choice, target, toDelete);
        }
    }
    for (ReferenceTarget* t : toDelete)
        GetCOREInterface()->DeleteNode(static_cast<INode*>(t));
}

std::vector<Lnt4HelperLineMerge*> GetLineMergeHelpers() {
    std::lock_guard lock(helperRegistryLock);
    std::vector<Lnt4HelperLineMerge*> out;
    for (Lnt4HelperLineMerge* h : helperRegistry)
        if (h) out.push_back(h);
    return out;
}

Lnt4HelperLineMerge* AsLineMergeHelper(ReferenceTarget* object) {
    return object && IsOfClass(object, GetLnt4HelperLineMergeDesc())
               ? static_cast<Lnt4HelperLineMerge*>(object)
               : nullptr;
}

void CollectContainers(INode* node, std::vector<IContainerObject*>& out) {
    if (!node) return;
    // A container under modifiers still counts: its base object answers the interface.
    Object* base = node->GetObjectRef() ? node->GetObjectRef()->FindBaseObject() : nullptr;
    if (auto* c =
            base ? static_cast<IContainerObject*>(base->GetInterface(IID_CONTAINER)) : nullptr)
        out.push_back(c);
    for (int i = 0; i < node->NumberOfChildren(); ++i)
        CollectContainers(node->GetChildNode(i), out);
}

std::span<ParamBlockDesc2* const> GetLnt4HelperLineMergeBlockDescs() {
    return lineMergeBlockDescs;
}
