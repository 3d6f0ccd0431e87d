#include "line/lnt4_line.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include <hold.h>
#include <imtl.h>
#include <inode.h>
#include <iparamb2.h>
#include <iparamm2.h>
#include <maxapi.h>
#include <plugapi.h>
#include <windows.h>

#include "engine/line_effect.h"
#include "engine/thread_manager.h"
#include "frame/current_time.h"
#include "frame/language.h"
#include "frame/module_seams.h"
#include "frame/ref_messages_off.h"
#include "frame/slot_validators.h"
#include "frame/sub_object_editor.h"
#include "frame/tab_params.h"
#include "frame/worker_pool.h"
#include "line/dummy_check_abort_callback.h"
#include "line/line_render_state.h"
#include "line/lnt4_fileout.h"
#include "line/lnt4_frame_render_info.h"
#include "line/lnt4_line_dlg_proc.h"
#include "line/lnt4_lineset.h"
#include "line/modeless_check_abort_callback.h"
#include "line/render_drivers.h"

namespace {

// What the line effects share; each effect holds what it uses, so the last one to go frees
// it. Only the host's thread applies effects.
struct SharedFrameResources {
    std::mutex mutex;                                            // guards the members below
    std::map<int, std::weak_ptr<Lnt4Lib::ThreadManager>> pools;  // by worker count
    std::weak_ptr<Lnt4Lib::LineEffectWorkBuffer> drawBuffers;
};

SharedFrameResources& Shared() {
    static SharedFrameResources shared;
    return shared;
}

// The effect draws only line sets from its list.
OneClassValidator linesetValidator(GetLnt4LinesetDesc);

// clang-format off
ParamBlockDesc2 lineBlockDesc0(
    0, L"main", 0, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI, Lnt4LineRefsDef::MainBlockRef,
    9102, 11101, 0, 0, nullptr,
    line_linesets, L"linesets", TYPE_REFTARG_TAB, 0, P_VARIABLE_SIZE | P_SUBANIM, 1110,
        p_validator, &linesetValidator, p_end,
    line_randomSeed, L"randomSeed", TYPE_INT, P_ANIMATABLE, 1111, p_default, 0, p_range, 0, 65535,
        p_ui, TYPE_SPINNER, EDITTYPE_INT, 1047, 1048, 1.0f, p_end,
    line_OffscreenDistance, L"OffscreenDistance", TYPE_FLOAT, P_ANIMATABLE, 1112,
        p_default, 150.0f, p_range, 0.0, 1000.0,
        p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, 1049, 1050, 1.0f, p_end,
    line_RenderElementOnly, L"RenderElementOnly", TYPE_BOOL, 0, 1113, p_default, false,
        p_ui, TYPE_SINGLECHEKBOX, 1139, p_end,
    line_overSampling, L"overSampling", TYPE_INT, 0, 1114, p_default, 2, p_range, 1, 4,
        p_ui, TYPE_SPINNER, EDITTYPE_INT, 1144, 1145, 0.1f, p_end,
    line_antialiasing, L"antialiasing", TYPE_FLOAT, 0, 1115, p_default, 1.0f, p_range, 0.0, 2.0,
        p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, 1146, 1147, 0.001f, p_end,
    line_animationEnable, L"animationEnable", TYPE_BOOL, 0, 1116, p_default, false,
        p_ui, TYPE_SINGLECHEKBOX, 1023, p_end,
    line_animationInterval, L"animationInterval", TYPE_INT, 0, 1117, p_default, 1, p_range, 1, 999,
        p_ui, TYPE_SPINNER, EDITTYPE_INT, 1024, 3, 1.0f, p_end,
    line_animationMotionOnly, L"animationMotionOnly", TYPE_BOOL, 0, 1118, p_default, false,
        p_ui, TYPE_SINGLECHEKBOX, 1025, p_end,
    // The rollout's two radio buttons run it; there is no spinner.
    line_lineSizeType, L"lineSizeType", TYPE_INT, 0, 1119, p_default, 1, p_range, 0, 1, p_end,
    line_multithread, L"multithread", TYPE_BOOL, 0, 1150, p_default, true,
        p_ui, TYPE_SINGLECHEKBOX, 1001, p_end,
    p_end);
// clang-format on
ParamBlockDesc2* const lineBlockDescs[] = {&lineBlockDesc0};

// Every material of the scene's nodes and, recursively, their sub-materials, once each.
MtlList CollectSceneMaterials() {
    MtlList materials;
    INode* root = GetCOREInterface()->GetRootNode();
    std::vector<INode*> stack;
    if (root) stack.push_back(root);
    while (!stack.empty()) {
        INode* node = stack.back();
        stack.pop_back();
        CollectMaterials(materials, node->GetMtl());
        // Children go on in reverse so that the walk visits them in child order.
        for (int i = node->NumberOfChildren() - 1; i >= 0; --i)
            stack.push_back(node->GetChildNode(i));
    }
    return materials;
}

// A list without duplicates, in the order of first appearance.
void AddUnique(Tab<Mtl*>& list, Mtl* mtl) {
    if (std::find(list.begin(), list.end(), mtl) == list.end()) list.Append(1, &mtl);
}

}  // namespace

