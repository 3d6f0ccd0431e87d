#pragma once
// A brush detail map: everything about a brush that is not colour, size or blend (the tip,
// the stroke, the distortion, the size and alpha reduction curves along a stroke and the
// colour range). Several brushes may share one. Like the brush it is a texture map that
// never evaluates as a texture. Its defaults come from "lintra4_brush.ini" in the Configs
// folder, read into the block descriptors at start-up.

#include <map>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include <imtl.h>
#include <iparamb2.h>

#include "engine/connection_settings.h"
#include "engine/draw_settings.h"
#include "frame/brush_modeless_dlg_user.h"
#include "frame/default_parts_after_load.h"
#include "frame/ini_handler.h"
#include "frame/lnt4_class_desc.h"
#include "frame/unshaded_mtl_base.h"

class ICurve;
class ICurveCtl;
class IParamBlock2;
class ParamBlockDesc2;
class ParamMap2UserDlgProc;

class CDescLnt4BrushDetail : public Lnt4ClassDesc {
public:
    CDescLnt4BrushDetail();
    void* Create(BOOL loading) override;
};

// Reference layout: the six blocks (reference = block id), the two reduction curve
// controls, then the tip map and the noise map (sub-maps 0 and 1).
struct Lnt4BrushDetailRefsDef {
    static constexpr int BasicBlockRef = 0;
    static constexpr int StrokeBlockRef = 1;
    static constexpr int NoiseBlockRef = 2;
    static constexpr int SizeReductionBlockRef = 3;
    static constexpr int AlphaReductionBlockRef = 4;
    static constexpr int ColorRangeBlockRef = 5;
    static constexpr int BlockCount = 6;
    static constexpr int SizeCurveRef = 6;
    static constexpr int AlphaCurveRef = 7;
    static constexpr int TipMapRef = 8;
    static constexpr int NoiseMapRef = 9;
    static constexpr int RefCount = 10;
    static constexpr int SubMapCount = 2;
};

// Block ids, also the rollouts' order.
enum : BlockID {
    brushdetail_basic_block = 0,
    brushdetail_stroke_block = 1,
    brushdetail_noise_block = 2,
    brushdetail_sizeReduction_block = 3,
    brushdetail_alphaReduction_block = 4,
    brushdetail_colorRange_block = 5,
};

// Parameter ids of the block "basic".
enum : ParamID {
    brushdetail_mapOpacity = 0,
    brushdetail_mapEnable = 1,
    brushdetail_map = 2,
    brushdetail_type = 3,  // 0 Normal, 1 Multiple, 2 Simple
    brushdetail_stretch = 4,
    brushdetail_stretchRnd = 5,
    brushdetail_angle = 6,
    brushdetail_angleRnd = 7,
    brushdetail_groove = 8,
    brushdetail_grooveNum = 9,
    brushdetail_size = 10,
    brushdetail_sizeRnd = 11,
    brushdetail_anti = 12,
    brushdetail_hSpace = 13,
    brushdetail_hSpaceRnd = 14,
    brushdetail_vSpace = 15,
    brushdetail_vSpaceRnd = 16,
    brushdetail_reductionStart = 17,
    brushdetail_reductionEnd = 18,
};

// Parameter ids of the block "stroke" (20 does not exist).
enum : ParamID {
    brushdetail_strokeType = 0,   // 0 Normal, 1 Rake, 2 Random
    brushdetail_strokeStyle = 1,  // 0 Full, 1 Dashed
    brushdetail_strokeLength = 2,
    brushdetail_strokeLengthRnd = 3,
    brushdetail_strokeSpace = 4,
    brushdetail_strokeSpaceRnd = 5,
    brushdetail_strokeExtend = 6,
    brushdetail_strokeeExtendRnd = 7,  // the stored name is spelt so
    brushdetail_strokeCopy = 8,
    brushdetail_strokeCopyRnd = 9,
    brushdetail_strokeNormalOffset = 10,
    brushdetail_strokeNormalOffsetRnd = 11,
    brushdetail_strokeOffsetX = 12,
    brushdetail_strokeOffsetXRnd = 13,
    brushdetail_strokeOffsetY = 14,
    brushdetail_strokeOffsetYRnd = 15,
    brushdetail_strokeSplitAngle = 16,
    brushdetail_strokeMinLength = 17,
    brushdetail_linkLength = 18,
    brushdetail_strokeDirectionAngle = 19,
    brushdetail_strokeLoopDirection = 21,  // 0 Right, 1 Left
    brushdetail_strokeSizeRnd = 22,
};

