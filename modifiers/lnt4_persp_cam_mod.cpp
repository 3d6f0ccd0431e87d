#include "modifiers/lnt4_persp_cam_mod.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <gfx.h>
#include <hold.h>
#include <iColorMan.h>
#include <inode.h>
#include <ioapi.h>
#include <iparamb2.h>
#include <iparamm2.h>
#include <maxapi.h>
#include <mesh.h>
#include <modstack.h>
#include <notify.h>
#include <plugapi.h>
#include <polyobj.h>
#include <ref.h>
#include <triobj.h>

#include "frame/language.h"
#include "frame/load_chunks.h"
#include "frame/module_seams.h"
#include "frame/ref_messages_off.h"
#include "frame/scene_walk.h"
#include "frame/slot_kinds.h"
#include "frame/target_holder.h"
#include "modifiers/camera_path_display.h"
#include "modifiers/lnt4_persp_cam_mod_dlg_proc.h"
#include "modifiers/lnt4_persp_obj_mod.h"
#include "modifiers/lnt4_persp_sw_point.h"
#include "modifiers/lnt4_persp_sw_point_dlg_proc.h"
#include "modifiers/modifier_edit.h"
#include "modifiers/tri_or_poly_object.h"

namespace {

// clang-format off
ParamBlockDesc2 perspCamBlockDesc0(
    0, L"basic", 12301, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI, 0,
    9141, 12301, 0, 0, nullptr,
    perspcam_lensDistortion, L"lensDistortion", TYPE_FLOAT, P_ANIMATABLE | P_RESET_DEFAULT, 2310,
        p_default, 0.0f, p_range, -100.0, 100.0,
        p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, 1074, 1075, 0.1f, p_end,
    perspcam_falloff, L"falloff", TYPE_FLOAT, P_ANIMATABLE | P_RESET_DEFAULT, 2311,
        p_default, 0.0f, p_range, 0.0, 100.0, p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, 1072, 1073, 0.1f,
        p_end,
    perspcam_recalcNormal, L"recalcNormal", TYPE_BOOL, P_ANIMATABLE | P_RESET_DEFAULT, 2312,
        p_default, false, p_ui, TYPE_SINGLECHEKBOX, 1103, p_end,
    perspcam_offsetH, L"offsetH", TYPE_WORLD, P_ANIMATABLE | P_RESET_DEFAULT, 2313,
        p_default, 0.0f, p_range, -1000000.0, 1000000.0,
        p_ui, TYPE_SPINNER, EDITTYPE_UNIVERSE, 1118, 1082, 1.0f, p_end,
    perspcam_offsetV, L"offsetV", TYPE_WORLD, P_ANIMATABLE | P_RESET_DEFAULT, 2314,
        p_default, 0.0f, p_range, -1000000.0, 1000000.0,
        p_ui, TYPE_SPINNER, EDITTYPE_UNIVERSE, 1119, 1084, 1.0f, p_end,
    perspcam_idString, L"idString", TYPE_STRING, 0, 12300, p_default, L"", p_end,
    p_end);
// clang-format on
ParamBlockDesc2* const perspCamBlockDescs[] = {&perspCamBlockDesc0};

constexpr int CamModNameStringId = 12300;
// Interface colours of the drawn path: the switch points, the selected one, and the
// extrapolated last key in the mean of the other two ids.
constexpr int KeyColorId = 0;
constexpr int SelectedKeyColorId = 90;
constexpr int ExtraKeyColorIds[] = {41, 0};

// clang-format off
FPInterfaceDesc perspCamInterfaceDesc(
    PERSPCAM_INTERFACE_ID, L"Lnt4PerspectiveCamMod", 0, nullptr, FP_MIXIN,
    perspcam_getSWPoints, L"getSWPoints", 0, TYPE_REFTARG_TAB, 0, 0,
    perspcam_setSWPoints, L"setSWPoints", 0, TYPE_BOOL, 0, 1,
        L"swPoints", 0, TYPE_REFTARG_TAB,
    p_end);
// clang-format on

// The switch-point list before and after one change. The record holds the modifier and
// both lists' switch points through references while it is on the undo stack, so they stay
// alive; one deleted outright meanwhile comes back as an empty slot, a deleted modifier as
// nothing to do.
class SWPointRestore : public RestoreObj {
public:
    SWPointRestore(Lnt4PerspectiveCamMod& mod, const std::vector<ReferenceTarget*>& before,
                   int beforeIndex, const std::vector<ReferenceTarget*>& after, int afterIndex)
        : beforeIndex(beforeIndex), afterIndex(afterIndex) {
        modHolder.Keep(&mod);
        for (ReferenceTarget* t : before)
            this->before.Keep(t);
        for (ReferenceTarget* t : after)
            this->after.Keep(t);
    }
    void Restore(int /*isUndo*/) override { Apply(before, beforeIndex); }
    void Redo() override { Apply(after, afterIndex); }
    int Size() override { return 24; }
    std::wstring Description() override { return L"SWPointRestore"; }

private:
    void Apply(const TargetHolder& list, int index) {
        if (auto* mod = AsPerspCamMod(modHolder.GetReference(0)))
            mod->ApplySWPointList(list.Targets(), index);
    }