CDescLnt4Line::CDescLnt4Line()
    : Lnt4ClassDesc({.internalName = L"Lintra4_Line",
                     .classId = Class_ID(0x20150208, 0x0814032e),
                     .superClassId = RENDER_EFFECT_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 11100}) {}

void* CDescLnt4Line::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4Line>();
}

Lnt4Line::Lnt4Line() : Lnt4BlockObjectOf<Effect>(*GetLnt4LineDesc()) {}

Lnt4Line::~Lnt4Line() {
    if (dialogProc) dialogProc->ForgetLine();
}

BaseInterface* Lnt4Line::GetInterface(Interface_ID id) {
    if (id == LNT4_LINE_INTERFACE_ID) return static_cast<Lnt4LineInterface*>(this);
    if (BaseInterface* generic = Lnt4LineInterface::GetInterface(id)) return generic;
    return Lnt4BlockObjectOf<Effect>::GetInterface(id);
}

const MCHAR* Lnt4Line::GetName() {
    return GetString(LineEffectNameStringId);
}

RefResult Lnt4Line::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle hTarget,
                                     PartID& /*partID*/, RefMessage message, BOOL /*propagate*/) {
    IParamBlock2* block = GetParamBlock(0);
    const bool fromBlock = block && hTarget == block;
    if (message == REFMSG_CHANGE && fromBlock) {
        const ParamID changed = block->LastNotifyParamID();
        lineBlockDesc0.InvalidateUI(changed);
        if (!dialogProc) return REF_SUCCEED;
        if (changed == line_animationEnable)
            dialogProc->Update(GetCOREInterface()->GetTime());
        else if (changed == line_lineSizeType)
            dialogProc->UpdateLineSizeRadios();
        else if (changed == line_linesets)
            RefreshLinesetListAndSelection();
    } else if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
        // An emptied entry of "linesets": the open rollout's list follows.
        if (fromBlock) {
            if (dialogProc) RefreshLinesetListAndSelection();
        } else {
            NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        }
    }
    return REF_SUCCEED;
}

void Lnt4Line::RefDeleted() {
    ReleaseLineEffect();
    CloseOrphanedEditorsOfLine(this);
}

void Lnt4Line::RefDeletedUndoRedo() {
    ReleaseLineEffect();
    CloseOrphanedEditorsOfLine(this);
}

void Lnt4Line::Apply(TimeValue t, Bitmap* bm, RenderGlobalContext* gc, CheckAbortCallback* cb) {
    const int workers = GetWorkerCount();
    std::shared_ptr<ModelessCheckAbortCallback> callback =
        gc ? GetCheckAbortCallback(workers, cb) : std::make_shared<DummyCheckAbortCallback>(cb);
    DrawLinesToBitmap(*this, t, GetFrameWorkers(workers), *callback, bm, gc);
    const Tab<Lnt4FileOut*> outputs = gc ? GetActiveFileOutputs(t) : Tab<Lnt4FileOut*>();
    // Only the frame's file outputs draw these lines again. Without one, results kept until
    // the next frame would make the frame's peak the sum over its line effects (every
    // merged or referenced scene brings one) instead of its largest.
    if (outputs.Count() == 0) ReleaseLineEffect();
    if (!gc) return;
    // The last line effect of the frame writes the vector files, once every effect drew.
    const Tab<Lnt4Line*> lines = GetActiveLineEffects(t);
    if (lines.Count() == 0 || lines[lines.Count() - 1] != this) return;
    // The host's callback: each file-output drawing lays the shared progress window out
    // around it again, and that window must not wrap itself.
    for (int i = 0; i < outputs.Count(); ++i)
        outputs[i]->OutputVectorFile(t, gc, cb);
    // Nothing draws the frame's lines again.
    if (outputs.Count() > 0)
        for (int i = 0; i < lines.Count(); ++i)
            lines[i]->ReleaseLineEffect();
    ReleaseCheckAbortCallback();
}

void Lnt4Line::GetLinesets(Tab<ReferenceTarget*>& out) {
    GetTabParam(out, GetParamBlock(0), line_linesets);
}

