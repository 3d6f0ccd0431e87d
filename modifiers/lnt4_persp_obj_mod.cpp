#include "modifiers/lnt4_persp_obj_mod.h"

#include <hold.h>
#include <inode.h>
#include <iparamb2.h>
#include <iparamm2.h>
#include <maxapi.h>
#include <modstack.h>
#include <notify.h>
#include <plugapi.h>
#include <ref.h>
#include <tab.h>
#include <windows.h>

#include "frame/delay_callback.h"
#include "frame/language.h"
#include "frame/module_seams.h"
#include "frame/slot_kinds.h"
#include "modifiers/lnt4_persp_cam_mod.h"
#include "modifiers/modifier_edit.h"

namespace {

// clang-format off
ParamBlockDesc2 perspObjBlockDesc0(
    0, L"basic", 0, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI, 0,
    9143, 12501, 0, 0, nullptr,
    perspobj_cameraNode, L"cameraNode", TYPE_INODE, 0, 2511, p_end,
    p_end);
// clang-format on
ParamBlockDesc2* const perspObjBlockDescs[] = {&perspObjBlockDesc0};

constexpr int ObjModNameStringId = 12500;
constexpr int CamModRef = 1;
constexpr int RebindCodes[] = {NOTIFY_POST_CLONE_PASS, NOTIFY_SCENE_UNDO, NOTIFY_SCENE_REDO};

// The host interface while an object modifier is edited; one modify panel, so one at a time.
IObjParam* objModEditInterface = nullptr;

void RebindObjMod(void* param, NotifyInfo* /*info*/) {
    static_cast<Lnt4PerspectiveObjMod*>(param)->Rebind();
}

}  // namespace

CDescLnt4PerspectiveObjMod::CDescLnt4PerspectiveObjMod()
    : Lnt4ClassDesc({.internalName = L"Lintra4_PerspectiveObjectModifier",
                     .classId = PerspObjModClassID,
                     .superClassId = WSM_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 12500}) {}

void* CDescLnt4PerspectiveObjMod::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4PerspectiveObjMod>();
}

Lnt4PerspectiveObjMod::Lnt4PerspectiveObjMod() {
    GetLnt4PerspectiveObjModDesc()->MakeAutoParamBlocks(this);
    if (block) block->ResetAll();
    for (int code : RebindCodes)
        RegisterNotification(RebindObjMod, this, code);
}

Lnt4PerspectiveObjMod::~Lnt4PerspectiveObjMod() {
    for (int code : RebindCodes)
        UnRegisterNotification(RebindObjMod, this, code);
    DeleteAllRefs();
}

void Lnt4PerspectiveObjMod::GetClassName(MSTR& s) {
    s = StringOrEmpty(ObjModNameStringId).c_str();
}

const MCHAR* Lnt4PerspectiveObjMod::GetObjectName() {
    static const std::wstring name = StringOrEmpty(ObjModNameStringId);
    return name.c_str();
}

void Lnt4PerspectiveObjMod::BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) {
    objModEditInterface = ip;
    BeginModifierRollouts(*this, perspObjBlockDesc0, GetLnt4PerspectiveObjModDesc(), ip, flags,
                          prev, &Lnt4PerspectiveObjModDlgProc::GetObjMod);
    NotifyModifierEditBegins(*this, ip);
}

void Lnt4PerspectiveObjMod::EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) {
    EndModifierEdit(*this, GetLnt4PerspectiveObjModDesc(), objModEditInterface, ip, flags, next);
}

RefTargetHandle Lnt4PerspectiveObjMod::GetReference(int i) {
    if (i == 0) return block;
    if (i == CamModRef) return camMod;
    return nullptr;
}

void Lnt4PerspectiveObjMod::SetReference(int i, RefTargetHandle target) {
    if (i == 0)
        block = dynamic_cast<IParamBlock2*>(target);
    else if (i == CamModRef)
        camMod = KeepIfOfClass(target, GetLnt4PerspectiveCamModDesc());
}

IParamBlock2* Lnt4PerspectiveObjMod::GetParamBlockByID(short id) {
    return block && block->ID() == id ? block : nullptr;
}

RefResult Lnt4PerspectiveObjMod::NotifyRefChanged(const Interval& /*changeInt*/,
                                                  RefTargetHandle /*hTarget*/, PartID& /*partID*/,
                                                  RefMessage /*message*/, BOOL /*propagate*/) {
    return REF_SUCCEED;
}

