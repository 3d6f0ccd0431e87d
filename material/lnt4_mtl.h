#pragma once
// The toon material: a gradation of zones over a Basic Material, with its advanced settings
// and line-functions sub-materials, its highlight, bump and reflection maps.

#include <memory>
#include <mutex>
#include <span>
#include <string>

#include <imtl.h>
#include <iparamb2.h>
#include <ref.h>
#include <tab.h>

#include "frame/lnt4_class_desc.h"
#include "frame/render_global_user.h"
#include "frame/tab_param_accessor.h"
#include "material/listed_transparency_table.h"
#include "material/toon_mtl_cache.h"

class Lnt4MtlShader;
class Lnt4MtlViewport;
class Lnt4Zone;
class MemIniHandler;
struct NotifyInfo;
class ParamBlockDesc2;
class RenderGlobalContext;

class CDescLnt4Mtl : public Lnt4ClassDesc {
public:
    CDescLnt4Mtl();
    void* Create(BOOL loading) override;
    // The host learns of the plug-in's action table through this descriptor: one table,
    // the same for any index.
    int NumActionTables() override { return 1; }
    ActionTable* GetActionTable(int index) override;
};

// Parameters of the "basic" block; ids and names are stored with scenes.
enum : ParamID {
    mtl_basicMaterial = 0,
    mtl_shade = 1,
    mtl_hiColor = 2,
    mtl_hiBlend = 3,
    mtl_hiLevel = 4,
    mtl_hiGloss = 5,
    mtl_hiSharp = 6,
    mtl_hiAniso = 7,
    mtl_hiOrient = 8,
    mtl_hiMapOpacity = 9,
    mtl_hiMapEnable = 10,
    mtl_hiMap = 11,
    mtl_hiLevelMap = 12,
    mtl_hiGlossMap = 13,
    mtl_bumpEnable = 14,
    mtl_bumpAmount = 15,
    mtl_bumpMap = 16,
    mtl_reflecEnable = 17,
    mtl_reflecAmount = 18,
    mtl_reflecMap = 19,
    mtl_strokeAnimationEnable = 20,
    mtl_strokeAnimationInterval = 21,
    mtl_strokeAnimationMotionOnly = 22,
    mtl_strokeScale = 23,
    mtl_strokeOnly = 24,
    mtl_strokeRemoveHiddenSurfce = 25,
    mtl_advancedMaterial = 26,
    mtl_hiAlpha = 27,
    mtl_hiDiff = 28,
    mtl_hiDiffRange = 29,
    mtl_hiMapChannelEnable = 30,
    mtl_hiMapChannel = 31,
    mtl_bumpHiDisable = 32,
    mtl_lineFunctionsMaterial = 33,
    mtl_zones = 34,
    mtl_hiSquash = 35,
};

// The material's reference slots.
class Lnt4MtlRefsDef {
public:
    enum : int {
        REF_BASIC_BLOCK = 0,
        REF_GRAD_BLOCK = 1,
        REF_VERSION_BLOCK = 2,
        REF_RESERVED = 3,  // always empty, but counted
        REF_BASIC_MTL = 4,
        REF_ADVANCED_MTL = 5,
        REF_LINE_MTL = 6,
        REF_HI_MAP = 7,
        REF_HI_LEVEL_MAP = 8,
        REF_HI_GLOSS_MAP = 9,
        REF_BUMP_MAP = 10,
        REF_REFLEC_MAP = 11,
        REF_COUNT = 12,
    };
};

