#pragma once
// A brush settings map: the colour, alpha, size, blend mode, colour and size maps of a brush
// of a line set, and the brush detail map that holds the rest. It is a texture map only to
// live in the host's reference system (dragged, copied, instanced and edited like a map); as
// a texture it evaluates to nothing. Line sets ask it for the engine's brush and link
// records at every render.

#include <span>
#include <string>
#include <vector>

#include <imtl.h>
#include <iparamb2.h>

#include "engine/connection_settings.h"
#include "engine/draw_settings.h"
#include "frame/brush_modeless_dlg_user.h"
#include "frame/default_parts_after_load.h"
#include "frame/lnt4_class_desc.h"
#include "frame/unshaded_mtl_base.h"

class IParamBlock2;
class IParamMap2;
class Lnt4BrushDetail;
class Lnt4BrushDlgProc;
class ParamBlockDesc2;

class CDescLnt4Brush : public Lnt4ClassDesc {
public:
    CDescLnt4Brush();
    void* Create(BOOL loading) override;
};

// Reference layout; references 1 to 3 are also sub-maps 0 to 2.
struct Lnt4BrushRefsDef {
    static constexpr int BlockRef = 0;
    static constexpr int DetailRef = 1;
    static constexpr int ColorMapRef = 2;
    static constexpr int SizeMapRef = 3;
    static constexpr int RefCount = 4;
    static constexpr int SubMapCount = 3;
};

// The one block, "basic".
enum : BlockID { brush_basic_block = 0 };

// Map ids of the block: the floating editor's rollout and the one a line set embeds.
enum : MapID { brush_editor_map = 0, brush_lineset_map = 1 };

// Parameter ids of the block "basic".
enum : ParamID {
    brush_color = 0,
    brush_colorMapOpacity = 1,
    brush_colorMap = 2,
    brush_colorMapEnable = 3,
    brush_blend = 4,
    brush_alpha = 5,
    brush_size = 6,
    brush_sizeMapEnable = 7,
    brush_sizeMapAmount = 8,
    brush_sizeMap = 9,
    brush_detail = 10,
    brush_dialogOpen = 11,
    brush_detailDialogOpen = 12,
};

// What ForEachOpenBrushRollout does to each open rollout of a brush.
enum class BrushRolloutAction : int {
    RefreshLabels = 0,      // slot caption, size-map button text and tooltip
    InvalidateAll = 1,      // every control, and the procedure's update
    RefreshPreview = 2,     // restart the tip preview's timer
    PostRefresh = 3,        // post WM_USER + 1 to the rollout window
    DetailSlotRefresh = 4,  // the detail slot's caption, then every control
    ParameterRefresh = 5,   // one parameter's control (and the blend combo for "blend")
};

class Lnt4Brush : public UnshadedTexmap, public Lnt4BrushRefsDef, public BrushModelessDlgUser {
public:
    // Title of the floating editor's page and dialog of both rollouts.
    static constexpr int DialogId = 9114;
    static constexpr int TitleStringId = 11300;

    // Made with its block and a new brush detail. One made for loading makes its detail
    // once the file has loaded, and only when the file does not set reference 1.
    explicit Lnt4Brush(int loading = 0);
    ~Lnt4Brush() override;

    Class_ID ClassID() override;
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
    void GetClassName(MSTR& s) override;
    // Destroys the floating editors keyed by this brush first.
    void DeleteThis() override;

    int NumRefs() override { return RefCount; }
    RefTargetHandle GetReference(int i) override;
    // Stores the reference; the size map and the detail refresh the open rollouts.
    void SetReference(int i, RefTargetHandle target) override;
    // The host's part of a map; then the detail the file did not set waits for the load's end.
    IOResult Load(ILoad* iload) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // A name change refreshes the editors' titles and the rollouts' labels first.
    RefResult NotifyDependents(const Interval& changeInt, PartID partMask, RefMessage message,
                               SClass_ID sclass = NOTIFY_ALL, BOOL propagate = TRUE,
                               RefTargetHandle hTarg = nullptr, int option = 0) override;
    // Editors of this brush that no line effect reaches any more are closed.
    void RefDeleted() override;
    void RefDeletedUndoRedo() override;
    // A new brush whose references are the remap's clones of this one's, named with "_".
    ReferenceTarget* Clone(RemapDir& remap) override;

    int NumSubs() override { return RefCount; }
    Animatable* SubAnim(int i) override { return GetReference(i); }
    MSTR SubAnimName(int i) override;
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override;
    IParamBlock2* GetParamBlockByID(short id) override;

    // Updates the detail and the maps at t and loads their map files.
    void Update(TimeValue t, Interval& valid) override;
    Interval Validity(TimeValue t) override;
    // Defaults of the block and a new brush detail.
    void Reset() override;

    // As a texture it keeps the host's answers: transparent black, mono 0, no bump, the
    // identity transform, and no map files of its own to load.

    int NumSubTexmaps() override { return SubMapCount; }
    Texmap* GetSubTexmap(int i) override;
    void SetSubTexmap(int i, Texmap* m) override;
    MSTR GetSubTexmapSlotName(int i) override;

    // BrushModelessDlgUser: one page, the brush rollout.
    int GetModelessPageCount() override { return 1; }
    void BeginModelessEdit(HWND rollupWindow, BrushModelessDlgUser* root) override;
    void CreateModelessPages(std::span<SubObjectEditorPage> pages) override;
    std::wstring GetModelessName() override;
    // Sets the name and tells the dependents (the host's name-change message).
    void SetModelessName(const std::wstring& name) override;

    int GetBlend(TimeValue t);
    void SetBlend(TimeValue t, int v);
    Color GetColor(TimeValue t);
    // Reference 1 when it is a brush detail map, else null.
    Lnt4BrushDetail* GetDetail();
    // Replaces reference 1 when m is a brush detail map; anything else is ignored.
    void SetDetail(ReferenceTarget* m);
    // "Brush Settings#n", and "Brush Details#n" for the map in reference 1.
    void SetNumberedNames(int n);

    // The brush's fields of the engine record, then the detail's; without a detail the
    // detail fields keep the record's values. A replaced map pointer is released.
    void ToBrushSettings(Lnt4Lib::BrushSettings& record, TimeValue t);
    // The detail's split angle and link length; unchanged without a detail.
    void ToBrushLinkSettings(Lnt4Lib::BrushLinkSettings& record, TimeValue t);

    // Applies the action to every parameter map now showing this brush's block: the rollouts
    // line sets embed, then the pages of the floating editors showing the brush.
    void ForEachOpenBrushRollout(BrushRolloutAction action, ParamID changedParam = -1);
    // Those maps, in the same order.
    std::vector<IParamMap2*> GetOpenBrushRollouts();

private:
    void ResetBody();
    void ResetBlocks();
    // A new brush detail in reference 1.
    void NewDetail();
    void RunRolloutAction(BrushRolloutAction action, ParamID changedParam, IParamMap2* map,
                          Lnt4BrushDlgProc* proc);

    std::vector<ReferenceTarget*> refs = std::vector<ReferenceTarget*>(RefCount, nullptr);
    Interval validity = NEVER;
    DefaultPartsAfterLoad detailAfterLoad{[this](int) { NewDetail(); }};
};

// The brush map in the target, or null when it holds something else.
Lnt4Brush* AsBrush(Animatable* target);

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4BrushBlockDescs();
