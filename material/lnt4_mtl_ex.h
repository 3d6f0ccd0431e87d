#pragma once
// The toon material's advanced settings material: shadow blend, light colours, gradation
// offset, highlight design, zone anti-aliasing, listed light strengths and specific
// transparency. It is never shaded itself; its update caches the values the toon material
// copies for shading.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <imtl.h>
#include <iparamb2.h>
#include <maxtypes.h>

#include "frame/list_container.h"
#include "frame/lnt4_class_desc.h"
#include "frame/unshaded_mtl_base.h"
#include "material/mtl_ex_values.h"

class INode;
class IParamBlock2;
class LightDesc;
class Lnt4MtlExDlgProc;
class ParamBlockDesc2;
class ShadeContext;
class ZWPolygonCtrl;

class CDescLnt4MtlEx : public Lnt4ClassDesc {
public:
    CDescLnt4MtlEx();
    void* Create(BOOL loading) override;
};

// Parameters of the "basic" block; ids and names are stored with scenes (12 to 14 unused).
enum : ParamID {
    mtlex_gradOffsetEnable = 0,
    mtlex_gradOffsetAmount = 1,
    mtlex_gradOffsetMap = 2,
    mtlex_sblendEnable = 3,
    mtlex_sblendColor = 4,
    mtlex_sblendMapOpacity = 5,
    mtlex_sblendMapEnable = 6,
    mtlex_sblendMap = 7,
    mtlex_sblendMode = 8,
    mtlex_sblendAmount = 9,
    mtlex_lightColEnable = 10,
    mtlex_lightcolAmount = 11,
    mtlex_hiDesignEnable = 15,
    mtlex_hiDesignAmount = 16,
    mtlex_hiDesignAngle = 17,
    mtlex_lightcolZoneIDs = 18,
    mtlex_zoneAntiIntensity = 19,
    mtlex_lightColBlend = 20,
    mtlex_lightColRelpaceEnable = 21,
    mtlex_lightColRelpaceColor = 22,
    mtlex_lightColReplaceAmount = 23,
    mtlex_zoneAntiEnable = 24,
    mtlex_gradOffsetMapOffset = 25,
    mtlex_specificLightsEnable = 26,
    mtlex_specificLights = 27,
    mtlex_specificLightsStrength = 28,
    mtlex_specificTranspEnable = 29,
    mtlex_specificTranspMapEnable = 30,
    mtlex_specificTranspMap = 31,
    mtlex_specificTranspMaterials = 32,
    mtlex_specificTranspMaterialsValue = 33,
    mtlex_specificTranspMapAmount = 34,
};

// The advanced settings material's reference slots.
class Lnt4MtlExRefsDef {
public:
    enum : int {
        REF_BLOCK = 0,
        REF_GRAD_OFFSET_MAP = 1,  // sub-map 0
        REF_SBLEND_MAP = 2,       // sub-map 1
        REF_TRANSP_MAP = 3,       // sub-map 2
        REF_HI_DESIGN_SHAPE = 4,  // the highlight design's ZWPolygonCtrl
        REF_LIGHTS_LIST = 5,      // container referencing the entries of specificLights
        REF_MATERIALS_LIST = 6,   // and of specificTranspMaterials
        REF_SPARE_LIST = 7,       // a third container, holding nothing
        REF_COUNT = 8,
    };
    static constexpr int SubMapCount = 3;
};

// The two lists do not reference their entries through the block: a container per list
// does, so a deleted light or material leaves an empty entry that readers skip.
class Lnt4MtlEx : public UnshadedMtl, public Lnt4MtlExRefsDef, public Param2IRefTargContainerUser {
public:
    Lnt4MtlEx();
    ~Lnt4MtlEx() override;

    // Identity.
    void GetClassName(MSTR& s) override;
    Class_ID ClassID() override;
    SClass_ID SuperClassID() override;
    void DeleteThis() override { delete this; }

    // References, sub-animations and the block.
    int NumSubs() override { return REF_HI_DESIGN_SHAPE + 1; }
    Animatable* SubAnim(int i) override;
    MSTR SubAnimName(int i) override;
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override;
    IParamBlock2* GetParamBlockByID(short id) override;
    int NumRefs() override { return REF_COUNT; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle target) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    ReferenceTarget* Clone(RemapDir& remap) override;