    TargetHolder modHolder;
    TargetHolder before;
    int beforeIndex;
    TargetHolder after;
    int afterIndex;
};

int ClampIndex(int index, std::size_t count) {
    if (count == 0) return -1;
    return std::clamp(index, 0, static_cast<int>(count) - 1);
}

// The nodes whose modifier stack holds mod.
std::vector<INode*> NodesHolding(Modifier* mod) {
    std::vector<INode*> holders;
    WalkNodes(GetCOREInterface()->GetRootNode(), [&](INode* node) {
        if (NodeHasModifier(node, mod)) holders.push_back(node);
    });
    return holders;
}

// Object modifiers leave with their camera modifier: when it leaves the camera node's
// stack (115) or the camera node leaves the scene (68).
void RemoveBoundObjMods(void* param, NotifyInfo* info) {
    auto* mod = static_cast<Lnt4PerspectiveCamMod*>(param);
    INode* cameraNode = nullptr;
    if (info->intcode == NOTIFY_PRE_MODIFIER_DELETED) {
        auto* p = static_cast<NotifyModAddDelParam*>(info->callParam);
        if (p == nullptr || p->mod != mod) return;
        cameraNode = p->node;
    } else {
        cameraNode = static_cast<INode*>(info->callParam);
        if (cameraNode == nullptr || !NodeHasModifier(cameraNode, mod)) return;
    }
    if (cameraNode == nullptr) return;
    for (Lnt4PerspectiveObjMod* objMod : CollectObjModsOfCamMod(mod, cameraNode))
        for (INode* node : NodesHolding(objMod))
            GetCOREInterface7()->DeleteModifier(*node, *objMod);
}

bool keepIdString = false;
bool cloneNotificationsRegistered = false;
constexpr int KeepIdStringCodes[] = {NOTIFY_PRE_NODES_CLONED, NOTIFY_POST_NODES_CLONED,
                                     NOTIFY_PRE_CLONE_PASS, NOTIFY_POST_CLONE_PASS};

void SetKeepIdString(void* /*param*/, NotifyInfo* info) {
    keepIdString =
        info->intcode == NOTIFY_PRE_NODES_CLONED || info->intcode == NOTIFY_PRE_CLONE_PASS;
}

void RegisterCloneNotifications() {
    if (cloneNotificationsRegistered) return;
    cloneNotificationsRegistered = true;
    for (int code : KeepIdStringCodes)
        RegisterNotification(SetKeepIdString, nullptr, code);
}

// The host interface while a camera modifier is edited.
IObjParam* editInterface = nullptr;

}  // namespace

std::vector<Lnt4PerspectiveObjMod*> CollectObjModsOfCamMod(Lnt4PerspectiveCamMod* mod,
                                                           INode* cameraNode) {
    std::vector<Lnt4PerspectiveObjMod*> found;
    for (ReferenceMaker* maker : DependentsOf(mod)) {
        auto* objMod = AsPerspObjMod(dynamic_cast<ReferenceTarget*>(maker));
        if (objMod && objMod->GetObjModCamMod() == mod &&
            (cameraNode == nullptr || objMod->GetObjModCameraNode() == cameraNode))
            found.push_back(objMod);
    }
    return found;
}

