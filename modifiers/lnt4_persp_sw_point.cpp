#include "modifiers/lnt4_persp_sw_point.h"

#include <string>

#include <hold.h>
#include <inode.h>
#include <iparamb2.h>
#include <iparamm2.h>
#include <maxapi.h>
#include <plugapi.h>
#include <ref.h>

#include "frame/language.h"
#include "frame/module_seams.h"
#include "frame/ref_messages_off.h"
#include "frame/scene_walk.h"
#include "modifiers/lnt4_persp_cam_mod.h"
#include "modifiers/lnt4_persp_cam_mod_dlg_proc.h"
#include "modifiers/lnt4_persp_sw_point_dlg_proc.h"
#include "modifiers/switch_point_deformer.h"

namespace {

// Undo of a change of the range node: the monitor's own record moves the reference back; a
// pair of these around it tells the switch point's dependents once the reference is back
// (on undo) or forward (on redo). It holds the switch point through a reference, so a
// switch point deleted meanwhile is forgotten, not read.
class RangeObjectChangeRestore : public RestoreObj {
public:
    RangeObjectChangeRestore(Lnt4PerspectiveSWPoint& point, bool onUndo) : onUndo(onUndo) {
        SuspendAll noUndo(TRUE, FALSE);  // the holder is the record's own business
        holder.SetRef(&point);
    }
    ~RangeObjectChangeRestore() override {
        SuspendAll noUndo(TRUE, FALSE);
        holder.SetRef(nullptr);
    }
    void Restore(int /*isUndo*/) override {
        if (onUndo) Tell();
    }
    void Redo() override {
        if (!onUndo) Tell();
    }
    std::wstring Description() override { return L"Switch point range object"; }

private:
    void Tell() {
        if (auto* point = AsSWPoint(holder.GetRef())) point->RangeObjectChanged();
    }

    SingleRefMaker holder;
    bool onUndo;
};

}  // namespace

namespace {

// "rangeObject" is the switch point's indirect reference 0; the block itself keeps none, so
// nothing there can outlive the node.
class SWPointRangeObjectAccessor : public PBAccessor {
public:
    void Get(PB2Value& v, ReferenceMaker* owner, ParamID id, int /*tabIndex*/, TimeValue /*t*/,
             Interval& /*valid*/) override {
        if (id != swpoint_rangeObject) return;
        Lnt4PerspectiveSWPoint* point = AsSWPoint(dynamic_cast<ReferenceTarget*>(owner));
        v.r = point ? point->GetIndirectReference(0) : nullptr;
    }
    void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int /*tabIndex*/,
             TimeValue /*t*/) override {
        if (id != swpoint_rangeObject) return;
        auto* node = dynamic_cast<INode*>(v.r);
        v.r = nullptr;
        Lnt4PerspectiveSWPoint* point = AsSWPoint(dynamic_cast<ReferenceTarget*>(owner));
        if (point) point->WatchRangeObject(node);
    }
};
SWPointRangeObjectAccessor rangeObjectAccessor;

// clang-format off
ParamBlockDesc2 perspSwPointBlockDesc0(
    0, L"basic", 0, nullptr, P_AUTO_CONSTRUCT, 0,
    swpoint_name, L"name", TYPE_STRING, 0, 2410, p_ui, TYPE_EDITBOX, 1044, p_end,
    swpoint_rangeType, L"rangeType", TYPE_INT, P_RESET_DEFAULT, 2413, p_default, 0, p_range, 0, 1,
        p_end,
    swpoint_rangeValue, L"rangeValue", TYPE_WORLD, P_ANIMATABLE | P_RESET_DEFAULT, 2414,
        p_default, 100.0f, p_range, 0.0, 100000.0,
        p_ui, TYPE_SPINNER, EDITTYPE_UNIVERSE, 1078, 1079, 1.0f, p_end,
    // Not a reference: the switch point watches the node through its monitor.
    swpoint_rangeObject, L"rangeObject", TYPE_INODE, P_NO_REF, 2415,
        p_accessor, &rangeObjectAccessor, p_end,
    swpoint_fovInitial, L"fovInitial", TYPE_INT, P_RESET_DEFAULT, 2419, p_default, 0,
        p_range, 0, 1, p_end,
    swpoint_fov, L"fov", TYPE_FLOAT, P_ANIMATABLE | P_RESET_DEFAULT, 2411, p_default, 45.0f,
        p_range, 0.0, 175.0, p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, 1073, 1074, 1.0f, p_end,
    swpoint_fovOrtho, L"fovOrtho", TYPE_BOOL, P_ANIMATABLE | P_RESET_DEFAULT, 2412,
        p_default, false, p_ui, TYPE_SINGLECHEKBOX, 1098, p_end,
    swpoint_twist, L"twist", TYPE_FLOAT, P_ANIMATABLE | P_RESET_DEFAULT, 2416, p_default, 0.0f,
        p_range, -3600.0, 3600.0, p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, 1080, 1093, 1.0f, p_end,
    swpoint_offsetHorizontal, L"offsetHorizontal", TYPE_FLOAT, P_ANIMATABLE | P_RESET_DEFAULT,
        2417, p_default, 0.0f, p_range, -1000.0, 1000.0,
        p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, 1094, 1095, 1.0f, p_end,
    swpoint_offsetVartical, L"offsetVartical", TYPE_FLOAT, P_ANIMATABLE | P_RESET_DEFAULT, 2418,
        p_default, 0.0f, p_range, -1000.0, 1000.0,
        p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, 1096, 1097, 1.0f, p_end,
    swpoint_fovInvert, L"fovInvert", TYPE_BOOL, P_ANIMATABLE | P_RESET_DEFAULT, 2420,
        p_default, false, p_ui, TYPE_SINGLECHEKBOX, 1101, p_end,
    p_end);
