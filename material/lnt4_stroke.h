#pragma once
// The stroke map of the toon material: a texture map that paints procedural hatching in
// screen space (by default), which gradation zones stack over their shading bands. Its
// defaults come from "lintra4_stroke.ini" in the Configs folder.

#include <span>
#include <string>
#include <vector>

#include <icurvctl.h>
#include <imtl.h>
#include <iparamb2.h>
#include <texutil.h>

#include "frame/lnt4_class_desc.h"
#include "material/stroke_pattern.h"

class IParamBlock2;
class MemIniHandler;
class IniHandler;
class ParamBlockDesc2;
class ParamMap2UserDlgProc;
class ShadeContext;
class UVGen;

class CDescLnt4Stroke : public Lnt4ClassDesc {
public:
    CDescLnt4Stroke();
    void* Create(BOOL loading) override;
};

// Reference layout: the five blocks (reference = block id), the coordinates generator, the
// size and alpha curve controls, the colour map (sub-map 0).
struct Lnt4StrokeRefsDef {
    static constexpr int CoordExtensionsBlockRef = 0;
    static constexpr int StrokesBlockRef = 1;
    static constexpr int SizeReductionBlockRef = 2;
    static constexpr int AlphaReductionBlockRef = 3;
    static constexpr int ColorRangeBlockRef = 4;
    static constexpr int BlockCount = 5;
    static constexpr int UVGenRef = 5;
    static constexpr int SizeCurveRef = 6;
    static constexpr int AlphaCurveRef = 7;
    static constexpr int ColorMapRef = 8;
    static constexpr int RefCount = 9;
};

// Parameter ids of the block "coordExtensions".
enum : ParamID {
    stroke_randomU = 0,
    stroke_randomV = 1,
    stroke_origin = 2,  // 0 screen centre, 1 object centre
    stroke_zReductionStart = 3,
    stroke_zReductionEnd = 4,
};

// Parameter ids of the block "strokes".
enum : ParamID {
    stroke_color = 0,
    stroke_mapOpacity = 1,
    stroke_map = 2,
    stroke_mapEnable = 3,
    stroke_blendMode = 4,
    stroke_blendAmount = 5,
    stroke_size = 6,
    stroke_sizeRnd = 7,
    stroke_anti = 8,
    stroke_length = 9,
    stroke_lengthRnd = 10,
    stroke_hSpace = 11,
    stroke_hSpaceRnd = 12,
    stroke_vSpace = 13,
    stroke_vSpaceRnd = 14,
    stroke_angle = 15,
    stroke_angleRnd = 16,
    stroke_curvature = 17,
    stroke_shape = 18,
};

// Parameter ids of the blocks "sizeReduction" and "alphaReduction" (same shape).
enum : ParamID {
    stroke_reductionEnable = 0,
    stroke_reductionRandom = 1,
};

// Parameter ids of the block "colorRange".
enum : ParamID {
    stroke_colorRangeType = 0,  // 0 RGB, 1 HSV
    stroke_colorRangeR = 1,
    stroke_colorRangeG = 2,
    stroke_colorRangeB = 3,
};

// The sections of "lintra4_stroke.ini" (the alpha curve's name is stored data).
inline constexpr const wchar_t* StrokeColorRangeSection = L"StrokeColorRange";
inline constexpr const wchar_t* StrokeDampSizeSection = L"StrokeDampSize";
inline constexpr const wchar_t* StrokeDampAlphaSection = L"StrokeDampAlpha";
inline constexpr const wchar_t* StrokeDampSizeCurveSection = L"StrokeDampSizeCurve";
inline constexpr const wchar_t* StrokeDampAlphaCurveSection = L"StrokeDampAlphaCureve";

class Lnt4Stroke;

// What the map hands its coordinates generator: every sample is the hatching at u, v.
class StrokeSampler : public MapSampler {
public:
    explicit StrokeSampler(Lnt4Stroke& map) : map(map) {}
    AColor Sample(ShadeContext& sc, float u, float v) override;
    // The filter widths are not read: the pattern is anti-aliased by its soft borders.
    AColor SampleFilter(ShadeContext& sc, float u, float v, float du, float dv) override;
    float SampleMono(ShadeContext& sc, float u, float v) override;
    float SampleMonoFilter(ShadeContext& sc, float u, float v, float du, float dv) override;
    void SetTileNumbers(int /*iu*/, int /*iv*/) override {}

private:
    Lnt4Stroke& map;
};

class Lnt4Stroke : public Texmap, public ResourceMakerCallback, public Lnt4StrokeRefsDef {
public:
    Lnt4Stroke();
    ~Lnt4Stroke() override;

    Class_ID ClassID() override;
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
    void GetClassName(MSTR& s) override;
    void DeleteThis() override { delete this; }

