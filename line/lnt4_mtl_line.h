#pragma once
// The line-functions material, which overrides line settings per material.

#include <span>
#include <string>

#include <imtl.h>
#include <iparamb2.h>
#include <tab.h>

#include "frame/list_container.h"
#include "frame/lnt4_class_desc.h"
#include "frame/unshaded_mtl_base.h"

class IIndirectRefTargContainer;
class INode;
class Lnt4MtlLineDlgProc;
class ParamBlockDesc2;

class CDescLnt4MtlLine : public Lnt4ClassDesc {
public:
    CDescLnt4MtlLine();
    void* Create(BOOL loading) override;
};

// Parameters of the "basic" block; ids and names are stored with scenes.
enum : ParamID {
    mtlline_isectDisable = 0,
    mtlline_maskingDisable = 1,
    mtlline_maskingOffTargetsEnable = 2,
    mtlline_maskHiddenLinesTargetsEnable = 3,
    mtlline_maskingOffObjects = 28,
    mtlline_maskingOffMtls = 29,
    mtlline_maskHiddenLinesObjects = 30,
    mtlline_maskHiddenLinesMtls = 31,
};

// The material's reference slots: the block, then the containers that reference the
// entries of the four target lists (the block's lists do not).
class Lnt4MtlLineRefsDef {
public:
    enum : int {
        REF_BLOCK = 0,
        REF_MASKING_OFF_OBJECTS = 1,
        REF_MASKING_OFF_MTLS = 2,
        REF_MASK_HIDDEN_LINES_OBJECTS = 3,
        REF_MASK_HIDDEN_LINES_MTLS = 4,
        REF_COUNT = 5,
    };
};

// A material that is never shaded: it carries line settings for the surfaces it is
// assigned to, which the line effect reads at render time.
class Lnt4MtlLine : public UnshadedMtl,
                    public Lnt4MtlLineRefsDef,
                    public Param2IRefTargContainerUser {
public:
    Lnt4MtlLine();
    ~Lnt4MtlLine() override;

    // Identity.
    void GetClassName(MSTR& s) override;
    Class_ID ClassID() override;
    SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
    void DeleteThis() override { delete this; }

    // References, sub-animations and the block; the containers are no sub-animations.
    int NumSubs() override { return REF_COUNT; }
    Animatable* SubAnim(int i) override;
    MSTR SubAnimName(int i) override;
    int NumRefs() override { return REF_COUNT; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle target) override;
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override;
    IParamBlock2* GetParamBlockByID(short id) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    ReferenceTarget* Clone(RemapDir& remap) override;

    // Host material: never shaded, black in viewports.
    void Reset() override;
    void Update(TimeValue t, Interval& valid) override;
    Interval Validity(TimeValue t) override;
    ParamDlg* CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) override;

    // The container that mirrors target list `id` (28 to 31), or null.
    IIndirectRefTargContainer* GetContainer(ParamID id) override;

    bool IsIsectDisabled(TimeValue t);
    bool IsMaskingDisabled(TimeValue t);
    bool IsMaskingOffTargetsEnabled(TimeValue t);
    bool IsMaskHiddenLinesTargetsEnabled(TimeValue t);
    // Per edge kind; off, 0 and black for kinds 8, 9 and anything outside 0 to 9.
    bool GetReplaceEnable(TimeValue t, int kind);
    float GetReplaceAmount(TimeValue t, int kind);  // percent
    Color GetReplaceColor(TimeValue t, int kind);

    // Every entry of the target lists, read at time 0; a deleted target reads as none.
    Tab<INode*> GetMaskingOffObjects();
    Tab<Mtl*> GetMaskingOffMtls();
    Tab<INode*> GetMaskHiddenLinesObjects();
    Tab<Mtl*> GetMaskHiddenLinesMtls();

    // List edits of the masking-off lists, or of the hidden-line mask lists when
    // hiddenLines. Adding keeps each target once, after those listed; both edits drop empty
    // entries. Callers wrap them in an undo step.
    void AddObjects(const Tab<INode*>& nodes, bool hiddenLines);
    void AddMaterials(const Tab<Mtl*>& mtls, bool hiddenLines);
    void DeleteObjects(const Tab<INode*>& nodes, bool hiddenLines);
    void DeleteMaterials(const Tab<Mtl*>& mtls, bool hiddenLines);

    // The open rollout's procedure, or null.
    Lnt4MtlLineDlgProc* GetDlgProc();
    // Asks the open rollout to refill the list box of list `id` (28 to 31) shortly.
    void RefreshListDisplay(ParamID id);
    // The same for any owner: only a line-functions material reacts.
    static void RefreshListOfParam(ReferenceMaker* owner, ParamID id);

private:
    IParamBlock2* Block() const;
    // Defaults, and four new empty containers.
    void ResetLists();

    RefTargetHandle refs[REF_COUNT] = {};
    Interval validity = NEVER;
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4MtlLineBlockDescs();