bool KeepIdStringWhileCloning() {
    return keepIdString;
}

CDescLnt4PerspectiveCamMod::~CDescLnt4PerspectiveCamMod() {
    if (!cloneNotificationsRegistered) return;
    for (int code : KeepIdStringCodes)
        UnRegisterNotification(SetKeepIdString, nullptr, code);
    cloneNotificationsRegistered = false;
}

CDescLnt4PerspectiveCamMod::CDescLnt4PerspectiveCamMod()
    : Lnt4ClassDesc({.internalName = L"Lintra4_PerspectiveCameraModifier",
                     .classId = PerspCamModClassID,
                     .superClassId = OSM_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 12300}) {}

void* CDescLnt4PerspectiveCamMod::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4PerspectiveCamMod>();
}

FPInterfaceDesc* Lnt4PerspectiveCamModInterface::GetDesc() {
    return &perspCamInterfaceDesc;
}

FPInterfaceDesc* GetLnt4PerspectiveCamModInterfaceDesc() {
    return &perspCamInterfaceDesc;
}

Lnt4PerspectiveCamMod::Lnt4PerspectiveCamMod() {
    RegisterCloneNotifications();
    cacheValid.SetEmpty();
    GetLnt4PerspectiveCamModDesc()->MakeAutoParamBlocks(this);
    Reset();
    WriteFreshIdString();
    RegisterNotification(RemoveBoundObjMods, this, NOTIFY_PRE_MODIFIER_DELETED);
    RegisterNotification(RemoveBoundObjMods, this, NOTIFY_SCENE_PRE_DELETED_NODE);
}

Lnt4PerspectiveCamMod::~Lnt4PerspectiveCamMod() {
    UnRegisterNotification(RemoveBoundObjMods, this, NOTIFY_PRE_MODIFIER_DELETED);
    UnRegisterNotification(RemoveBoundObjMods, this, NOTIFY_SCENE_PRE_DELETED_NODE);
    DeleteAllRefs();
}

void Lnt4PerspectiveCamMod::Reset() {
    cacheValid.SetEmpty();
    if (block) block->ResetAll();
    ClearSWPointSlots(1);
    auto* point = new Lnt4PerspectiveSWPoint();  // the reference below owns it
    point->SetSWPointNameFromNumber(1);
    ReplaceReference(1, point);
    selected = 0;
}

void Lnt4PerspectiveCamMod::ClearSWPointSlots(std::size_t count) {
    for (int i = 1; i < NumRefs(); ++i)
        DeleteReference(i);
    swPoints.assign(count, nullptr);
}

void Lnt4PerspectiveCamMod::WriteFreshIdString() {
    const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    char text[24];
    std::snprintf(text, sizeof text, "%08x%08x", static_cast<unsigned>(std::rand()),
                  static_cast<unsigned>(ticks));
    if (block) block->SetValue(perspcam_idString, 0, std::wstring(text, text + 16).c_str());
}

std::wstring Lnt4PerspectiveCamMod::GetIdString() {
    const wchar_t* id = block ? block->GetStr(perspcam_idString, 0) : nullptr;
    return id ? id : L"";
}

void Lnt4PerspectiveCamMod::GetClassName(MSTR& s) {
    s = StringOrEmpty(CamModNameStringId).c_str();
}

const MCHAR* Lnt4PerspectiveCamMod::GetObjectName() {
    static const std::wstring name = StringOrEmpty(CamModNameStringId);
    return name.c_str();
}

BaseInterface* Lnt4PerspectiveCamMod::GetInterface(Interface_ID id) {
    if (id == PERSPCAM_INTERFACE_ID) return static_cast<Lnt4PerspectiveCamModInterface*>(this);
    return Modifier::GetInterface(id);
}

