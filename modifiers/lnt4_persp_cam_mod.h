#pragma once
// The perspective camera modifier: put on a camera, it holds the switch points of a
// perspective deformation and deforms, through the object modifiers bound to it, the
// objects as seen from that camera.

#include <span>
#include <string>
#include <vector>

#include <ifnpub.h>
#include <ioapi.h>
#include <object.h>
#include <point2.h>

#include "frame/lnt4_class_desc.h"
#include "modifiers/switch_point_deformer.h"

class IParamBlock2;
class IParamMap2;
class Lnt4PerspectiveCamModDlgProc;
class Lnt4PerspectiveObjMod;
class Lnt4PerspectiveSWPoint;
class ParamBlockDesc2;

// Parameter ids of block "basic".
enum PerspCamParamId : int {
    perspcam_lensDistortion = 0,
    perspcam_falloff = 1,
    perspcam_recalcNormal = 2,
    perspcam_offsetH = 3,
    perspcam_offsetV = 4,
    perspcam_idString = 5,
};

inline constexpr Class_ID PerspCamModClassID(0x21651fed, 0x2512351c);
// The scripting interface: fn 0 "getSWPoints", fn 1 "setSWPoints".
inline constexpr Interface_ID PERSPCAM_INTERFACE_ID(0x5940011F, 0x5D1D5843);

enum : FunctionID {
    perspcam_getSWPoints = 0,
    perspcam_setSWPoints = 1,
};

class CDescLnt4PerspectiveCamMod : public Lnt4ClassDesc {
public:
    CDescLnt4PerspectiveCamMod();
    // Leaves the clone notifications the first camera modifier registered.
    ~CDescLnt4PerspectiveCamMod() override;
    void* Create(BOOL loading) override;
};

// While nodes are cloned (between notifications 159 or 161 and 160 or 162) a cloned camera
// modifier keeps its source's idString, so that cloned object modifiers rebind to it.
bool KeepIdStringWhileCloning();

// Chunks of a camera modifier's data: the switch point count, then the host's modifier data.
inline constexpr USHORT PerspCamCountChunk = 0x4000;
inline constexpr USHORT PerspCamModDataChunk = 0x4001;
// A stored count beyond this fails the load: no scene holds that many switch points.
inline constexpr int MaxStoredSWPoints = 65536;

class Lnt4PerspectiveCamMod;

// Gives a loaded camera modifier without an idString a fresh one once the whole file
// has loaded (its block arrives after its own data).
class Lnt4PerspectiveCamModResetPostLoad2 : public PostLoadCallback {
public:
    explicit Lnt4PerspectiveCamModResetPostLoad2(Lnt4PerspectiveCamMod& mod) : mod(mod) {}
    void proc(ILoad* iload) override;
    int Priority() override { return 5; }

private:
    Lnt4PerspectiveCamMod& mod;
};

// The scripting interface's descriptor; the class list binds it to the class descriptor, so
// scripts and the host find it through the class.
FPInterfaceDesc* GetLnt4PerspectiveCamModInterfaceDesc();

class Lnt4PerspectiveCamModInterface : public FPMixinInterface {
public:
    FPInterfaceDesc* GetDesc() override;
};

class Lnt4PerspectiveCamMod : public Modifier, public Lnt4PerspectiveCamModInterface {
public:
    Lnt4PerspectiveCamMod();
    ~Lnt4PerspectiveCamMod() override;

    Class_ID ClassID() override { return PerspCamModClassID; }
    SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
    void GetClassName(MSTR& s) override;
    const MCHAR* GetObjectName() override;
    void DeleteThis() override { delete this; }
    BaseInterface* GetInterface(Interface_ID id) override;
    using Modifier::GetInterface;