// Parameter ids of the block "noise".
enum : ParamID {
    brushdetail_noiseEnable = 0,
    brushdetail_noiseMap = 1,
    brushdetail_noiseMapOpacity = 2,
    brushdetail_noiseMapEnable = 3,
    brushdetail_noiseAmount = 4,
    brushdetail_noiseAmountRandom = 5,
    brushdetail_noiseCycle = 6,
    brushdetail_noiseCycleRandom = 7,
    brushdetail_noisePhase = 8,
    brushdetail_noisePhaseRandom = 9,
};

// Parameter ids of the blocks "sizeReduction" and "alphaReduction".
enum : ParamID {
    brushdetail_sizeReductionEnable = 0,
    brushdetail_alphaReductionEnable = 0,
};

// Parameter ids of the block "colorRange".
enum : ParamID {
    brushdetail_colorRangeType = 0,  // 0 RGB, 1 HSV
    brushdetail_colorRangeR = 1,
    brushdetail_colorRangeG = 2,
    brushdetail_colorRangeB = 3,
};

// The ini sections of "lintra4_brush.ini" (the alpha curve's name is stored data).
inline constexpr const wchar_t* BrushDetailBasicSection = L"BrushDetailBasic";
inline constexpr const wchar_t* BrushDetailStrokeSection = L"BrushDetailStroke";
inline constexpr const wchar_t* BrushDetailNoiseSection = L"BrushDetailNoise";
inline constexpr const wchar_t* BrushDetailSizeReductionSection = L"BrushDetailSizeReduction";
inline constexpr const wchar_t* BrushDetailAlphaReductionSection = L"BrushDetailAlphaReduction";
inline constexpr const wchar_t* BrushDetailColorRangeSection = L"BrushDetailColorRange";
inline constexpr const wchar_t* BrushDetailSizeCurveSection = L"BrushDetailSizeReductionCurve";
inline constexpr const wchar_t* BrushDetailAlphaCurveSection = L"BrushDetailAlphaReductionCureve";

