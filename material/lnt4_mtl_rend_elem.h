#pragma once
// The material render element: an extra image of a render into which the toon material
// writes chosen parts of its shading (zone colours of chosen zone IDs, highlight, strokes,
// reflection, zone maps) and a chosen alpha, for the surfaces of one material ID or one
// object ID. Other surfaces get the element's background through PostIllum.

#include <array>
#include <span>

#include "frame/lnt4_class_desc.h"
#include "frame/lnt4_rend_elem_base.h"
#include "frame/notification_registration.h"
#include "material/lnt4_mtl_shade_user.h"

class Lnt4MtlRendElemDlgProc;
class MemIniHandler;
class ParamBlockDesc2;

// Parameters of the element's block beyond the shared ids 0 to 3 (RendElemParamId); ids 16
// and 22 are not used.
enum MtlRendElemParamId {
    mtlelem_selectType = 4,  // 0 material ID, 1 object ID
    mtlelem_matID = 5,
    mtlelem_objID = 6,
    mtlelem_backgroundColorEnable = 7,
    mtlelem_backgroundColor = 8,
    mtlelem_colorHi = 9,
    mtlelem_colorStroke = 10,
    mtlelem_colorReflec = 11,
    mtlelem_colorZoneMap = 12,
    mtlelem_colorZoneID = 13,  // 8 switches; entry i stands for zone ID i + 1
    mtlelem_colorZoneBG = 14,
    mtlelem_alphaHi = 15,
    mtlelem_alphaZoneID = 17,  // 8 switches, as colorZoneID
    mtlelem_exaMatidEnable = 18,
    mtlelem_exaMatid = 19,
    mtlelem_exaObjidEnable = 20,
    mtlelem_exaObjid = 21,
    mtlelem_alphaZoneMapOnly = 23,
    mtlelem_alphaStrokeOnly = 24,
};

class CDescLnt4MtlRendElem : public Lnt4ClassDesc {
public:
    CDescLnt4MtlRendElem();
    void* Create(BOOL loading) override;
};

class Lnt4MtlRendElem : public Lnt4RendElemBase, public Lnt4MtlShadeUser {
public:
    static constexpr int ZoneIdCount = 8;

    // Named after the effect name ("Lintra 4 Material" in English); its cache is refreshed
    // at every frame of a render.
    Lnt4MtlRendElem();

    const MCHAR* GetName() override;
    // Answers its shade-user part for LNT4_MTL_SHADE_USER_INTERFACE.
    void* GetInterface(ULONG id) override;
    using Lnt4RendElemBase::GetInterface;
    // A new element with the remap's clone of the block; nothing else is copied.
    ReferenceTarget* Clone(RemapDir& remap) override;
    // The automatic rollout of the block, run by a Lnt4MtlRendElemDlgProc with the module's
    // element presets.
    EffectParamDlg* CreateParamDialog(IRendParams* ip) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // Surfaces the toon material does not write: the background value.
    void PostIllum(ShadeContext& sc, IllumParams& illum) override;

    // The background colour with alpha 0 when it is switched on at t, else transparent black.
    AColor GetBackgroundValue(TimeValue t);
    // Reads the block at t into what the shade-user answers read, unless t lies in the
    // cache's validity. Runs before each frame, before the render threads start.
    void CacheValues(TimeValue t);

    // Lnt4MtlShadeUser, answered from the cache. Zone ids outside 0 to 7 match no switch.
    bool IsTarget(int mtlId, int nodeId) override;
    float GetColorWeight(int mtlId, int nodeId, int zoneIndex, int zoneCount, const float* weights,
                         const int* zoneIds) override;
    float GetAlphaWeight(int mtlId, int nodeId, int zoneIndex, int zoneCount, const float* weights,
                         const int* zoneIds) override;
    bool UseZoneColor() override { return AnyOn(cached.colorZoneID); }
    bool UseZoneAlpha() override { return AnyOn(cached.alphaZoneID); }
    bool UseZoneMapColor() override { return cached.colorZoneMap; }
    bool UseZoneMapAlpha() override { return cached.alphaZoneMapOnly; }
    bool UseReflection() override { return cached.colorReflec; }
    bool UseStrokeColor() override { return cached.colorStroke; }
    bool UseStrokeAlpha() override { return cached.alphaStrokeOnly; }
    bool UseHighlightColor() override { return cached.colorHi; }
    bool UseHighlightAlpha() override { return cached.alphaHi; }
    bool UseBackgroundColor() override { return cached.backgroundColorEnable; }
    Color GetBackgroundColor() override { return cached.backgroundColor; }

    // The open rollout's procedure, which clears itself here when it goes.
    Lnt4MtlRendElemDlgProc* GetDialogProc() const { return dialogProc; }
    void SetDialogProc(Lnt4MtlRendElemDlgProc* proc) { dialogProc = proc; }

private:
    using ZoneSwitches = std::array<bool, ZoneIdCount>;
    // What the render threads read; written only by CacheValues.
    struct Cached {
        bool enabled = false;
        int selectType = 0;
        int targetMtlId = -1;  // -1 when selecting by object ID
        int targetObjId = -1;  // -1 when selecting by material ID
        bool backgroundColorEnable = false;
        Color backgroundColor;
        bool colorHi = false;
        bool colorStroke = false;
        bool colorReflec = false;
        bool colorZoneMap = false;
        ZoneSwitches colorZoneID{};
        bool colorZoneBG = false;
        bool alphaHi = false;
        ZoneSwitches alphaZoneID{};
        bool alphaStrokeOnly = false;
        bool alphaZoneMapOnly = false;
        int excludedMtlId = -1;  // alpha only; -1 for none
        int excludedObjId = -1;
    };

    static bool AnyOn(const ZoneSwitches& on);
    // The switch of a 0-based zone id; none for an id outside the eight.
    static bool ZoneOn(const ZoneSwitches& on, int zoneId);
    static void OnPreRenderFrame(void* param, NotifyInfo* info);

    Cached cached;
    Interval validity = NEVER;
    Lnt4MtlRendElemDlgProc* dialogProc = nullptr;  // owned by the open rollout
    NotificationRegistration preRenderFrame;
};

// The module's presets of material render elements, "lintra4_preset_mtlelem.txt" in the
// Presets folder; from module start-up to unload.
MemIniHandler& GetMtlElementPresetList();
// Points the list at its file and reads it; a missing or unreadable file leaves it empty.
// Run once when the library initialises.
void LoadMtlElementPresets();

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4MtlRendElemBlockDescs();