    // Opens the block's rollout with its list procedure; the camera's display follows.
    void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev = nullptr) override;
    void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next = nullptr) override;

    int NumRefs() override { return static_cast<int>(swPoints.size()) + 1; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle target) override;
    int NumSubs() override { return NumRefs(); }
    Animatable* SubAnim(int i) override { return GetReference(i); }
    MSTR SubAnimName(int i) override;
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? block : nullptr; }
    IParamBlock2* GetParamBlockByID(short id) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    ReferenceTarget* Clone(RemapDir& remap) override;
    // The switch points themselves are references: the host saves and sets them.
    IOResult Save(ISave* isave) override;
    // A count below 0 or above MaxStoredSWPoints fails the load.
    IOResult Load(ILoad* iload) override;

    // While the camera node is selected: the view frame of every switch point and the paths
    // of the frame corners, drawn over the scene.
    int Display(TimeValue t, INode* node, ViewExp* vpt, int flags, ModContext* mc) override;
    void GetWorldBoundBox(TimeValue t, INode* node, ViewExp* vpt, Box3& box,
                          ModContext* mc) override;

    Interval LocalValidity(TimeValue t) override;
    ChannelMask ChannelsUsed() override { return 0; }
    ChannelMask ChannelsChanged() override { return DISP_ATTRIB_CHANNEL; }
    void ModifyObject(TimeValue t, ModContext& mc, ObjectState* os, INode* node) override;

    // The scripting functions: the switch points by slot (the table stays valid until the
    // next call), and SetSWPointList on a table (null for none), selecting the first.
    Tab<ReferenceTarget*>* getSWPoints();
    bool setSWPoints(Tab<ReferenceTarget*>* points);

    BEGIN_FUNCTION_MAP
    FN_0(perspcam_getSWPoints, TYPE_REFTARG_TAB, getSWPoints)
    FN_1(perspcam_setSWPoints, TYPE_BOOL, setSWPoints, TYPE_REFTARG_TAB)
    END_FUNCTION_MAP

    // The switch points by slot; empty slots are null.
    const std::vector<ReferenceTarget*>& SWPoints() const { return swPoints; }
    // Replaces the list (entries that are not switch points become empty slots) as one
    // undoable change, selecting index.
    void SetSWPointList(const std::vector<ReferenceTarget*>& list, int index);
    // Clamped to the list; -1 for an empty list.
    void SelectSWPoint(int index);
    int SelectedSWPoint() const { return selected; }
    std::wstring GetIdString();
    // While edited, the one node whose stack holds this modifier; null otherwise.
    INode* GetEditedCameraNode();
    // The procedure of the open rollout, or null.
    Lnt4PerspectiveCamModDlgProc* OpenRollout();
    // The open rollout lists the bound objects again (after bindings changed).
    void RefillTargetObjectList();

    // Reads the parameters and switch points at t into the cache and narrows valid by it.
    void EvaluateSWPoints(TimeValue t, Interval& valid);
    // Deforms the object of the object state as the camera node sees it.
    void DeformObject(TimeValue t, ModContext& mc, ObjectState* os, INode* objectNode,
                      INode* cameraNode);
    // A deformer of the path at t for the camera node.
    PerspectiveDeformer BuildDeformer(TimeValue t, INode* cameraNode);

    // Puts the list in place of the current one without an undo record (what undo and
    // redo of SetSWPointList do).
    void ApplySWPointList(const std::vector<ReferenceTarget*>& list, int index);

private:
    friend class Lnt4PerspectiveCamModResetPostLoad2;
    // The path shown for a selected camera node at t; empty for any other node.
    PerspectiveDeformer DisplayedPath(TimeValue t, INode* node);
    // The key of the selected switch point (empty slots have none), or -1.
    int SelectedKey() const;
    void Reset();
    // Releases every switch point and leaves count empty slots.
    void ClearSWPointSlots(std::size_t count);
    void WriteFreshIdString();

    Lnt4PerspectiveCamModResetPostLoad2 resetPostLoad{*this};

    IParamBlock2* block = nullptr;
    IParamMap2* swPointMap = nullptr;        // the selected switch point's rollout while edited
    std::vector<ReferenceTarget*> swPoints;  // reference k + 1 is slot k
    Tab<ReferenceTarget*> scriptSWPoints;    // what getSWPoints last handed out
    int selected = 0;

    Interval cacheValid;  // empty until evaluated
    float lensDistortion = 0.0f;
    float falloff = 0.0f;
    int recalcNormal = 0;
    Point2 modifierOffset;
    std::vector<SWPointValues> values;  // one per slot
    std::vector<bool> slotFilled;       // whether values[i] came from a switch point
};

// Every object modifier bound to mod through the camera node (any node when null).
std::vector<Lnt4PerspectiveObjMod*> CollectObjModsOfCamMod(Lnt4PerspectiveCamMod* mod,
                                                           INode* cameraNode);

// Whether the target is a perspective camera modifier (superclass and class id).
Lnt4PerspectiveCamMod* AsPerspCamMod(ReferenceTarget* target);

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4PerspectiveCamModBlockDescs();
