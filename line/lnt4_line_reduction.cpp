#include "line/lnt4_line_reduction.h"

#include <hold.h>
#include <icurvctl.h>
#include <inode.h>
#include <iparamb2.h>
#include <iparamm2.h>
#include <maxapi.h>
#include <plugapi.h>
#include <ref.h>

#include "frame/clone_references.h"
#include "frame/current_time.h"
#include "frame/language.h"
#include "frame/list_container.h"
#include "frame/max_engine_convert.h"
#include "frame/module_entry.h"
#include "frame/module_seams.h"
#include "frame/reduction_curve_control.h"
#include "frame/slot_kinds.h"
#include "frame/sub_object_editor.h"
#include "line/lnt4_curve_interface_for_max.h"
#include "line/lnt4_line_reduction_dlg_proc.h"
#include "line/map_validity.h"

namespace {

// clang-format off
ParamBlockDesc2 reductionBlockDesc0(
    0, L"basic", 0, nullptr, P_AUTO_CONSTRUCT, 0,
    reduction_start, L"start", TYPE_WORLD, P_ANIMATABLE, 1510, p_default, 100.0f,
        p_range, 1.0, 1000000.0, p_ui, TYPE_SPINNER, EDITTYPE_UNIVERSE, 1071, 1072, 0.1f, p_end,
    reduction_end, L"end", TYPE_WORLD, P_ANIMATABLE, 1511, p_default, 1000.0f,
        p_range, 1.0, 1000000.0, p_ui, TYPE_SPINNER, EDITTYPE_UNIVERSE, 1073, 1074, 0.1f, p_end,
    reduction_objectEnable, L"objectEnable", TYPE_BOOL, P_ANIMATABLE, 1512, p_default, false,
        p_ui, TYPE_SINGLECHEKBOX, 1149, p_end,
    reduction_objectNode, L"objectNode", TYPE_INODE, 0, 1513, p_ui, TYPE_PICKNODEBUTTON, 1150,
        p_end,
    p_end);
// clang-format on
ParamBlockDesc2* const reductionBlockDescs[] = {&reductionBlockDesc0};

// The curve point flags bits 0, 1 and 3 that both default points take.
constexpr int DefaultPointFlags = CURVEP_BEZIER | CURVEP_CORNER | CURVEP_LOCKED_X;

}  // namespace

CDescLnt4LineReduction::CDescLnt4LineReduction()
    : Lnt4ClassDesc({.internalName = L"Lintra4_LineReduction",
                     .classId = Class_ID(0x4f331e9a, 0x665178d7),
                     .superClassId = TEXMAP_CLASS_ID,
                     .isPublic = false,
                     .displayNameId = 11500}) {}

void* CDescLnt4LineReduction::Create(BOOL loading) {
    return CreateObject<Lnt4LineReduction>(loading);
}

Lnt4LineReduction::Lnt4LineReduction(int loading) {
    GetLnt4LineReductionDesc()->MakeAutoParamBlocks(this);
    ResetBlock();
    if (loading)
        curveAfterLoad.Await({CurveRef});
    else
        DefaultCurve();
}

Lnt4LineReduction::~Lnt4LineReduction() {
    DeleteAllRefs();
}

Class_ID Lnt4LineReduction::ClassID() {
    return GetLnt4LineReductionDesc()->ClassID();
}

void Lnt4LineReduction::GetClassName(MSTR& s) {
    s = StringOrEmpty(TitleStringId).c_str();
}

void Lnt4LineReduction::DeleteThis() {
    DestroySubObjectEditors(this);
    // An editor of another root could show it too; none may keep its page.
    ReleaseSubObjectEditorContent(this);
    delete this;
}

RefTargetHandle Lnt4LineReduction::GetReference(int i) {
    return i >= 0 && i < RefCount ? refs[static_cast<std::size_t>(i)] : nullptr;
}

void Lnt4LineReduction::SetReference(int i, RefTargetHandle target) {
    if (i == BlockRef) refs[static_cast<std::size_t>(i)] = KeepIfKind<IParamBlock2>(target);
    if (i == CurveRef) refs[static_cast<std::size_t>(i)] = KeepIfKind<ICurveCtl>(target);
    curveAfterLoad.Settle(i);
}

IOResult Lnt4LineReduction::Load(ILoad* iload) {
    const IOResult result = Texmap::Load(iload);
    curveAfterLoad.Register(iload);
    return result;
}

RefResult Lnt4LineReduction::NotifyRefChanged(const Interval& /*changeInt*/,
                                              RefTargetHandle hTarget, PartID& /*partID*/,
                                              RefMessage message, BOOL /*propagate*/) {
    if (message == REFMSG_CHANGE) {
        validity = NEVER;
        IParamBlock2* block = GetParamBlock(0);
        if (block && hTarget == block) {
            reductionBlockDesc0.InvalidateUI(block->LastNotifyParamID());
            IParamMap2* map = block->GetMap(0);
            if (auto* rollout =
                    map ? dynamic_cast<Lnt4LineReductionDlgProc*>(map->GetUserDlgProc()) : nullptr)
                rollout->UpdateEnableState(CurrentTime());
        }
    } else if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
        NotifyChanged(this);
    }
    return REF_SUCCEED;
}

RefResult Lnt4LineReduction::NotifyDependents(const Interval& changeInt, PartID partMask,
                                              RefMessage message, SClass_ID sclass, BOOL propagate,
                                              RefTargetHandle hTarg, int option) {
    if (message == REFMSG_NODE_NAMECHANGE) RefreshSubObjectEditorTitles(this);
    return Texmap::NotifyDependents(changeInt, partMask, message, sclass, propagate, hTarg, option);
}