class Lnt4Mtl : public Mtl,
                public Lnt4MtlRefsDef,
                public TabParamUser<ReferenceTarget*>,
                public Lnt4RenderGlobalMaterial {
public:
    static constexpr int MaxZones = 200;

    explicit Lnt4Mtl(int loading);
    ~Lnt4Mtl() override;

    // Identity.
    void GetClassName(MSTR& s) override { s = L"Lintra 4"; }
    Class_ID ClassID() override;
    SClass_ID SuperClassID() override;
    void DeleteThis() override { delete this; }

    // References, sub-animations and blocks.
    int NumSubs() override { return REF_COUNT; }
    Animatable* SubAnim(int i) override { return GetReference(i); }
    MSTR SubAnimName(int i) override;
    int NumParamBlocks() override { return 4; }
    IParamBlock2* GetParamBlock(int i) override;
    IParamBlock2* GetParamBlockByID(short id) override;
    int NumRefs() override { return REF_COUNT; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle offered) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    ReferenceTarget* Clone(RemapDir& remap) override;
    IOResult Load(ILoad* iload) override;

    // Host material.
    void Reset() override;
    // The Basic Parameters and Gradations rollouts and the current zone's rollout.
    ParamDlg* CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) override;
    ULONG Requirements(int subMtlNum) override;
    void MappingsRequired(int subMtlNum, BitArray& mapreq, BitArray& bumpreq) override;
    void LocalMappingsRequired(int subMtlNum, BitArray& mapreq, BitArray& bumpreq) override;
    void Update(TimeValue t, Interval& valid) override;
    Interval Validity(TimeValue t) override;
    void Shade(ShadeContext& sc) override;
    void SetAmbient(Color /*c*/, TimeValue /*t*/) override {}
    void SetDiffuse(Color /*c*/, TimeValue /*t*/) override {}
    void SetSpecular(Color /*c*/, TimeValue /*t*/) override {}
    void SetShininess(float /*v*/, TimeValue /*t*/) override {}
    BOOL SupportsShaders() override { return FALSE; }

    // Viewport display: the toon colours of the last update, or the Basic Material's in
    // legacy viewport mode; its shading-model switch, parameter translator and shader
    // manager through GetInterface.
    BOOL GetTransparencyHint(TimeValue t, Interval& valid) override;
    Color GetAmbient(int mtlNum = 0, BOOL backFace = FALSE) override;
    Color GetDiffuse(int mtlNum = 0, BOOL backFace = FALSE) override;
    Color GetSpecular(int mtlNum = 0, BOOL backFace = FALSE) override;
    float GetShininess(int mtlNum = 0, BOOL backFace = FALSE) override;
    float GetShinStr(int mtlNum = 0, BOOL backFace = FALSE) override;
    float GetXParency(int mtlNum = 0, BOOL backFace = FALSE) override;
    BOOL GetSelfIllumColorOn(int mtlNum = 0, BOOL backFace = FALSE) override;
    float GetSelfIllum(int mtlNum = 0, BOOL backFace = FALSE) override;
    Color GetSelfIllumColor(int mtlNum = 0, BOOL backFace = FALSE) override;
    Sampler* GetPixelSampler(int mtlNum = 0, BOOL backFace = FALSE) override;
    BaseInterface* GetInterface(Interface_ID id) override;
    using Mtl::GetInterface;
    BOOL SupportsRenderElements() override { return FALSE; }
    float EvalDisplacement(ShadeContext& /*sc*/) override { return 0.0f; }
    Interval DisplacementValidity(TimeValue /*t*/) override { return FOREVER; }
    bool EvalColorStdChannel(ShadeContext& /*sc*/, int /*stdID*/, Color& /*outClr*/) override {
        return false;
    }
    bool EvalMonoStdChannel(ShadeContext& /*sc*/, int /*stdID*/, float& /*outVal*/) override {
        return false;
    }

    // Sub-materials: Basic Material, Advanced Settings, Line Related Functions.
    int NumSubMtls() override { return 3; }
    Mtl* GetSubMtl(int i) override;
    void SetSubMtl(int i, Mtl* m) override;
    MSTR GetSubMtlSlotName(int i) override;
    int VPDisplaySubMtl() override;

    // Sub-maps: the five own maps, every zone's maps, then the advanced settings' map.
    int NumSubTexmaps() override;
    Texmap* GetSubTexmap(int i) override;
    void SetSubTexmap(int i, Texmap* map) override;
    int MapSlotType(int i) override;
    int SubTexmapOn(int /*i*/) override { return 1; }
    MSTR GetSubTexmapSlotName(int i) override;

    // The zone mirror for the accessor and the post-load step.
    Tab<ReferenceTarget*>* GetTabParamMirror(ParamID id) override;
    bool IsValidTabParamEntry(ReferenceTarget* target, ParamID id) override;
    void proc(ILoad* iload) override;

    // Questions of the render glue before each frame.
    bool NeedsFrameRenderInfo(TimeValue t) override;
    bool NeedsObjectMotion(TimeValue t) override;
    // Builds the table of objects seen through this material for the view of context.
    void PrepareSpecificTranspTable(RenderGlobalContext* context) override;
    const SpecificTranspTable& GetSpecificTranspTable() const { return transpTable; }

    // Zones, on the user-interface thread.
    int GetZoneCount() { return zoneMirror.Count(); }
    Lnt4Zone* GetZone(int i);
    std::wstring GetZoneName(int i);
    int GetCurrentZoneIndex() const { return currentZone; }
    // Stores at most MaxZones of them; more stretches the last kept zone to 100, ends the
    // unreferenced ones left out and tells the user.
    void SetZones(const Tab<Lnt4Zone*>& zones);
    // Adds a zone at a position in percent; answers its index, or -1.
    int AddZoneAt(float position);
    // Keeps a zone whose positions changed between its neighbours, and them beside it.
    void ZoneChanged(Lnt4Zone* zone);
    // Makes zone index (clamped) the current one; 1, or 0 when that entry is no zone.
    int SelectZone(int index, const Tab<int>* selectionFlags = nullptr);
    // Brings an open Gradations rollout up to date with the zones.
    void RefreshGradCtrls(const Tab<int>* selectionFlags = nullptr);

    // The advanced settings or line-functions material that a foreign material pushed out
    // of its slot, kept alive until the next update puts it back; none otherwise.
    ReferenceTarget* GetHeldAdvancedMtl() const { return exHolder.GetRef(); }
    ReferenceTarget* GetHeldLineMtl() const { return lineHolder.GetRef(); }
    // Guards the check and put-back of the held sub-materials at update.
    std::recursive_mutex& Mutex() { return mutex; }
    // Tells the user which sub-material slots the update put back: bit 1 the advanced
    // settings, bit 2 the line functions. Nothing is shown in quiet mode.
    void ShowWrongSubMaterialMessage(int bits);

    // What the last update cached; render threads read nothing else of the material.
    const ToonMtlCache& Cache() const { return cache; }
    // The internal shader that lights the toon shading, made with the material.
    Lnt4MtlShader* InternalShader() const { return shader.get(); }

    // Whether the scene loader made it, which leaves defaults and attachments to the file.
    bool CreatedForLoading() const { return createdForLoading; }