// clang-format on
ParamBlockDesc2* const perspSwPointBlockDescs[] = {&perspSwPointBlockDesc0};

constexpr int PointNameStringId = 12409;

}  // namespace

CDescLnt4PerspectiveSWPoint::CDescLnt4PerspectiveSWPoint()
    : Lnt4ClassDesc({.internalName = L"Lintra4_PerspectiveSWPoint",
                     .classId = SWPointClassID,
                     .superClassId = REF_TARGET_CLASS_ID,
                     .isPublic = false,
                     .displayNameId = 12400}) {}

void* CDescLnt4PerspectiveSWPoint::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4PerspectiveSWPoint>();
}

Lnt4PerspectiveSWPoint::Lnt4PerspectiveSWPoint()
    : Lnt4BlockObject(*GetLnt4PerspectiveSWPointDesc()) {}

Lnt4PerspectiveSWPoint::~Lnt4PerspectiveSWPoint() = default;

void* Lnt4PerspectiveSWPoint::GetInterface(ULONG id) {
    if (id == IID_IINDIRECTREFERENCEMAKER) return static_cast<IIndirectReferenceMaker*>(this);
    if (id == IID_IREFTARGMONITOR) return static_cast<IRefTargMonitor*>(this);
    return Lnt4BlockObject::GetInterface(id);
}

RefTargetHandle Lnt4PerspectiveSWPoint::GetIndirectReference(int i) {
    return i == 0 && monitor ? monitor->GetRef() : nullptr;
}

void Lnt4PerspectiveSWPoint::SetIndirectReference(int i, RefTargetHandle target) {
    if (i == 0) WatchRangeObject(dynamic_cast<INode*>(target));
}

void Lnt4PerspectiveSWPoint::WatchRangeObject(INode* node) {
    if (GetIndirectReference(0) == node) return;
    if (!monitor) monitor = std::make_unique<RefTargMonitorRefMaker>(*this);
    const bool holding = theHold.Holding() != 0;
    if (holding) theHold.Put(new RangeObjectChangeRestore(*this, true));
    monitor->SetRef(node);
    if (holding) theHold.Put(new RangeObjectChangeRestore(*this, false));
}

RefResult Lnt4PerspectiveSWPoint::ProcessRefTargMonitorMsg(
    const Interval& /*changeInt*/, RefTargetHandle /*hTarget*/, PartID& partID, RefMessage message,
    bool fromMonitoredTarget, bool /*propagate*/, RefTargMonitorRefMaker* /*caller*/) {
    const bool moved = message == REFMSG_CHANGE && (partID & PART_TM) != 0;
    if (!fromMonitoredTarget || forwarding || (!moved && message != REFMSG_TARGET_DELETED))
        return REF_SUCCEED;
    struct Forwarding {
        bool& flag;
        explicit Forwarding(bool& f) : flag(f) { flag = true; }
        ~Forwarding() { flag = false; }
    } guard(forwarding);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    return REF_SUCCEED;
}

ReferenceTarget* Lnt4PerspectiveSWPoint::Clone(RemapDir& remap) {
    auto* clone = new Lnt4PerspectiveSWPoint();
    if (IParamBlock2* block = GetParamBlock(0)) {
        SuspendAll noUndo(TRUE, TRUE);
        RefMessagesOff noMessages;
        clone->ReplaceReference(0, remap.CloneRef(block));
    }
    BaseClone(this, clone, remap);
    return clone;
}