RefTargetHandle Lnt4PerspectiveCamMod::GetReference(int i) {
    if (i == 0) return block;
    if (i >= 1 && i <= static_cast<int>(swPoints.size())) return swPoints[i - 1];
    return nullptr;
}

void Lnt4PerspectiveCamMod::SetReference(int i, RefTargetHandle target) {
    if (i == 0) {
        block = dynamic_cast<IParamBlock2*>(target);
    } else if (i >= 1 && i <= static_cast<int>(swPoints.size())) {
        swPoints[i - 1] = KeepIfOfClass(target, GetLnt4PerspectiveSWPointDesc());
        if (Lnt4PerspectiveCamModDlgProc* rollout = OpenRollout()) rollout->RefreshSWPointList();
    }
}

void Lnt4PerspectiveCamMod::BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) {
    editInterface = ip;
    BeginModifierRollouts(*this, perspCamBlockDesc0, GetLnt4PerspectiveCamModDesc(), ip, flags,
                          prev, &Lnt4PerspectiveCamModDlgProc::GetCamMod);
    SelectSWPoint(selected);
    NotifyModifierEditBegins(*this, ip);
}

void Lnt4PerspectiveCamMod::EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) {
    if (editInterface && swPointMap) {
        DestroyCPParamMap2(swPointMap);
        swPointMap = nullptr;
    }
    EndModifierEdit(*this, GetLnt4PerspectiveCamModDesc(), editInterface, ip, flags, next);
}

Lnt4PerspectiveCamModDlgProc* Lnt4PerspectiveCamMod::OpenRollout() {
    if (!editInterface || !block || block->GetMap() == nullptr) return nullptr;
    auto* proc = dynamic_cast<Lnt4PerspectiveCamModDlgProc*>(block->GetMap()->GetUserDlgProc());
    return proc && proc->GetCamMod() == this ? proc : nullptr;
}

void Lnt4PerspectiveCamMod::RefillTargetObjectList() {
    if (Lnt4PerspectiveCamModDlgProc* rollout = OpenRollout()) rollout->FillTargetObjectList();
}

INode* Lnt4PerspectiveCamMod::GetEditedCameraNode() {
    if (!editInterface) return nullptr;
    const std::vector<INode*> holders = NodesHolding(this);
    return holders.size() == 1 ? holders.front() : nullptr;
}

MSTR Lnt4PerspectiveCamMod::SubAnimName(int i) {
    if (i == 0) {
        const int nameId = block ? block->GetDesc()->local_name : 0;
        return MSTR((nameId ? StringOrEmpty(nameId) : std::wstring()).c_str());
    }
    if (i >= 1 && i <= static_cast<int>(swPoints.size()))
        return MSTR((L"POINT" + std::to_wstring(i)).c_str());
    return {};
}

IParamBlock2* Lnt4PerspectiveCamMod::GetParamBlockByID(short id) {
    return block && block->ID() == id ? block : nullptr;
}

RefResult Lnt4PerspectiveCamMod::NotifyRefChanged(const Interval& /*changeInt*/,
                                                  RefTargetHandle hTarget, PartID& /*partID*/,
                                                  RefMessage message, BOOL /*propagate*/) {
    if (message != REFMSG_CHANGE) return REF_SUCCEED;
    cacheValid.SetEmpty();
    if (hTarget == block && block) {
        const ParamID changed = block->LastNotifyParamID();
        if (changed == perspcam_offsetH || changed == perspcam_offsetV)
            if (Lnt4PerspectiveCamModDlgProc* rollout = OpenRollout())
                rollout->UpdateRolloutEnables(GetCOREInterface()->GetTime());
    }
    return REF_SUCCEED;
}

ReferenceTarget* Lnt4PerspectiveCamMod::Clone(RemapDir& remap) {
    auto* clone = new Lnt4PerspectiveCamMod();  // the remap's caller takes ownership
    {
        SuspendAll noUndo(TRUE, TRUE);
        RefMessagesOff noMessages;
        if (block) clone->ReplaceReference(0, remap.CloneRef(block));
        clone->ClearSWPointSlots(swPoints.size());
        for (std::size_t k = 0; k < swPoints.size(); ++k)
            if (swPoints[k])
                clone->ReplaceReference(static_cast<int>(k) + 1, remap.CloneRef(swPoints[k]));
        clone->selected = ClampIndex(selected, swPoints.size());
    }
    BaseClone(this, clone, remap);
    if (!keepIdString) clone->WriteFreshIdString();
    return clone;
}

