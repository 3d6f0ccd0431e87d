#pragma once
// The normal copy modifier: gives an object the normals of a source object of the same
// mesh structure, into its explicit normals and/or a map channel.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include <iparamb2.h>
#include <mesh.h>
#include <mnmesh.h>
#include <object.h>

#include "frame/lnt4_class_desc.h"

class IParamBlock2;
class ParamBlockDesc2;

enum NormcpyParamId : int {
    normcpy_object = 0,
    normcpy_geomEnable = 1,
    normcpy_geomBlend = 2,
    normcpy_mapchEnable = 3,
    normcpy_mapchBlend = 4,
    normcpy_mapchChannel = 5,
    normcpy_dispGeomEnable = 6,
    normcpy_dispMapchEnable = 7,
    normcpy_dispLength = 8,
};

// What one application of the modifier last found.
enum class NormcpyStatus : int { NotEvaluated = 0, NoSource = 1, Mismatch = 2, Possible = 3 };

class LocalDisplayData : public LocalModData {
public:
    LocalModData* Clone() override { return new LocalDisplayData(); }
    int showGeometry = 0;
    int showMapChannel = 0;
    NormcpyStatus status = NormcpyStatus::NotEvaluated;
};

class CDescLnt4NormcpyMod : public Lnt4ClassDesc {
public:
    CDescLnt4NormcpyMod();
    void* Create(BOOL loading) override;
};

// The chunk of a normal copy modifier's data: the host's modifier data.
inline constexpr USHORT NormcpyModDataChunk = 0x1000;

class Lnt4NormcpyMod : public Modifier {
public:
    Lnt4NormcpyMod();
    ~Lnt4NormcpyMod() override;

    Class_ID ClassID() override;
    void GetClassName(MSTR& s) override;
    const MCHAR* GetObjectName() override;
    void DeleteThis() override { delete this; }

    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? block : nullptr; }
    void SetReference(int i, RefTargetHandle target) override;
    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override { return GetReference(i); }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? block : nullptr; }
    IParamBlock2* GetParamBlockByID(short id) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    ReferenceTarget* Clone(RemapDir& remap) override;
    IOResult Save(ISave* isave) override;
    // Skips chunks it does not know; stops at the first error.
    IOResult Load(ILoad* iload) override;

    Interval LocalValidity(TimeValue t) override;
    ChannelMask ChannelsUsed() override { return TOPO_CHANNEL | GEOM_CHANNEL | TEXMAP_CHANNEL; }
    ChannelMask ChannelsChanged() override { return TOPO_CHANNEL | GEOM_CHANNEL | TEXMAP_CHANNEL; }
    Class_ID InputType() override { return mapObjectClassID; }
    void ModifyObject(TimeValue t, ModContext& mc, ObjectState* os, INode* node) override;

    // The rollout and the viewport display work only between these two.
    void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev = nullptr) override;
    void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next = nullptr) override;
    // Draws the copied normals of a selected application while edited; answers 0.
    int Display(TimeValue t, INode* node, ViewExp* vpt, int flags, ModContext* mc) override;
    void GetWorldBoundBox(TimeValue t, INode* node, ViewExp* vpt, Box3& box,
                          ModContext* mc) override;

    // Whether this is the modifier the command panel edits.
    bool IsEdited() const;
    // The rollout's status text from the edited applications' last evaluation.
    void RefreshStatusText();

private:
    // The application's display data when it is to be drawn: edited, node selected.
    LocalDisplayData* DisplayDataOf(INode* node, ModContext* mc) const;

    // The source's normals at t: 0 none, 1 triangle-mesh normals, 2 polygon-mesh normals.
    int UpdateSourceNormals(TimeValue t, INode* source);
    void ResetSourceCache();

    IParamBlock2* block = nullptr;
    int sourceKind = 0;
    MeshNormalSpec triNormals;
    MNNormalSpec polyNormals;
    Interval sourceValid;  // NEVER until read
    std::vector<int> normalMap;
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4NormcpyModBlockDescs();