ReferenceTarget* Lnt4Line::GetLineset(int index) {
    Tab<ReferenceTarget*> linesets;
    GetLinesets(linesets);
    return index >= 0 && index < linesets.Count() ? linesets[index] : nullptr;
}

int Lnt4Line::GetLinesetCount() {
    IParamBlock2* block = GetParamBlock(0);
    return block ? block->Count(line_linesets) : 0;
}

void Lnt4Line::SetLinesets(const Tab<ReferenceTarget*>& table) {
    SetTabParam(table, GetParamBlock(0), line_linesets);
}

int Lnt4Line::GetLineSizeType(TimeValue t) {
    IParamBlock2* block = GetParamBlock(0);
    return block ? block->GetInt(line_lineSizeType, t) : LineSizeRelative;
}

void Lnt4Line::SetLineSizeType(TimeValue t, int value) {
    if (IParamBlock2* block = GetParamBlock(0)) block->SetValue(line_lineSizeType, t, value);
}

void Lnt4Line::SelectLineset(int index) {
    selectedLineset = GetLineset(index) ? index : -1;
    if (!dialogProc) return;
    {
        SuspendAll suspendUndo(TRUE, TRUE);
        RefMessagesOff suspendMessages;
        dialogProc->ShowLinesetRollouts(AsLineset(GetLineset(selectedLineset)));
    }
    dialogProc->Update(GetCOREInterface()->GetTime());
    dialogProc->FillObjectList();
    dialogProc->FillMaterialList();
}

void Lnt4Line::RefreshLinesetListAndSelection() {
    SelectLineset(std::min(GetLinesetCount() - 1, selectedLineset));
    if (dialogProc) dialogProc->FillLinesetList();
}

EffectParamDlg* Lnt4Line::CreateParamDialog(IRendParams* ip) {
    // The host always names the render dialog the rollouts go in; without one there is
    // nowhere to place them.
    if (!ip) {
        OutputDebugStringA(
            "Lintra: the line effect's rollouts were asked for without a render dialog\n");
        return nullptr;
    }
    IAutoEParamDlg* dlg = GetLnt4LineDesc()->CreateParamDialogs(ip, this);
    IParamMap2* map = dlg ? dlg->GetMap() : nullptr;
    if (map && map->GetHWnd()) {
        auto* proc = new Lnt4LineDlgProc(this, ip);  // the map deletes it through DeleteThis
        dialogProc = proc;
        map->SetUserDlgProc(proc);
        // The dialog exists before its procedure is installed, so its opening runs here.
        proc->DlgProc(CurrentTime(), map, map->GetHWnd(), WM_INITDIALOG, 0, 0);
    }
    SelectLineset(selectedLineset);
    GetLnt4LineDesc()->RestoreRolloutState();
    return dlg;
}

Lnt4Lib::LineEffect* Lnt4Line::GetLineEffect() {
    if (!lineEffect)
        lineEffect = std::make_unique<Lnt4Lib::LineEffect>(GetCurrentFrameRenderInfo(),
                                                           Lnt4Lib::DefaultLineEffectDelegate());
    return lineEffect.get();
}

void Lnt4Line::ReleaseLineEffect() {
    lineEffect.reset();
}

const std::shared_ptr<Lnt4Lib::LineEffectWorkBuffer>& Lnt4Line::GetDrawBuffers() {
    if (drawBuffers) return drawBuffers;
    SharedFrameResources& shared = Shared();
    std::lock_guard lock(shared.mutex);
    drawBuffers = shared.drawBuffers.lock();
    if (!drawBuffers) {
        drawBuffers = std::make_shared<Lnt4Lib::LineEffectWorkBuffer>();
        shared.drawBuffers = drawBuffers;
    }
    return drawBuffers;
}

int Lnt4Line::GetWorkerCount() {
    IParamBlock2* block = GetParamBlock(0);
    const bool multithread = block && block->GetInt(line_multithread, 0) != 0;
    return multithread ? std::max(1, ProcessorCount()) : 1;
}

void Lnt4Line::DrawForFileOutput(Lnt4FileOut* fileout, TimeValue t, RenderGlobalContext* gc,
                                 CheckAbortCallback* cb) {
    const int workers = GetWorkerCount();
    std::shared_ptr<ModelessCheckAbortCallback> callback = GetCheckAbortCallback(workers, cb);
    DrawLinesForFileOut(*this, t, GetFrameWorkers(workers), *callback, fileout, gc);
}

