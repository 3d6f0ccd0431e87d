#pragma once
// The perspective object modifier: a world-space modifier that lets a perspective camera
// modifier deform one object as that camera sees it. Its rollout (dialog 9143) names the
// camera node and opens the camera's modifier.

#include <span>
#include <string>

#include <iparamm2.h>
#include <object.h>

#include "frame/lnt4_class_desc.h"

class IParamBlock2;
class Lnt4PerspectiveCamMod;
class ParamBlockDesc2;

enum PerspObjParamId : int { perspobj_cameraNode = 0 };

inline constexpr Class_ID PerspObjModClassID(0x0c253c2a, 0x649c3c79);

class CDescLnt4PerspectiveObjMod : public Lnt4ClassDesc {
public:
    CDescLnt4PerspectiveObjMod();
    void* Create(BOOL loading) override;
};

class Lnt4PerspectiveObjMod : public WSModifier {
public:
    Lnt4PerspectiveObjMod();
    ~Lnt4PerspectiveObjMod() override;

    Class_ID ClassID() override { return PerspObjModClassID; }
    void GetClassName(MSTR& s) override;
    const MCHAR* GetObjectName() override;
    void DeleteThis() override { delete this; }

    // Opens the block's rollout with its procedure; the dependents hear that editing begins.
    void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev = nullptr) override;
    void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next = nullptr) override;

    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle target) override;
    int NumSubs() override { return 2; }
    Animatable* SubAnim(int i) override { return GetReference(i); }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? block : nullptr; }
    IParamBlock2* GetParamBlockByID(short id) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    ReferenceTarget* Clone(RemapDir& remap) override;

    Interval LocalValidity(TimeValue t) override;
    ChannelMask ChannelsUsed() override { return TOPO_CHANNEL | GEOM_CHANNEL; }
    ChannelMask ChannelsChanged() override { return TOPO_CHANNEL | GEOM_CHANNEL; }
    void ModifyObject(TimeValue t, ModContext& mc, ObjectState* os, INode* node) override;

    Lnt4PerspectiveCamMod* GetObjModCamMod();
    INode* GetObjModCameraNode();
    void BindObjMod(Lnt4PerspectiveCamMod* camMod, INode* cameraNode);
    // After a clone, undo or redo: a camera modifier that left the camera node is replaced
    // by the one there with the same idString.
    void Rebind();

private:
    IParamBlock2* block = nullptr;
    ReferenceTarget* camMod = nullptr;
};

// The rollout: the bound camera node's name, and "Select Camera", which makes the camera's
// modifier the one the modify panel edits.
class Lnt4PerspectiveObjModDlgProc : public ParamMap2UserDlgProc {
public:
    static constexpr int CameraNameId = 1100;
    static constexpr int SelectCameraId = 1101;

    explicit Lnt4PerspectiveObjModDlgProc(Lnt4PerspectiveObjMod* mod) : mod(mod) {}

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override { delete this; }
    // Another object modifier takes over the open rollout.
    void SetThing(ReferenceTarget* m) override;

    Lnt4PerspectiveObjMod* GetObjMod() const { return mod; }
    HWND Window() const { return dialog; }

private:
    void ShowCameraName();

    Lnt4PerspectiveObjMod* mod;
    HWND dialog = nullptr;
};

// Whether the target is a perspective object modifier (superclass and class id).
Lnt4PerspectiveObjMod* AsPerspObjMod(ReferenceTarget* target);

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4PerspectiveObjModBlockDescs();