IOResult Lnt4PerspectiveCamMod::Save(ISave* isave) {
    if (SaveCountChunk(isave, PerspCamCountChunk, static_cast<std::int32_t>(swPoints.size())) !=
        IO_OK)
        return IO_ERROR;
    isave->BeginChunk(PerspCamModDataChunk);
    const IOResult saved = Modifier::Save(isave);
    isave->EndChunk();
    return saved;
}

IOResult Lnt4PerspectiveCamMod::Load(ILoad* iload) {
    const IOResult r = LoadChunks(iload, [&](USHORT id) {
        if (id == PerspCamModDataChunk) return Modifier::Load(iload);
        if (id != PerspCamCountChunk) return IO_OK;
        std::int32_t n = 0;
        if (!ReadStoredCount(iload, MaxStoredSWPoints, n)) return IO_ERROR;
        ClearSWPointSlots(static_cast<std::size_t>(n));
        selected = ClampIndex(selected, swPoints.size());
        cacheValid.SetEmpty();
        return IO_OK;
    });
    if (r != IO_OK) return r;
    // The block arrives with the file's values after this.
    iload->RegisterPostLoadCallback(&resetPostLoad);
    return IO_OK;
}

void Lnt4PerspectiveCamModResetPostLoad2::proc(ILoad* /*iload*/) {
    if (mod.GetIdString().empty()) mod.WriteFreshIdString();
}

Interval Lnt4PerspectiveCamMod::LocalValidity(TimeValue t) {
    Interval valid = FOREVER;
    if (block)
        for (ParamID id :
             {perspcam_lensDistortion, perspcam_falloff, perspcam_offsetH, perspcam_offsetV})
            block->GetFloat(id, t, valid);
    if (block) block->GetInt(perspcam_recalcNormal, t, valid);
    for (ReferenceTarget* target : swPoints)
        if (Lnt4PerspectiveSWPoint* point = AsSWPoint(target)) point->GetSWPointValidity(t, valid);
    return valid;
}

void Lnt4PerspectiveCamMod::EvaluateSWPoints(TimeValue t, Interval& valid) {
    if (cacheValid.InInterval(t)) {
        valid &= cacheValid;
        return;
    }
    cacheValid = FOREVER;
    if (block) {
        block->GetValue(perspcam_lensDistortion, t, lensDistortion, cacheValid);
        block->GetValue(perspcam_falloff, t, falloff, cacheValid);
        block->GetValue(perspcam_recalcNormal, t, recalcNormal, cacheValid);
        float offsetH = 0.0f;
        float offsetV = 0.0f;
        block->GetValue(perspcam_offsetH, t, offsetH, cacheValid);
        block->GetValue(perspcam_offsetV, t, offsetV, cacheValid);
        lensDistortion *= 0.01f;
        falloff *= 0.01f;
        modifierOffset = Point2(-offsetH, -offsetV);
    }
    values.resize(swPoints.size());
    slotFilled.assign(swPoints.size(), false);
    for (std::size_t i = 0; i < swPoints.size(); ++i)
        if (Lnt4PerspectiveSWPoint* point = AsSWPoint(swPoints[i])) {
            EvaluateSWPoint(*point, t, cacheValid, values[i]);
            slotFilled[i] = true;
        }
    valid &= cacheValid;
}

PerspectiveDeformer Lnt4PerspectiveCamMod::BuildDeformer(TimeValue t, INode* cameraNode) {
    Interval ignored = FOREVER;
    EvaluateSWPoints(t, ignored);
    // An empty slot is no switch point: the path skips it.
    std::vector<SWPointValues> filled;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (slotFilled[i]) filled.push_back(values[i]);
    PerspectiveDeformer deformer;
    deformer.Build(t, std::move(filled), cameraNode, falloff, modifierOffset);
    return deformer;
}