class Lnt4BrushDetail : public UnshadedTexmap,
                        public BrushModelessDlgUser,
                        public Lnt4BrushDetailRefsDef {
public:
    // The fixed first page of the floating editor and its button to the brush.
    static constexpr int BasicPageDialogId = 9113;
    static constexpr int SeeBasicButtonId = 1074;
    static constexpr int BasicPageTitleId = 11601;
    static constexpr int TitleStringId = 11600;

    // Made with its six blocks and both curve controls, at the descriptors' defaults. One made
    // for loading makes a curve control once the file has loaded, and only for a reference
    // the file does not set.
    explicit Lnt4BrushDetail(int loading = 0);
    ~Lnt4BrushDetail() override;

    Class_ID ClassID() override;
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
    void GetClassName(MSTR& s) override;
    // Floating editors showing this detail go back to their brush first.
    void DeleteThis() override;

    int NumRefs() override { return RefCount; }
    RefTargetHandle GetReference(int i) override;
    // Stores the reference; the basic block, the tip map and the noise map refresh the open
    // rollouts.
    void SetReference(int i, RefTargetHandle offered) override;
    // The host's part of a map; then the curve controls the file did not set wait for the
    // load's end.
    IOResult Load(ILoad* iload) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // A new detail whose references are the remap's clones of this one's; same name.
    ReferenceTarget* Clone(RemapDir& remap) override;

    int NumSubs() override { return RefCount; }
    Animatable* SubAnim(int i) override { return GetReference(i); }
    MSTR SubAnimName(int i) override;
    int NumParamBlocks() override { return BlockCount; }
    IParamBlock2* GetParamBlock(int i) override;
    IParamBlock2* GetParamBlockByID(short id) override;

    // Updates the tip and noise maps at t and loads their map files.
    void Update(TimeValue t, Interval& valid) override;
    Interval Validity(TimeValue t) override;
    // Block defaults, and the default curves (kept curve controls).
    void Reset() override;

    // As a texture it keeps the host's answers: transparent black, mono 0, no bump, the
    // identity transform, and no map files of its own to load.

    int NumSubTexmaps() override { return SubMapCount; }
    Texmap* GetSubTexmap(int i) override;
    void SetSubTexmap(int i, Texmap* m) override;
    MSTR GetSubTexmapSlotName(int i) override;

    // BrushModelessDlgUser: a fixed page 9113, then one page per block.
    int GetModelessPageCount() override { return BlockCount; }
    void BeginModelessEdit(HWND rollupWindow, BrushModelessDlgUser* root) override;
    void CreateModelessPages(std::span<SubObjectEditorPage> pages) override;
    std::wstring GetModelessName() override;
    void SetModelessName(const std::wstring& name) override;

    void ToBrushSettings(Lnt4Lib::BrushSettings& record, TimeValue t);
    void ToBrushLinkSettings(Lnt4Lib::BrushLinkSettings& record, TimeValue t);

    // The rollout procedure of block k (0 to 5) when map 0 of the block exists and its
    // procedure is of that block's rollout class, else null.
    ParamMap2UserDlgProc* GetOpenRollout(int k);
    // The "color" at t of the first dependent brush map, written into `color`; unchanged
    // when no brush map refers to this detail.
    Color& GetDependentBrushColor(Color& color, TimeValue t);
    void RefreshColorRangeRollout();
    // The basic rollout's tip preview and every dependent brush's rollouts.
    void RefreshBrushPreviews();
    void RefreshStrokePreview();

    int GetType(TimeValue t);
    void SetType(int value, TimeValue t);
    int GetStrokeType(TimeValue t);
    void SetStrokeType(int value, TimeValue t);
    int GetStrokeStyle(TimeValue t);
    void SetStrokeStyle(int value, TimeValue t);
    int GetStrokeLoopDirection(TimeValue t);
    void SetStrokeLoopDirection(int value, TimeValue t);
    int GetColorRangeType(TimeValue t);
    void SetColorRangeType(int value, TimeValue t);

    // The curve control in reference 6 or 7, or null; curve 0 of it, or null.
    ICurveCtl* GetCurveControl(int ref);
    ICurve* GetReductionCurve(int ref);

private:
    void ResetBody();
    void ResetBlocks();
    // The curve control in reference 6 or 7 (made when missing), set up with the default curve.
    void DefaultCurveControl(int ref);
    void LoadDefaultCurve(int ref);
    void OnBlockChanged(int blockRef, ParamID p);

    std::vector<ReferenceTarget*> refs = std::vector<ReferenceTarget*>(RefCount, nullptr);
    Interval validity = NEVER;
    DefaultPartsAfterLoad curvesAfterLoad{[this](int ref) { DefaultCurveControl(ref); }};
};

// The brush detail map in the target, or null when it holds something else.
Lnt4BrushDetail* AsBrushDetail(Animatable* target);

// The engine's codes for the detail's "type" (0 Normal and 1 Multiple are tip brushes,
// anything else the simple solid pen) and "strokeType" (values outside 0 to 2 read as 0).
Lnt4Lib::BrushType BrushTypeOfDetailType(int type);
Lnt4Lib::StrokeType StrokeTypeOfDetail(int strokeType);

// The defaults file's handler. While a BrushIniReadScope is open on it, each key is read
// from the file once and then answered from memory: a line set makes dozens of brushes at
// once, and every brush detail reads the same default curves.
class BrushDetailIniHandler : public IniHandler {
public:
    using IniHandler::IniHandler;

    BOOL WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value) override;
    BOOL ReadString(const wchar_t* section, const wchar_t* key, wchar_t* buffer,
                    int bufferSize) override;

private:
    friend class BrushIniReadScope;
    int openScopes = 0;
    // Answers read while a scope is open, by section, key and buffer size; empty for a key
    // that was not found.
    std::map<std::tuple<std::wstring, std::wstring, int>, std::wstring> remembered;
};

// Reads of the handler within the scope see the file as it was at the first read of each
// key; a write through the handler forgets what was read. Scopes nest.
class BrushIniReadScope {
public:
    explicit BrushIniReadScope(BrushDetailIniHandler& handler);
    ~BrushIniReadScope();
    BrushIniReadScope(const BrushIniReadScope&) = delete;
    BrushIniReadScope& operator=(const BrushIniReadScope&) = delete;

private:
    BrushDetailIniHandler& handler;
};

// The module's one handler on "\lintra4_brush.ini" in the Configs folder, made on first use
// and kept until unload.
BrushDetailIniHandler* GetBrushIniHandler();

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4BrushDetailBlockDescs();

// Applies the saved defaults of "lintra4_brush.ini" in the Configs folder to every block
// of the brush detail map; missing keys keep the built-in ones.
void LoadBrushDetailIniDefaults();