void Lnt4LineReduction::RefDeleted() {
    CloseOrphanedSubObjectEditors(this);
}

void Lnt4LineReduction::RefDeletedUndoRedo() {
    CloseOrphanedSubObjectEditors(this);
}

ReferenceTarget* Lnt4LineReduction::Clone(RemapDir& remap) {
    auto* clone = new Lnt4LineReduction();  // the remap's caller takes ownership
    static_cast<MtlBase&>(*clone) = *this;
    {
        SuspendAll suspendUndo(TRUE, TRUE);
        CloneReferencesInto(*this, *clone, remap, RefCount);
        if (IParamBlock2* block = clone->GetParamBlock(0)) block->SetOwner(clone);
        // A cloned curve control still names this map as the maker of its resources.
        if (ICurveCtl* control = clone->GetCurveControl()) control->RegisterResourceMaker(clone);
    }
    BaseClone(this, clone, remap);
    clone->SetName(GetName() + L"_");
    return clone;
}

MSTR Lnt4LineReduction::SubAnimName(int /*i*/) {
    return {};
}

IParamBlock2* Lnt4LineReduction::GetParamBlock(int i) {
    return i == 0 ? dynamic_cast<IParamBlock2*>(GetReference(BlockRef)) : nullptr;
}

IParamBlock2* Lnt4LineReduction::GetParamBlockByID(short id) {
    IParamBlock2* block = GetParamBlock(0);
    return block && block->ID() == id ? block : nullptr;
}

void Lnt4LineReduction::Update(TimeValue t, Interval& valid) {
    UpdateMapValidity(validity, t, valid, {});
}

Interval Lnt4LineReduction::Validity(TimeValue t) {
    return ValidityByUpdate(*this, t);
}

void Lnt4LineReduction::Reset() {
    GetLnt4LineReductionDesc()->Reset(this, TRUE, TRUE);
    InitCurve();
}

void Lnt4LineReduction::InitCurve() {
    ResetBlock();
    DefaultCurve();
}

void Lnt4LineReduction::ResetBlock() {
    validity = NEVER;
    if (IParamBlock2* block = GetParamBlock(0)) block->ResetAll(TRUE, TRUE);
}

void Lnt4LineReduction::DefaultCurve() {
    ICurveCtl* control = SetUpReductionCurveControl(*this, CurveRef);
    ICurve* curve = control ? control->GetControlCurve(0) : nullptr;
    if (!curve) return;
    curve->SetNumPts(2);
    // Each point keeps its x: the ends of the range on a new curve.
    CurvePoint first = curve->GetPoint(0, 0);
    first.flags |= DefaultPointFlags;
    first.p.y = 1.0f;
    first.out = Point2(0.05f, -1.0f);
    curve->SetPoint(0, 0, &first, FALSE);
    CurvePoint last = curve->GetPoint(0, 1);
    last.flags |= DefaultPointFlags;
    last.p.y = 0.1f;
    last.in = Point2(-0.5f, 0.1f);
    curve->SetPoint(0, 1, &last, TRUE);
    curve->SetLookupTableSize(ReductionCurveLookupTableSize);
}

void Lnt4LineReduction::CreateModelessPages(std::span<SubObjectEditorPage> pages) {
    IParamBlock2* block = GetParamBlock(0);
    if (pages.empty() || !block) return;
    auto* rollout = new Lnt4LineReductionDlgProc(this);  // the map owns it once made
    IParamMap2* map = CreateModelessParamMap2(
        0, block, CurrentTime(), ModuleInstanceHandle,
        MAKEINTRESOURCEW(static_cast<WORD>(LocalizedDialogID(DialogId))), pages[0].window, rollout);
    if (!map) {
        rollout->DeleteThis();
        return;
    }
    pages[0].map = map;
    pages[0].title = StringOrEmpty(TitleStringId);
}

void Lnt4LineReduction::SetModelessName(const std::wstring& newName) {
    SetName(newName.c_str());
    NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
}

void Lnt4LineReduction::SetNumberedName(int n) {
    SetName((StringOrEmpty(TitleStringId) + L"#" + std::to_wstring(n)).c_str());
}

std::shared_ptr<Lnt4Lib::ReductionSettings> Lnt4LineReduction::ToReductionSettings(TimeValue t) {
    ICurve* curve = GetCurve();
    IParamBlock2* block = GetParamBlock(0);
    if (!curve || !block) return nullptr;
    auto settings = std::make_shared<Lnt4Lib::ReductionSettings>();
    settings->start = block->GetFloat(reduction_start, t);
    settings->end = block->GetFloat(reduction_end, t);
    settings->curve = MakeCurveInterface(curve, t);
    settings->objectEnable = block->GetInt(reduction_objectEnable, t) != 0;
    if (settings->objectEnable) {
        // Switched on without an object: no reduction at all rather than one by camera depth.
        INode* node = block->GetINode(reduction_objectNode, t);
        if (!node) return nullptr;
        settings->objectPosition = ToEnginePoint3(node->GetNodeTM(t).GetTrans());
    }
    return settings;
}

ICurveCtl* Lnt4LineReduction::GetCurveControl() {
    return dynamic_cast<ICurveCtl*>(GetReference(CurveRef));
}

ICurve* Lnt4LineReduction::GetCurve() {
    ICurveCtl* control = GetCurveControl();
    return control ? control->GetControlCurve(0) : nullptr;
}

Lnt4LineReduction* AsLineReduction(Animatable* target) {
    return IsOfClass(target, GetLnt4LineReductionDesc()) ? dynamic_cast<Lnt4LineReduction*>(target)
                                                         : nullptr;
}

std::span<ParamBlockDesc2* const> GetLnt4LineReductionBlockDescs() {
    return reductionBlockDescs;
}