    // Host material: never shaded, black in viewports.
    void Reset() override;
    void Update(TimeValue t, Interval& valid) override;
    Interval Validity(TimeValue t) override;
    ParamDlg* CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) override;
    // The procedure of the open rollout, or none.
    Lnt4MtlExDlgProc* GetDlgProc();

    // Sub-maps: gradation offset, shadow blend and material transparency.
    int NumSubTexmaps() override { return SubMapCount; }
    Texmap* GetSubTexmap(int i) override;
    // Also switches the map's use on when a map is set and off when it is cleared.
    void SetSubTexmap(int i, Texmap* map) override;
    int SubTexmapOn(int /*i*/) override { return 1; }
    MSTR GetSubTexmapSlotName(int i) override;

    // The values the last update cached for the frame. SetValues puts values in place
    // without the block (shading tests do); the next update that reads the block replaces
    // them. Either lets the light strength table be built again.
    const MtlExValues& Values() const { return values; }
    void SetValues(const MtlExValues& v);

    // The listed lights and their strengths (percent), in list order.
    std::vector<INode*> GetLights();
    std::vector<float> GetLightStrengths();
    // Appends the nodes not listed yet, each with strength 100; entries already listed
    // keep their strengths. Empty and repeated entries are dropped; the last entry becomes
    // the selected one.
    void AddLights(const std::vector<INode*>& nodes);
    // Drops the given nodes (and empty entries); the selected light stays selected at its
    // new place, or the selection is cleared when it was dropped.
    void DeleteLights(const std::vector<INode*>& nodes);
    void SetLightStrengths(const std::vector<float>& strengths);
    float GetLightStrength(TimeValue t, int i);
    void SetLightStrength(TimeValue t, int i, float v);

    // The materials seen through with specific transparency and their values (percent).
    std::vector<Mtl*> GetTranspMaterials();
    std::vector<float> GetTranspMaterialValues();
    // Appends the materials not listed yet, each with value 100; as AddLights.
    void AddMaterials(const std::vector<Mtl*>& mtls);
    // As DeleteLights.
    void DeleteMaterials(const std::vector<Mtl*>& mtls);
    void SetTranspMaterialValues(const std::vector<float>& values);
    float GetTranspMaterialValue(TimeValue t, int i);
    void SetTranspMaterialValue(TimeValue t, int i, float v);

    int GetShadowBlendMode(TimeValue t);
    void SetShadowBlendMode(TimeValue t, int v);
    int GetLightColorBlend(TimeValue t);
    void SetLightColorBlend(TimeValue t, int v);

    // The selected entries of the two lists; -1 for none.
    int GetSelectedLight() const { return selectedLight; }
    int GetSelectedMaterial() const { return selectedMaterial; }
    // Clamped into the list (0 for a negative index, -1 for an empty list); the open
    // rollout shows it.
    void SetSelectedLight(int i);
    void SetSelectedMaterial(int i);

    // The container that references the entries of list parameter id.
    IIndirectRefTargContainer* GetContainer(ParamID id) override;

    bool IsSpecificTranspOn(TimeValue t);

    // Builds the strength of every listed light node once per frame, outside the
    // material editor and with specific lights on. Render threads call it concurrently;
    // only the first builds.
    // The table is looked up by light node, not by a light's position in the shade
    // context's list: render instances with light exclusion lists list other lights, or
    // the same lights at other positions, so a table built from one instance's positions
    // would give another instance's lights the wrong strengths.
    void BuildLightStrengthTable(ShadeContext& sc);
    // The built strength of a light (a fraction); 1.0 for a light without a node, an
    // unlisted light, a listed light without a strength, or before the table is built.
    float LightStrength(LightDesc* light) const;
    // Lets the next BuildLightStrengthTable build again (at the start of a frame).
    void InvalidateLightStrengthTable() { strengthTableBuilt.store(false); }
    bool IsLightStrengthTableBuilt() const { return strengthTableBuilt.load(); }

private:
    // Schedules the refill of the open rollout's list of parameter id.
    void RefreshListDisplay(ParamID id);
    // Re-shows what a change of parameter id (entry tabIndex of a list's values) alters.
    void ShowChangeInRollout(ParamID id, int tabIndex);
    // Block defaults, a highlight design shape of six corners, an uncached frame.
    void Init();
    IParamBlock2* Block() const;
    // What render threads build the strength table from, taken on the main thread.
    void SnapshotLights();

    RefTargetHandle refs[REF_COUNT] = {};
    Interval validity = NEVER;
    int selectedLight = 0;
    int selectedMaterial = 0;
    MtlExValues values;
    std::vector<INode*> lights;
    std::vector<float> lightStrengths;
    // Keyed by node, because render instances may list their lights in other orders.
    std::vector<std::pair<INode*, float>> strengthTable;
    std::atomic<bool> strengthTableBuilt{false};
    std::mutex strengthTableMutex;  // guards building strengthTable
};

// Entry i's value (percent) in a light or material list's values: 100 where the values run
// short of the entries.
float ListEntryValue(const std::vector<float>& values, std::size_t i);

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4MtlExBlockDescs();