private:
    static RefTargetHandle KindForSlot(int i, RefTargetHandle target);
    // On the debug output, once per material: an entry of "zones" that holds no zone.
    void ReportEmptyZones();
    // The internal shader is no reference of the material: it is deleted with it.
    struct DeleteShader {
        void operator()(Lnt4MtlShader* s) const;
    };

    void ResetBody();
    // Puts back the advanced settings or line functions that a foreign material pushed out
    // of their slots; true when one was put back (the update then stops).
    bool PutBackHeldSubMaterials();
    void CacheBasicParameters(TimeValue t, Interval& valid);
    void UpdateInternalShader(TimeValue t, Interval& valid);
    void ComputeViewportColours(TimeValue t);
    IParamBlock2* BasicBlock();
    void StoreZones(const Tab<ReferenceTarget*>& zones);
    // The owner of a zone sub-map: the zone and the index among its maps; none for others.
    Lnt4Zone* FindZoneSubTexmap(int i, int& inZone);

    bool createdForLoading;
    bool reportedEmptyZone = false;
    RefTargetHandle refs[REF_COUNT] = {};
    SingleRefMaker exHolder;
    SingleRefMaker lineHolder;
    std::recursive_mutex mutex;
    Tab<ReferenceTarget*> zoneMirror;  // entries that are no zones are none
    int currentZone = 0;
    Interval validity = NEVER;
    ToonMtlCache cache;
    SpecificTranspTable transpTable;
    std::unique_ptr<Lnt4MtlShader, DeleteShader> shader;
    std::unique_ptr<Lnt4MtlViewport> viewport;
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4MtlBlockDescs();

// Tells the user that a zone list was cut to MaxZones (string 10170; nothing in quiet mode).
void ShowTooManyZones();

// The handler of host notification 154 (a material event), registered while the module is
// loaded; it refreshes the material editor's dialog.
void RefreshMaterialDialog(void* param, NotifyInfo* info);

// The preset list of highlight designs, "lintra4_preset_hidesign.txt" in the Presets
// folder, read when the library initialises; a missing file leaves it empty.
MemIniHandler& GetHighlightDesignPresetList();
void LoadHighlightDesignPresets();