RefResult Lnt4PerspectiveSWPoint::NotifyRefChanged(const Interval& /*changeInt*/,
                                                   RefTargetHandle hTarget, PartID& /*partID*/,
                                                   RefMessage message, BOOL /*propagate*/) {
    IParamBlock2* block = GetParamBlock(0);
    if (message != REFMSG_CHANGE || !block || hTarget != block) return REF_SUCCEED;
    const ParamID changed = block->LastNotifyParamID();
    if (changed == swpoint_name)
        for (ReferenceMaker* maker : DependentsOf(this))
            if (Lnt4PerspectiveCamMod* mod = AsPerspCamMod(dynamic_cast<ReferenceTarget*>(maker)))
                if (Lnt4PerspectiveCamModDlgProc* rollout = mod->OpenRollout())
                    rollout->RefreshSWPointList();
    IParamMap2* map = block->GetMap();
    Lnt4PerspectiveSWPointDlgProc* rollout = OpenRollout();
    if (!rollout) return REF_SUCCEED;
    // -1: every entry, as the change may be any entry of a table.
    map->Invalidate(changed, -1);
    const TimeValue t = GetCOREInterface()->GetTime();
    if (changed == swpoint_fov) rollout->UpdateLens(t);
    if (changed == swpoint_rangeType || changed == swpoint_fovInitial) rollout->UpdateControls(t);
    if (changed == swpoint_rangeObject) rollout->UpdatePickButton();
    return REF_SUCCEED;
}

Lnt4PerspectiveSWPointDlgProc* Lnt4PerspectiveSWPoint::OpenRollout() {
    IParamBlock2* block = GetParamBlock(0);
    IParamMap2* map = block ? block->GetMap() : nullptr;
    auto* rollout =
        map ? dynamic_cast<Lnt4PerspectiveSWPointDlgProc*>(map->GetUserDlgProc()) : nullptr;
    return rollout && rollout->GetSWPoint() == this ? rollout : nullptr;
}

void Lnt4PerspectiveSWPoint::RangeObjectChanged() {
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    if (Lnt4PerspectiveSWPointDlgProc* rollout = OpenRollout()) rollout->UpdatePickButton();
}

const wchar_t* Lnt4PerspectiveSWPoint::GetSWPointName() {
    IParamBlock2* block = GetParamBlock(0);
    const wchar_t* name = block ? block->GetStr(swpoint_name, 0) : nullptr;
    return name ? name : L"";
}

void Lnt4PerspectiveSWPoint::SetSWPointNameFromNumber(int n) {
    const wchar_t* point = GetString(PointNameStringId);
    if (IParamBlock2* block = GetParamBlock(0))
        block->SetValue(swpoint_name, 0,
                        (std::wstring(point ? point : L"Point") + std::to_wstring(n)).c_str());
}

INode* Lnt4PerspectiveSWPoint::GetSWPointRangeObject() {
    IParamBlock2* block = GetParamBlock(0);
    return block ? block->GetINode(swpoint_rangeObject, 0) : nullptr;
}

void Lnt4PerspectiveSWPoint::SetSWPointRangeObject(INode* node) {
    if (IParamBlock2* block = GetParamBlock(0))
        block->SetValue(swpoint_rangeObject, 0, static_cast<ReferenceTarget*>(node));
}

namespace {

// The block's values at t; the range node is read whatever the range type and answered.
INode* ReadSWPointBlock(Lnt4PerspectiveSWPoint& point, TimeValue t, Interval& valid,
                        SWPointValues& out) {
    IParamBlock2* block = point.GetParamBlock(0);
    if (block == nullptr) return nullptr;
    int rangeType = 0;
    block->GetValue(swpoint_rangeType, t, rangeType, valid);
    INode* rangeNode = block->GetINode(swpoint_rangeObject, t, valid);
    if (rangeType != 0) {
        out.rangeValue = 0.0f;
        out.rangeNode = rangeNode;
    } else {
        out.rangeNode = nullptr;
        block->GetValue(swpoint_rangeValue, t, out.rangeValue, valid);
    }
    block->GetValue(swpoint_fov, t, out.fov, valid);
    block->GetValue(swpoint_fovInitial, t, out.fovInitial, valid);
    block->GetValue(swpoint_fovOrtho, t, out.fovOrtho, valid);
    block->GetValue(swpoint_twist, t, out.twist, valid);
    block->GetValue(swpoint_offsetHorizontal, t, out.offsetHorizontal, valid);
    block->GetValue(swpoint_offsetVartical, t, out.offsetVartical, valid);
    block->GetValue(swpoint_fovInvert, t, out.fovInvert, valid);
    return rangeNode;
}

}  // namespace

void Lnt4PerspectiveSWPoint::GetSWPointValidity(TimeValue t, Interval& valid) {
    SWPointValues values;
    ReadSWPointBlock(*this, t, valid, values);
}

Lnt4PerspectiveSWPoint* AsSWPoint(ReferenceTarget* target) {
    if (target == nullptr || target->SuperClassID() != REF_TARGET_CLASS_ID ||
        target->ClassID() != SWPointClassID)
        return nullptr;
    return dynamic_cast<Lnt4PerspectiveSWPoint*>(target);
}

void EvaluateSWPoint(Lnt4PerspectiveSWPoint& point, TimeValue t, Interval& valid,
                     SWPointValues& out) {
    // The range object's movement changes the path whatever the range type.
    if (INode* rangeNode = ReadSWPointBlock(point, t, valid, out)) rangeNode->GetNodeTM(t, &valid);
}

std::span<ParamBlockDesc2* const> GetLnt4PerspectiveSWPointBlockDescs() {
    return perspSwPointBlockDescs;
}