    int NumSubs() override { return RefCount; }
    Animatable* SubAnim(int i) override { return GetReference(i); }
    MSTR SubAnimName(int i) override;
    int NumParamBlocks() override { return BlockCount; }
    IParamBlock2* GetParamBlock(int i) override;
    IParamBlock2* GetParamBlockByID(short id) override;
    int NumRefs() override { return RefCount; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle offered) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    ReferenceTarget* Clone(RemapDir& remap) override;
    // Chunk 0x1000 holds the host's map data; blocks and references are saved by the host.
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

    ULONG LocalRequirements(int subMtlNum) override;
    void LocalMappingsRequired(int subMtlNum, BitArray& mapreq, BitArray& bumpreq) override;
    // Caches the settings at t; the evaluation reads only the cache.
    void Update(TimeValue t, Interval& valid) override;
    void Reset() override;
    Interval Validity(TimeValue t) override;
    ParamDlg* CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) override;
    BOOL SetDlgThing(ParamDlg* dlg) override;

    // As an ordinary map: animation index 0 and stroke scale 1; the colour premultiplied.
    AColor EvalColor(ShadeContext& sc) override;
    float EvalMono(ShadeContext& sc) override;
    Point3 EvalNormalPerturb(ShadeContext& sc) override;

    void GetUVTransform(Matrix3& uvtrans) override;
    int GetTextureTiling() override;
    int GetUVWSource() override;
    int GetMapChannel() override;
    void InitSlotType(int sType) override { defaultSlotType = sType; }
    UVGen* GetTheUVGen() override;

    int NumSubTexmaps() override { return 1; }
    Texmap* GetSubTexmap(int i) override;
    void SetSubTexmap(int i, Texmap* m) override;
    MSTR GetSubTexmapSlotName(int i) override;

    BOOL SetCustomImageList(HIMAGELIST& /*hCTools*/, ICurveCtl* /*ccont*/) override {
        return FALSE;
    }
    BOOL GetToolTip(int /*iButton*/, MSTR& /*toolTip*/, ICurveCtl* /*ccont*/) override {
        return FALSE;
    }
    void ResetCallback(int curvenum, ICurveCtl* ccont) override;
    // Curve 0 of a new control: from the defaults file, else falling from 1 to 0.
    void NewCurveCreatedCallback(int curvenum, ICurveCtl* ccont) override;

    // Colour (not premultiplied) and blend mode of the hatching at a shading point, for
    // gradation zones; the alpha is the coverage times the blend amount. The first call for
    // this map at a point is kept in the shade context's cache, whatever the index and scale.
    void EvalStrokeColor(ShadeContext& sc, AColor& colour, int& blendMode, int animationIndex,
                         float strokeScale);

    // The sampler's road: u, v of the coordinates generator into pattern space.
    AColor SampleStrokeMap(ShadeContext& sc, float u, float v);
    AColor EvalStrokeAtUV(ShadeContext& sc, float u, float v, int animationIndex,
                          float strokeScale);
    AColor EvalStrokePattern(TimeValue t, Point2 p, int animationIndex, ShadeContext& sc);

    // Rollout accessors.
    int GetStrokeBlendMode(TimeValue t);
    void SetStrokeBlendMode(int mode, TimeValue t);
    Color GetStrokeColor(TimeValue t);
    Point3 GetStrokeColorRange(TimeValue t);  // each 0..1
    int GetStrokeColorRangeType(TimeValue t);
    void SetColorRangeType(int type, TimeValue t);
    int GetStrokeOrigin(TimeValue t);

    // The curve control in reference 6 or 7, or null.
    ICurveCtl* GetCurveControl(int ref);
    // The rollout procedure of block k when its rollout is open, else null.
    ParamMap2UserDlgProc* GetOpenRollout(int k);

    // The cached settings, valid over the last Update's interval.
    const StrokeSettings& Cached() const { return cache; }

private:
    void InitStroke();
    void ApplyShapeDependence(Point2& p, ShadeContext& sc);
    void ApplyZReduction(Point2& p, ShadeContext& sc);
    void OnBlockChanged(int blockRef, ParamID p);

    std::vector<ReferenceTarget*> refs = std::vector<ReferenceTarget*>(RefCount, nullptr);
    // The UV generator slot's type, found when the slot is set: every sample asks for it.
    UVGen* theUVGen = nullptr;
    Interval validity = NEVER;
    StrokeSettings cache;
    StrokeSampler sampler{*this};
};

// The stroke map in the target, or null when it holds something else.
Lnt4Stroke* AsStroke(Animatable* target);

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4StrokeBlockDescs();

// The module's handler on "\lintra4_stroke.ini" in the Configs folder.
IniHandler* GetStrokeIniHandler();
// The module's stroke presets, "\lintra4_preset_stroke.txt" in the Presets folder, read on
// first use.
MemIniHandler* GetStrokeMapPresetList();

// Reloads the coordinates generator's dialog made by the last CreateParamDlg, when there is one.
void ReloadStrokeUVGenDialog();

// Applies the saved defaults of "lintra4_stroke.ini" in the Configs folder to the
// stroke map's colour-range and reduction blocks; missing keys keep the built-in ones.
void LoadStrokeIniDefaults();
