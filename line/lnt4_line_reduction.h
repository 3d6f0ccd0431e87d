#pragma once
// A reduction settings map: a start and an end distance, a curve of the reduction factor
// over the range between them, and an optional object from which distances are measured.
// Line sets own their size and alpha reductions and turn each into the engine's record at
// every render. It is a texture map only to live in the host's reference system and in a
// floating editor; as a texture it evaluates to nothing.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include <imtl.h>
#include <iparamb2.h>

#include "engine/draw_settings.h"
#include "frame/brush_modeless_dlg_user.h"
#include "frame/default_parts_after_load.h"
#include "frame/lnt4_class_desc.h"
#include "frame/unshaded_mtl_base.h"

class ICurve;
class ICurveCtl;
class IParamBlock2;
class ParamBlockDesc2;

class CDescLnt4LineReduction : public Lnt4ClassDesc {
public:
    CDescLnt4LineReduction();
    void* Create(BOOL loading) override;
};

struct Lnt4LineReductionRefsDef {
    static constexpr int BlockRef = 0;
    static constexpr int CurveRef = 1;
    static constexpr int RefCount = 2;
};

// Parameter ids of its block "basic".
enum : ParamID {
    reduction_start = 0,
    reduction_end = 1,
    reduction_objectEnable = 2,
    reduction_objectNode = 3,
};

class Lnt4LineReduction : public UnshadedTexmap,
                          public BrushModelessDlgUser,
                          public Lnt4LineReductionRefsDef {
public:
    // The floating editor's one page.
    static constexpr int DialogId = 9121;
    static constexpr int TitleStringId = 11500;

    // Made with its block and curve control, at the defaults. One made for loading makes its
    // curve control once the file has loaded, and only when the file does not set reference 1.
    explicit Lnt4LineReduction(int loading = 0);
    ~Lnt4LineReduction() override;

    Class_ID ClassID() override;
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
    void GetClassName(MSTR& s) override;
    // Destroys the floating editors of this map first.
    void DeleteThis() override;

    int NumRefs() override { return RefCount; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle target) override;
    // The host's part of a map; then the curve control the file did not set waits for the
    // load's end.
    IOResult Load(ILoad* iload) override;
    // A change empties the validity; a change of the block refreshes the open rollout.
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // A name change refreshes the editors' titles first.
    RefResult NotifyDependents(const Interval& changeInt, PartID partMask, RefMessage message,
                               SClass_ID sclass = NOTIFY_ALL, BOOL propagate = TRUE,
                               RefTargetHandle hTarg = nullptr, int option = 0) override;
    // Editors of this map that no line effect reaches any more are closed.
    void RefDeleted() override;
    void RefDeletedUndoRedo() override;
    // A new map with the remap's clones of the block and the curve, named with "_" appended.
    ReferenceTarget* Clone(RemapDir& remap) override;

    int NumSubs() override { return RefCount; }
    Animatable* SubAnim(int i) override { return GetReference(i); }
    // The block has no rollout title, so every name is empty.
    MSTR SubAnimName(int i) override;
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override;
    IParamBlock2* GetParamBlockByID(short id) override;

    // Valid forever once updated, until a change empties the validity.
    void Update(TimeValue t, Interval& valid) override;
    Interval Validity(TimeValue t) override;
    // Block defaults, and the default curve on the curve control it keeps.
    void Reset() override;

    // As a texture it keeps the host's answers: transparent black, mono 0, no bump.

    // BrushModelessDlgUser: one page, the reduction rollout.
    int GetModelessPageCount() override { return 1; }
    void BeginModelessEdit(HWND /*rollupWindow*/, BrushModelessDlgUser* /*root*/) override {}
    void CreateModelessPages(std::span<SubObjectEditorPage> pages) override;
    std::wstring GetModelessName() override { return GetName().data(); }
    // Sets the name and tells the dependents (the host's name-change message).
    void SetModelessName(const std::wstring& newName) override;

    // "Reduction Settings#n".
    void SetNumberedName(int n);
    // Resets the block and puts the default curve on the control in reference 1, made when
    // missing: factor 1.0 at the start and 0.1 at the end.
    void InitCurve();
    // The default curve alone, on the control in reference 1 (made when missing).
    void DefaultCurve();

    // The engine's record at t; empty without a curve, or when "objectEnable" is on and no
    // node is set.
    std::shared_ptr<Lnt4Lib::ReductionSettings> ToReductionSettings(TimeValue t);

    // The curve control in reference 1 and its curve 0, or null.
    ICurveCtl* GetCurveControl();
    ICurve* GetCurve();

private:
    void ResetBlock();

    std::vector<ReferenceTarget*> refs = std::vector<ReferenceTarget*>(RefCount, nullptr);
    Interval validity = NEVER;
    DefaultPartsAfterLoad curveAfterLoad{[this](int) { DefaultCurve(); }};
};

// The reduction settings map in the target, or null when it holds something else.
Lnt4LineReduction* AsLineReduction(Animatable* target);

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4LineReductionBlockDescs();
