#pragma once
// The select edge modifier: writes the object's selected edges as marks into a map channel,
// which the line effect reads to draw them as selected edges.

#include <span>
#include <string>

#include <iparamb2.h>
#include <object.h>

#include "frame/lnt4_class_desc.h"

class IParamBlock2;
class Mesh;
class MNMesh;
class ParamBlockDesc2;

enum SelectEdgeParamId : int { selectedge_mapChannel = 0, selectedge_applyBoundaryOnly = 1 };

class CDescLnt4SelectEdgeMod : public Lnt4ClassDesc {
public:
    CDescLnt4SelectEdgeMod();
    void* Create(BOOL loading) override;
};

class Lnt4SelectEdgeMod : public Modifier {
public:
    Lnt4SelectEdgeMod();
    ~Lnt4SelectEdgeMod() override;

    Class_ID ClassID() override;
    void GetClassName(MSTR& s) override;
    const MCHAR* GetObjectName() override;
    void DeleteThis() override { delete this; }

    // Shows the block's rollout (map channel and boundary switch); the dependents hear that
    // editing begins.
    void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev = nullptr) override;
    void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next = nullptr) override;

    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? block : nullptr; }
    void SetReference(int i, RefTargetHandle target) override;
    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override { return GetReference(i); }
    MSTR SubAnimName(int i) override;
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? block : nullptr; }
    IParamBlock2* GetParamBlockByID(short id) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    ReferenceTarget* Clone(RemapDir& remap) override;

    ChannelMask ChannelsUsed() override { return SELECT_CHANNEL; }
    ChannelMask ChannelsChanged() override {
        return TOPO_CHANNEL | GEOM_CHANNEL | TEXMAP_CHANNEL | SELECT_CHANNEL;
    }
    Class_ID InputType() override { return mapObjectClassID; }
    void ModifyObject(TimeValue t, ModContext& mc, ObjectState* os, INode* node) override;

private:
    IParamBlock2* block = nullptr;
};

// Rebuilds the channel of a triangle mesh from its selection, with the marks of the
// selected edges (only the outline of the selected area with boundaryOnly).
void WriteSelectEdgeMarks(Mesh& mesh, int channel, bool boundaryOnly);
// The same for a polygon mesh.
void WriteSelectEdgeMarks(MNMesh& mesh, int channel, bool boundaryOnly);

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4SelectEdgeModBlockDescs();