ReferenceTarget* Lnt4PerspectiveObjMod::Clone(RemapDir& remap) {
    auto* clone = new Lnt4PerspectiveObjMod();  // the remap's caller takes ownership
    {
        SuspendAll noUndo(TRUE, TRUE);
        if (block) clone->ReplaceReference(0, remap.CloneRef(block));
        // The clone shares the camera modifier.
        clone->ReplaceReference(CamModRef, camMod);
    }
    BaseClone(this, clone, remap);
    return clone;
}

Interval Lnt4PerspectiveObjMod::LocalValidity(TimeValue t) {
    Interval valid = FOREVER;
    if (block) block->GetINode(perspobj_cameraNode, t, valid);
    return valid;
}

void Lnt4PerspectiveObjMod::ModifyObject(TimeValue t, ModContext& mc, ObjectState* os,
                                         INode* node) {
    Lnt4PerspectiveCamMod* mod = GetObjModCamMod();
    INode* cameraNode = GetObjModCameraNode();
    if (mod && cameraNode && os && node) mod->DeformObject(t, mc, os, node, cameraNode);
}

Lnt4PerspectiveCamMod* Lnt4PerspectiveObjMod::GetObjModCamMod() {
    return AsPerspCamMod(camMod);
}

INode* Lnt4PerspectiveObjMod::GetObjModCameraNode() {
    return block ? block->GetINode(perspobj_cameraNode, 0) : nullptr;
}

void Lnt4PerspectiveObjMod::BindObjMod(Lnt4PerspectiveCamMod* mod, INode* cameraNode) {
    ReplaceReference(CamModRef, mod);
    if (block) block->SetValue(perspobj_cameraNode, 0, static_cast<ReferenceTarget*>(cameraNode));
}

void Lnt4PerspectiveObjMod::Rebind() {
    Lnt4PerspectiveCamMod* old = GetObjModCamMod();
    INode* cameraNode = GetObjModCameraNode();
    if (old == nullptr || cameraNode == nullptr) return;
    auto* derived = dynamic_cast<IDerivedObject*>(cameraNode->GetObjectRef());
    if (derived == nullptr) return;
    const int count = derived->NumModifiers();
    for (int i = 0; i < count; ++i)
        if (derived->GetModifier(i) == old) return;
    const std::wstring id = old->GetIdString();
    for (int i = 0; i < count; ++i)
        if (Lnt4PerspectiveCamMod* candidate = AsPerspCamMod(derived->GetModifier(i));
            candidate && candidate->GetIdString() == id) {
            BindObjMod(candidate, cameraNode);
            candidate->RefillTargetObjectList();
            return;
        }
}

INT_PTR Lnt4PerspectiveObjModDlgProc::DlgProc(TimeValue /*t*/, IParamMap2* /*map*/, HWND hWnd,
                                              UINT msg, WPARAM wParam, LPARAM /*lParam*/) {
    switch (msg) {
        case WM_INITDIALOG:
            dialog = hWnd;
            ShowCameraName();
            return TRUE;
        case WM_DESTROY:
            dialog = nullptr;
            return FALSE;
        case WM_COMMAND: {
            if (LOWORD(wParam) != SelectCameraId) return FALSE;
            Lnt4PerspectiveCamMod* camMod = mod ? mod->GetObjModCamMod() : nullptr;
            INode* cameraNode = mod ? mod->GetObjModCameraNode() : nullptr;
            // Later, from the hidden window: the modify panel must not change the edited
            // object inside this rollout's own message.
            if (camMod && cameraNode) PostSetCurEditObject(1, camMod, cameraNode);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

void Lnt4PerspectiveObjModDlgProc::SetThing(ReferenceTarget* m) {
    mod = AsPerspObjMod(m);
    ShowCameraName();
}

void Lnt4PerspectiveObjModDlgProc::ShowCameraName() {
    if (!dialog) return;
    INode* cameraNode = mod ? mod->GetObjModCameraNode() : nullptr;
    SetDlgItemTextW(dialog, CameraNameId, cameraNode ? cameraNode->GetName() : L"(none)");
}

Lnt4PerspectiveObjMod* AsPerspObjMod(ReferenceTarget* target) {
    if (target == nullptr || target->SuperClassID() != WSM_CLASS_ID ||
        target->ClassID() != PerspObjModClassID)
        return nullptr;
    return dynamic_cast<Lnt4PerspectiveObjMod*>(target);
}

std::span<ParamBlockDesc2* const> GetLnt4PerspectiveObjModBlockDescs() {
    return perspObjBlockDescs;
}