PerspectiveDeformer Lnt4PerspectiveCamMod::DisplayedPath(TimeValue t, INode* node) {
    if (node == nullptr || !node->Selected()) return {};
    // Build answers an empty path for a node that does not evaluate to a camera.
    return BuildDeformer(t, node);
}

int Lnt4PerspectiveCamMod::SelectedKey() const {
    if (selected < 0 || selected >= static_cast<int>(swPoints.size()) || !swPoints[selected])
        return -1;
    return static_cast<int>(std::count_if(swPoints.begin(), swPoints.begin() + selected,
                                          [](ReferenceTarget* p) { return p != nullptr; }));
}

int Lnt4PerspectiveCamMod::Display(TimeValue t, INode* node, ViewExp* vpt, int /*flags*/,
                                   ModContext* /*mc*/) {
    if (vpt == nullptr) return 0;
    const PerspectiveDeformer path = DisplayedPath(t, node);
    if (path.Empty()) return 0;
    GraphicsWindow* gw = vpt->getGW();
    // The path runs through the camera's own geometry and beyond; it is drawn over all of it.
    const DWORD limits = gw->getRndLimits();
    gw->setRndLimits(limits & ~GW_Z_BUFFER);
    gw->setTransform(node->GetObjectTM(t));
    const Point3 highlight = GetUIColor(ExtraKeyColorIds[0]);
    const Point3 background = GetUIColor(ExtraKeyColorIds[1]);
    const PathColors colors{GetUIColor(KeyColorId), GetUIColor(SelectedKeyColorId),
                            (highlight + background) * 0.5f};
    DrawPerspectivePath(path, *gw, SelectedKey(), colors, GetCOREInterface()->GetRendImageAspect());
    gw->setRndLimits(limits);
    return 0;
}

void Lnt4PerspectiveCamMod::GetWorldBoundBox(TimeValue t, INode* node, ViewExp* /*vpt*/, Box3& box,
                                             ModContext* /*mc*/) {
    const PerspectiveDeformer path = DisplayedPath(t, node);
    if (path.Empty()) return;
    AddPerspectivePathToBox(path, node->GetObjectTM(t), GetCOREInterface()->GetRendImageAspect(),
                            box);
}

void Lnt4PerspectiveCamMod::ModifyObject(TimeValue t, ModContext& /*mc*/, ObjectState* os,
                                         INode* /*node*/) {
    Interval valid = FOREVER;
    EvaluateSWPoints(t, valid);
    // The camera's display follows the switch points.
    if (os && os->obj) os->obj->UpdateValidity(DISP_ATTRIB_CHAN_NUM, cacheValid);
}

void Lnt4PerspectiveCamMod::DeformObject(TimeValue t, ModContext& /*mc*/, ObjectState* os,
                                         INode* objectNode, INode* cameraNode) {
    if (objectNode == nullptr || cameraNode == nullptr || objectNode->IsGroupHead()) return;
    if (os == nullptr || os->obj == nullptr) return;
    const PerspectiveDeformer deformer = BuildDeformer(t, cameraNode);

    PolyObject* poly = nullptr;
    TriObject* tri = nullptr;
    bool converted = false;
    GetTriOrPolyObject(t, *os, poly, tri, converted);
    if (poly == nullptr && tri == nullptr) return;

    const bool enabled = IsEnabled() != FALSE;
    if (tri) {
        Mesh& mesh = tri->GetMesh();
        MeshNormalSpec* normals = mesh.GetSpecifiedNormals();
        if (enabled) {
            if (normals && recalcNormal == 0) {
                normals->SetParent(&mesh);
                normals->CheckNormals();
                normals->SetParent(nullptr);
                normals->SetFlag(MESH_NORMAL_MODIFIER_SUPPORT);
            } else if (normals) {
                normals->ClearAndFree();
            }
            deformer.DeformMesh(mesh, lensDistortion);
        } else if (normals && normals->GetFlag(MESH_NORMAL_NORMALS_BUILT)) {
            normals->SetFlag(MESH_NORMAL_MODIFIER_SUPPORT);
        }
    } else if (enabled) {
        MNMesh& mesh = poly->GetMesh();
        if (recalcNormal == 0) {
            mesh.SpecifyNormals();
            if (MNNormalSpec* normals = mesh.GetSpecifiedNormals()) {
                normals->SetParent(&mesh);
                normals->CheckNormals();
                normals->SetParent(nullptr);
            }
        } else {
            mesh.ClearSpecifiedNormals();
        }
        deformer.DeformMNMesh(mesh, lensDistortion);
    }

    if (converted) {
        os->obj = tri;
        tri->UnlockObject();
    }
    Interval valid = cacheValid;
    cameraNode->GetObjectTM(t, &valid);
    os->obj->UpdateValidity(GEOM_CHAN_NUM, valid);
}

