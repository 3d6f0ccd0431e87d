#pragma once
// A line set: which objects and materials a line effect draws lines for, which edge kinds
// each half (visible, hidden) draws, with which brushes, and which reductions thin the
// lines with distance. At render time it fills three engine records.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include <iparamb2.h>
#include <ref.h>
#include <tab.h>

#include "engine/connection_settings.h"
#include "engine/detection_settings.h"
#include "engine/draw_settings.h"
#include "engine/half.h"
#include "frame/lnt4_class_desc.h"

class INode;
class IParamBlock2;
class IParamMap2;
class Lnt4Brush;
class Lnt4LineReduction;
class Lnt4LinesetBasicDlgProc;
class Mtl;
class ParamBlockDesc2;

class CDescLnt4Lineset : public Lnt4ClassDesc {
public:
    CDescLnt4Lineset();
    void* Create(BOOL loading) override;
};

// Reference layout. Each half holds its main brush, the specific brushes of edge kinds 0
// to 9 and its size and alpha reductions; the six parameter blocks come first.
struct Lnt4LinesetRefsDef {
    static constexpr int BlockRefCount = 6;
    static constexpr int VisibleBase = 6;
    static constexpr int HiddenBase = 19;
    static constexpr int MainBrushSlot = 0;
    static constexpr int SpecificBrushSlot = 1;  // + kind
    static constexpr int SizeReductionSlot = 11;
    static constexpr int AlphaReductionSlot = 12;
    static constexpr int HalfRefCount = 13;
    static constexpr int RefCount = 32;

    static constexpr int HalfBase(Lnt4Lib::Half half) {
        return half == Lnt4Lib::Half::Visible ? VisibleBase : HiddenBase;
    }
};

// The half a stored or shown index names (0 visible, 1 hidden); none for any other index.
constexpr std::optional<Lnt4Lib::Half> HalfOfIndex(int index) {
    if (index == Lnt4Lib::Index(Lnt4Lib::Half::Visible)) return Lnt4Lib::Half::Visible;
    if (index == Lnt4Lib::Index(Lnt4Lib::Half::Hidden)) return Lnt4Lib::Half::Hidden;
    return std::nullopt;
}

class Lnt4Lineset : public ReferenceTarget, public Lnt4LinesetRefsDef {
public:
    // A line set made for loading gets its sub-objects and attribute from the file.
    explicit Lnt4Lineset(int loading);
    ~Lnt4Lineset() override;

    bool CreatedForLoading() const { return createdForLoading; }

    Class_ID ClassID() override;
    SClass_ID SuperClassID() override;
    void GetClassName(MSTR& s) override;
    void DeleteThis() override { delete this; }

    int NumRefs() override { return RefCount; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle target) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // Editors of brushes and reductions no line effect reaches any more are closed.
    void RefDeleted() override;
    void RefDeletedUndoRedo() override;

    int NumSubs() override { return RefCount; }
    Animatable* SubAnim(int i) override { return GetReference(i); }
    MSTR SubAnimName(int i) override;
    int NumParamBlocks() override { return BlockRefCount; }
    IParamBlock2* GetParamBlock(int i) override;
    IParamBlock2* GetParamBlockByID(short id) override;

    ReferenceTarget* Clone(RemapDir& remap) override;

    // The "name" parameter.
    std::wstring GetName();
    // "Set" followed by n.
    void SetNumberedName(int n);

    // Entries of "objects" and "mtls", read at time 0.
    Tab<INode*> GetObjects();
    Tab<Mtl*> GetMaterials();
    void AddObjects(const Tab<INode*>& nodes);
    void AddMaterials(const Tab<Mtl*>& mtls);
    // Rewrites the list without the given entries and without empty ones.
    void RemoveObjects(const Tab<INode*>& nodes);
    void RemoveMaterials(const Tab<Mtl*>& mtls);
    bool HasTargets(TimeValue t);

    // Null outside the ranges (kind 0 to 9, reduction 0 size / 1 alpha) or when the
    // reference holds no object of the right class.
    Lnt4Brush* GetMainBrush(Lnt4Lib::Half half);
    Lnt4Brush* GetSpecificBrush(Lnt4Lib::Half half, int kind);
    Lnt4LineReduction* GetReduction(Lnt4Lib::Half half, int index);
    void SetMainBrush(Lnt4Lib::Half half, Lnt4Brush* brush);
    void SetSpecificBrush(Lnt4Lib::Half half, int kind, Lnt4Brush* brush);
    void SetReduction(Lnt4Lib::Half half, int index, Lnt4LineReduction* reduction);

    // The brush that draws the kind in the half at t, or null when it is not drawn.
    Lnt4Brush* GetEdgeBrush(Lnt4Lib::Half half, int kind, TimeValue t);
    // The distinct brushes in use, in order of first use over kinds 0 to 9, so that brush
    // indices repeat from run to run. A brush's position is its brush index in the engine
    // records.
    std::vector<Lnt4Brush*> GetBrushes(Lnt4Lib::Half half, TimeValue t);

    // Hooks of the "objects" and "mtls" accessor: the owning effects' lists follow.
    void RefreshOwnerObjectLists();
    void RefreshOwnerMaterialLists();

    // The parameter map of the brush rollout the line set's basic rollout embeds, or null.
    IParamMap2* GetEmbeddedBrushRolloutMap();
    // The open line set rollout showing this line set, or null.
    Lnt4LinesetBasicDlgProc* GetBasicDlgProc();
    // The brush the basic rollout shows for a selector: 0 the visible main brush (reference
    // 6), 1 the hidden one (reference 19); null for other selectors or other classes.
    Lnt4Brush* GetBrushOfSelector(int selector);
    // Puts the object into the selector's reference (no class test); other selectors do
    // nothing.
    void SetBrushOfSelector(int selector, ReferenceTarget* brush);

private:
    static RefTargetHandle KindForSlot(int i, RefTargetHandle target);
    void CreateDefaultSubObjects();

    bool createdForLoading;
    std::vector<ReferenceTarget*> refs = std::vector<ReferenceTarget*>(RefCount, nullptr);
};

// The entry as a line set; null when it is empty or of another class.
Lnt4Lineset* AsLineset(ReferenceTarget* target);

// The line effects whose "linesets" table holds the line set.
std::vector<ReferenceTarget*> FindOwnerLineEffects(Lnt4Lineset* lineset);

// Fill the engine records of a line set at t; the records arrive with their defaults.
void FillLineSetEdgeFlags(Lnt4Lineset& lineset, Lnt4Lib::LineSetEdgeFlags& record, TimeValue t);
void FillLineSetConnectSettings(Lnt4Lineset& lineset, Lnt4Lib::LineSetConnectSettings& record,
                                TimeValue t);
void FillLineSetSettings(Lnt4Lineset& lineset, Lnt4Lib::LineSetSettings& record, TimeValue t);

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4LinesetBlockDescs();
