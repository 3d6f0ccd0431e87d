#pragma once
// Texture coordinate generators. A map owns one as a reference; the generator turns a
// shading point into u, v (explicit map channel, object or world XYZ, or a screen or
// environment mapping), applies offset, tiling, angle, mirroring and blur, and calls
// the map's sampler. The standard generator is the only built-in kind.

#include "host/base/geom.h"
#include "host/base/matrix3.h"
#include "host/base/max_types.h"
#include "host/base/point2.h"
#include "host/shade/map_sampler.h"
#include "host/shade/mtl_base.h"

class ParamDlg;

inline constexpr Class_ID STDUV_CLASS_ID{0x0000100, 0};

// Coordinate mappings of the standard generator.
inline constexpr int UVMAP_EXPLICIT = 0;
inline constexpr int UVMAP_SPHERE_ENV = 1;
inline constexpr int UVMAP_CYL_ENV = 2;
inline constexpr int UVMAP_SHRINK_ENV = 3;
inline constexpr int UVMAP_SCREEN_ENV = 4;

// Flag bits of the standard generator. The noise bits are stored in settings files, so their
// values are fixed.
// Noise on the coordinates, and animated noise (kept; the 2D mapping adds no noise).
inline constexpr int UV_NOISE = 16;
inline constexpr int UV_NOISE_ANI = 32;
// Hides the map on back faces.
inline constexpr int UV_HIDE_MAP_BACK = 64;
// Real-world map scale (kept; the stand-in maps the same either way).
inline constexpr int UV_REAL_WORLD = 128;

// The three coordinate planes of Axis (GetAxis): u, v taken from x y, y z or z x.
inline constexpr int AXIS_UV = 0;
inline constexpr int AXIS_VW = 1;
inline constexpr int AXIS_WU = 2;

class UVGen : public MtlBase {
public:
    SClass_ID SuperClassID() override { return UVGEN_CLASS_ID; }

    // u, v at the point and their filter widths (after offset, tiling and angle).
    virtual void GetUV(ShadeContext& sc, Point2& UV, Point2& dUV) = 0;
    virtual AColor EvalUVMap(ShadeContext& sc, MapSampler* samp, BOOL filter = TRUE) = 0;
    virtual float EvalUVMapMono(ShadeContext& sc, MapSampler* samp, BOOL filter = TRUE) = 0;
    // d(mono)/du and d(mono)/dv at the point, for bump mapping.
    virtual Point2 EvalDeriv(ShadeContext& sc, MapSampler* samp, BOOL filter = TRUE) = 0;
    // Camera-space directions of increasing u and v, for bump mapping.
    virtual void GetBumpDP(ShadeContext& sc, Point3& dPdu, Point3& dPdv) = 0;

    virtual void GetUVTransform(Matrix3& uvtrans) = 0;
    virtual int GetTextureTiling() = 0;
    virtual void SetTextureTiling(int t) = 0;
    virtual int GetUVWSource() = 0;
    virtual int GetMapChannel() { return 1; }
    virtual void SetUVWSource(int s) = 0;
    virtual void SetMapChannel(int /*s*/) {}
    virtual int SymFlags() = 0;
    virtual void SetSymFlags(int f) = 0;
    virtual int GetSlotType() = 0;
    // Sets the slot type and the mapping that fits it.
    virtual void InitSlotType(int sType) = 0;
    virtual int GetAxis() = 0;
    virtual void SetAxis(int ax) = 0;
    // Clip to the 0..1 square: outside it the map gives transparent black.
    virtual void SetClipFlag(BOOL b) = 0;
    virtual BOOL GetClipFlag() = 0;
    virtual BOOL IsStdUVGen() { return FALSE; }
    // Whether the generator's rollout is open in the material editor.
    virtual void SetRollupOpen(BOOL open) = 0;
    virtual BOOL GetRollupOpen() = 0;
};

// The standard generator's settings. The host implements it; a map reaches one through
// GetNewDefaultUVGen. Times are those the settings would be animated at.
class StdUVGen : public UVGen {
public:
    BOOL IsStdUVGen() override { return TRUE; }

    virtual void SetCoordMapping(int) = 0;
    virtual void SetUOffs(float f, TimeValue t) = 0;
    virtual void SetVOffs(float f, TimeValue t) = 0;
    virtual void SetUScl(float f, TimeValue t) = 0;
    virtual void SetVScl(float f, TimeValue t) = 0;
    virtual void SetAng(float f, TimeValue t) = 0;  // radians, about w
    virtual void SetUAng(float f, TimeValue t) = 0;
    virtual void SetVAng(float f, TimeValue t) = 0;
    virtual void SetWAng(float f, TimeValue t) = 0;
    virtual void SetBlur(float f, TimeValue t) = 0;
    virtual void SetBlurOffs(float f, TimeValue t) = 0;
    virtual void SetNoiseAmt(float f, TimeValue t) = 0;
    virtual void SetNoiseSize(float f, TimeValue t) = 0;
    virtual void SetNoiseLev(int i, TimeValue t) = 0;
    virtual void SetNoisePhs(float f, TimeValue t) = 0;
    void SetTextureTiling(int tiling) override = 0;
    void SetMapChannel(int i) override = 0;
    // Flag bits (UV_NOISE, UV_NOISE_ANI, UV_HIDE_MAP_BACK, UV_REAL_WORLD).
    virtual void SetFlag(ULONG f, ULONG val) = 0;
    virtual void SetHideMapBackFlag(BOOL b) = 0;
    virtual void SetUseRealWorldScale(BOOL useRWS) = 0;

    virtual int GetCoordMapping(int) = 0;
    virtual float GetUOffs(TimeValue t) = 0;
    virtual float GetVOffs(TimeValue t) = 0;
    virtual float GetUScl(TimeValue t) = 0;
    virtual float GetVScl(TimeValue t) = 0;
    virtual float GetAng(TimeValue t) = 0;
    virtual float GetUAng(TimeValue t) = 0;
    virtual float GetVAng(TimeValue t) = 0;
    virtual float GetWAng(TimeValue t) = 0;
    virtual float GetBlur(TimeValue t) = 0;
    virtual float GetBlurOffs(TimeValue t) = 0;
    virtual float GetNoiseAmt(TimeValue t) = 0;
    virtual float GetNoiseSize(TimeValue t) = 0;
    virtual int GetNoiseLev(TimeValue t) = 0;
    virtual float GetNoisePhs(TimeValue t) = 0;
    int GetTextureTiling() override = 0;
    int GetMapChannel() override = 0;
    virtual int GetFlag(ULONG f) = 0;
    virtual BOOL GetHideMapBackFlag() = 0;
    virtual BOOL GetUseRealWorldScale() = 0;
};

// A new standard generator with the host's defaults, owned by whoever references it. It is
// a StdUVGen (IsStdUVGen answers TRUE), answered as the UVGen it is declared to make.
UVGen* GetNewDefaultUVGen();