void Lnt4PerspectiveCamMod::ApplySWPointList(const std::vector<ReferenceTarget*>& list, int index) {
    {
        SuspendAll noUndo(TRUE, TRUE);
        RefMessagesOff noMessages;
        // The target list's switch points stay alive while the slots are refilled.
        TargetHolder keep;
        for (ReferenceTarget* t : list)
            keep.Keep(t);
        ClearSWPointSlots(list.size());
        for (std::size_t k = 0; k < list.size(); ++k)
            if (list[k]) ReplaceReference(static_cast<int>(k) + 1, list[k]);
        SelectSWPoint(index);
        if (Lnt4PerspectiveCamModDlgProc* rollout = OpenRollout()) rollout->RefreshSWPointList();
    }
    cacheValid.SetEmpty();
    NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    for (ReferenceTarget* t : swPoints)
        if (t) t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

void Lnt4PerspectiveCamMod::SetSWPointList(const std::vector<ReferenceTarget*>& list, int index) {
    // An entry of another class would be read as a switch point: it becomes an empty slot.
    std::vector<ReferenceTarget*> checked;
    checked.reserve(list.size());
    for (ReferenceTarget* t : list)
        checked.push_back(AsSWPoint(t));
    const int newIndex = ClampIndex(index, checked.size());
    auto record = std::make_unique<SWPointRestore>(*this, swPoints, selected, checked, newIndex);
    record->Redo();
    if (theHold.Holding()) theHold.Put(record.release());
}

void Lnt4PerspectiveCamMod::SelectSWPoint(int index) {
    selected = ClampIndex(index, swPoints.size());
    if (editInterface && OpenRollout()) {
        Lnt4PerspectiveSWPoint* point =
            selected >= 0 ? AsSWPoint(swPoints[static_cast<std::size_t>(selected)]) : nullptr;
        if (point) {
            ShowSWPointRollout(point, editInterface, swPointMap);
        } else if (swPointMap) {
            // Nothing to show for an empty slot or an empty list.
            DestroyCPParamMap2(swPointMap);
            swPointMap = nullptr;
        }
        const TimeValue t = GetCOREInterface()->GetTime();
        NotifyDependents(Interval(t, t), PART_ALL, REFMSG_MOD_DISPLAY_ON);
    }
}

Tab<ReferenceTarget*>* Lnt4PerspectiveCamMod::getSWPoints() {
    scriptSWPoints.ZeroCount();
    for (ReferenceTarget* point : swPoints)
        scriptSWPoints.Append(1, &point);
    return &scriptSWPoints;
}

bool Lnt4PerspectiveCamMod::setSWPoints(Tab<ReferenceTarget*>* points) {
    std::vector<ReferenceTarget*> list;
    for (int k = 0; points && k < points->Count(); ++k)
        list.push_back((*points)[k]);
    SetSWPointList(list, 0);
    return true;
}

Lnt4PerspectiveCamMod* AsPerspCamMod(ReferenceTarget* target) {
    if (target == nullptr || target->SuperClassID() != OSM_CLASS_ID ||
        target->ClassID() != PerspCamModClassID)
        return nullptr;
    return dynamic_cast<Lnt4PerspectiveCamMod*>(target);
}

std::span<ParamBlockDesc2* const> GetLnt4PerspectiveCamModBlockDescs() {
    return perspCamBlockDescs;
}