void Lnt4Line::DrawForReferenceMap(Lnt4RefMap* map, TimeValue t, Bitmap* bitmap,
                                   RenderGlobalContext* gc, CheckAbortCallback* cb, BOOL mirror,
                                   Point4* clipPlanes, int clipPlaneCount) {
    const int workers = GetWorkerCount();
    DummyCheckAbortCallback callback(cb);
    // Its own pool: a reflection map may be drawn from a shading thread while the frame's
    // pool is owned by another, and a pool takes orders from one thread only.
    std::shared_ptr<Lnt4Lib::ThreadManager> pool = Lnt4Lib::CreateThreadManager(workers);
    DrawLinesForReferenceMap(*this, t, pool, callback, map, bitmap, gc, mirror, clipPlanes,
                             clipPlaneCount);
}

const std::shared_ptr<Lnt4Lib::ThreadManager>& Lnt4Line::GetFrameWorkers(int count) {
    if (frameWorkers && frameWorkers->GetThreadCount() == count) return frameWorkers;
    SharedFrameResources& shared = Shared();
    std::lock_guard lock(shared.mutex);
    std::weak_ptr<Lnt4Lib::ThreadManager>& slot = shared.pools[count];
    frameWorkers = slot.lock();
    if (!frameWorkers) {
        frameWorkers = Lnt4Lib::CreateThreadManager(count);
        slot = frameWorkers;
    }
    return frameWorkers;
}

bool Lnt4Line::HasTargetLineset() {
    Tab<ReferenceTarget*> linesets;
    GetLinesets(linesets);
    for (ReferenceTarget* entry : linesets) {
        Lnt4Lineset* lineset = AsLineset(entry);
        if (lineset && (lineset->GetObjects().Count() > 0 || lineset->GetMaterials().Count() > 0))
            return true;
    }
    return false;
}

bool Lnt4Line::NeedsFrameRenderInfo(TimeValue t) {
    return Active(t) && HasTargetLineset();
}

bool Lnt4Line::NeedsObjectMotion(TimeValue t) {
    IParamBlock2* block = GetParamBlock(0);
    if (!block || !Active(t)) return false;
    return block->GetInt(line_animationEnable, t) != 0 &&
           block->GetInt(line_animationMotionOnly, t) != 0 && HasTargetLineset();
}

int Lnt4Line::removeUnusedMtls() {
    MtlList sceneMaterials = CollectSceneMaterials();
    Tab<ReferenceTarget*> linesets;
    GetLinesets(linesets);
    int removedCount = 0;
    for (ReferenceTarget* entry : linesets) {
        Lnt4Lineset* lineset = AsLineset(entry);
        if (!lineset) continue;
        Tab<Mtl*> unused;
        for (Mtl* mtl : lineset->GetMaterials())
            if (mtl && sceneMaterials.FindMtl(mtl) < 0) AddUnique(unused, mtl);
        if (unused.Count() == 0) continue;
        lineset->RemoveMaterials(unused);
        removedCount += unused.Count();
    }
    return removedCount;
}

int Lnt4Line::solveDuplicatedMtlsByName() {
    MtlList sceneMaterials = CollectSceneMaterials();
    Tab<ReferenceTarget*> linesets;
    GetLinesets(linesets);
    int movedCount = 0;
    for (ReferenceTarget* entry : linesets) {
        Lnt4Lineset* lineset = AsLineset(entry);
        if (!lineset) continue;
        Tab<Mtl*> removals;
        Tab<Mtl*> additions;
        for (Mtl* mtl : lineset->GetMaterials()) {
            if (!mtl || sceneMaterials.FindMtl(mtl) >= 0) continue;
            const int namesake = sceneMaterials.FindMtlByName(mtl->GetName());
            if (namesake < 0) continue;
            AddUnique(removals, mtl);
            AddUnique(removals, sceneMaterials[namesake]);
            AddUnique(additions, sceneMaterials[namesake]);
        }
        if (removals.Count() > 0) {
            // The namesake leaves every line set, this one included, and comes back at the
            // end of this one's list.
            for (ReferenceTarget* other : linesets) {
                Lnt4Lineset* otherSet = AsLineset(other);
                if (!otherSet) continue;
                const Tab<Mtl*> listed = otherSet->GetMaterials();
                const bool touched = std::any_of(removals.begin(), removals.end(), [&](Mtl* m) {
                    return std::find(listed.begin(), listed.end(), m) != listed.end();
                });
                if (touched) otherSet->RemoveMaterials(removals);
            }
            lineset->AddMaterials(additions);
        }
        movedCount += additions.Count();
    }
    return movedCount;
}

void ReleaseLineEffect(Lnt4Line* line) {
    if (line) line->ReleaseLineEffect();
}

std::span<ParamBlockDesc2* const> GetLnt4LineBlockDescs() {
    return lineBlockDescs;
}
