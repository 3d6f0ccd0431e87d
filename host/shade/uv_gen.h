#pragma once
// Texture coordinate generators. A map owns one as a reference; the generator turns a
// shading point into u, v (explicit map channel, object or world XYZ, or a screen or
// environment mapping), applies offset, tiling, angle, mirroring and blur, and calls
// the map's sampler. The standard generator is the only built-in kind.

#include <array>
#include <cstdint>
#include <memory>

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

    virtual AColor EvalUVMap(ShadeContext& sc, MapSampler* samp, BOOL filter = TRUE) = 0;
    virtual float EvalUVMapMono(ShadeContext& sc, MapSampler* samp, BOOL filter = TRUE) = 0;
    // d(mono)/du and d(mono)/dv at the point, for bump mapping.
    virtual Point2 EvalDeriv(ShadeContext& sc, MapSampler* samp, BOOL filter = TRUE) = 0;
    // u, v at the point and their filter widths (after offset, tiling and angle).
    virtual void GetUV(ShadeContext& sc, Point2& uv, Point2& duv) = 0;
    // Camera-space directions of increasing u and v, for bump mapping.
    virtual void GetBumpDP(ShadeContext& sc, Point3& dPdu, Point3& dPdv) = 0;

    virtual void GetUVTransform(Matrix3& uvtrans) = 0;
    virtual int GetTextureTiling() = 0;
    virtual void SetTextureTiling(int /*t*/) {}
    virtual int GetUVWSource() = 0;
    virtual void SetUVWSource(int /*s*/) {}
    virtual int GetMapChannel() = 0;
    virtual void SetMapChannel(int /*c*/) {}
    virtual int GetSlotType() = 0;
    virtual void InitSlotType(int sType) = 0;
    virtual int GetAxis() { return AXIS_UV; }
    virtual int SymFlags() { return 0; }
    virtual BOOL IsStdUVGen() { return FALSE; }
};

class StdUVGen : public UVGen {
public:
    StdUVGen();

    Class_ID ClassID() override { return STDUV_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = L"StandardUVGen"; }
    BOOL IsStdUVGen() override { return TRUE; }

    ULONG Requirements(int subMtlNum) override;
    void MappingsRequired(int subMtlNum, BitArray& mapreq, BitArray& bumpreq) override;
    void Update(TimeValue t, Interval& valid) override;
    void Reset() override;
    Interval Validity(TimeValue /*t*/) override { return FOREVER; }
    // The generator's dialog. One is kept for the whole module while the editor holds
    // it: a second call points the same dialog at this generator (SetThing) and reloads
    // it. The editor deletes it with DeleteThis.
    ParamDlg* CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) override;
    ReferenceTarget* Clone(RemapDir& remap) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

    AColor EvalUVMap(ShadeContext& sc, MapSampler* samp, BOOL filter = TRUE) override;
    float EvalUVMapMono(ShadeContext& sc, MapSampler* samp, BOOL filter = TRUE) override;
    Point2 EvalDeriv(ShadeContext& sc, MapSampler* samp, BOOL filter = TRUE) override;
    void GetUV(ShadeContext& sc, Point2& uv, Point2& duv) override;
    void GetBumpDP(ShadeContext& sc, Point3& dPdu, Point3& dPdv) override;

    void GetUVTransform(Matrix3& uvtrans) override;
    int GetTextureTiling() override;
    void SetTextureTiling(int t) override;
    int GetUVWSource() override { return cfg.uvwSource; }
    void SetUVWSource(int s) override { cfg.uvwSource = s; }
    int GetMapChannel() override { return cfg.mapChannel; }
    void SetMapChannel(int c) override { cfg.mapChannel = c < 1 ? 1 : (c > 99 ? 99 : c); }
    int GetSlotType() override { return cfg.slotType; }
    // The slot type alone, leaving the mapping as it is (for restoring saved settings).
    void SetSlotType(int sType) { cfg.slotType = sType; }
    // Sets the slot type and the mapping that fits it: explicit coordinates for a
    // texture slot, spherical environment for an environment slot.
    void InitSlotType(int sType) override;
    int GetAxis() override { return cfg.axis; }
    void SetAxis(int a) { cfg.axis = a < 0 ? 0 : (a > 2 ? 2 : a); }
    int SymFlags() override { return cfg.symFlags; }
    void SetSymFlags(int f) { cfg.symFlags = f; }

    // Settings, with the times they would be animated at (this generator keeps one
    // value for all times).
    int GetCoordMapping(int /*t*/ = 0) const { return cfg.coordMapping; }
    void SetCoordMapping(int m) { cfg.coordMapping = m; }
    float GetUOffs(TimeValue /*t*/) const { return cfg.uOffs; }
    float GetVOffs(TimeValue /*t*/) const { return cfg.vOffs; }
    float GetUScl(TimeValue /*t*/) const { return cfg.uScl; }
    float GetVScl(TimeValue /*t*/) const { return cfg.vScl; }
    float GetAng(TimeValue /*t*/) const { return cfg.wAng; }  // radians, about w
    float GetUAng(TimeValue /*t*/) const { return cfg.uAng; }
    float GetVAng(TimeValue /*t*/) const { return cfg.vAng; }
    float GetWAng(TimeValue /*t*/) const { return cfg.wAng; }
    float GetBlur(TimeValue /*t*/) const { return cfg.blur; }
    float GetBlurOffs(TimeValue /*t*/) const { return cfg.blurOffs; }
    float GetNoiseAmt(TimeValue /*t*/) const { return cfg.noiseAmt; }
    float GetNoiseSize(TimeValue /*t*/) const { return cfg.noiseSize; }
    int GetNoiseLev(TimeValue /*t*/) const { return cfg.noiseLev; }
    float GetNoisePhs(TimeValue /*t*/) const { return cfg.noisePhs; }
    void SetUOffs(float f, TimeValue /*t*/) { cfg.uOffs = f; }
    void SetVOffs(float f, TimeValue /*t*/) { cfg.vOffs = f; }
    void SetUScl(float f, TimeValue /*t*/) { cfg.uScl = f; }
    void SetVScl(float f, TimeValue /*t*/) { cfg.vScl = f; }
    void SetAng(float f, TimeValue /*t*/) { cfg.wAng = f; }
    void SetUAng(float f, TimeValue /*t*/) { cfg.uAng = f; }
    void SetVAng(float f, TimeValue /*t*/) { cfg.vAng = f; }
    void SetWAng(float f, TimeValue /*t*/) { cfg.wAng = f; }
    void SetBlur(float f, TimeValue /*t*/) { cfg.blur = f; }
    void SetBlurOffs(float f, TimeValue /*t*/) { cfg.blurOffs = f; }
    void SetNoiseAmt(float f, TimeValue /*t*/) { cfg.noiseAmt = f; }
    void SetNoiseSize(float f, TimeValue /*t*/) { cfg.noiseSize = f; }
    void SetNoiseLev(int i, TimeValue /*t*/) { cfg.noiseLev = i; }
    void SetNoisePhs(float f, TimeValue /*t*/) { cfg.noisePhs = f; }
    // Clip to the 0..1 square: outside it the map gives transparent black.
    void SetClipFlag(BOOL b) { cfg.clipFlag = b; }
    BOOL GetClipFlag() const { return cfg.clipFlag; }
    // Flag bits (UV_NOISE, UV_NOISE_ANI, UV_HIDE_MAP_BACK, UV_REAL_WORLD).
    void SetFlag(ULONG f, ULONG val);
    int GetFlag(ULONG f) const { return (cfg.flags & f) != 0 ? 1 : 0; }
    void SetHideMapBackFlag(BOOL b) { SetFlag(UV_HIDE_MAP_BACK, b ? 1 : 0); }
    BOOL GetHideMapBackFlag() const { return GetFlag(UV_HIDE_MAP_BACK); }

private:
    // u, v before tiling; answers false when the point has none (clipped, hidden back).
    bool RawUV(ShadeContext& sc, Point2& uv, Point2& duv);
    // Tiling and mirroring of u, v; false when clipped.
    bool TileUV(float& u, float& v, int& tileU, int& tileV) const;

    // Every setting of the generator, so Reset and Clone handle them as one value. The
    // noise settings and the u and v angles are kept for the settings files; the 2D
    // mapping turns by the w angle only and adds no noise.
    struct Settings {
        int coordMapping = UVMAP_EXPLICIT;
        float uOffs = 0.0f, vOffs = 0.0f;
        float uScl = 1.0f, vScl = 1.0f;
        float uAng = 0.0f, vAng = 0.0f, wAng = 0.0f;  // radians
        float blur = 1.0f, blurOffs = 0.0f;
        float noiseAmt = 1.0f, noiseSize = 1.0f, noisePhs = 0.0f;
        int noiseLev = 1;
        int textureTiling = U_WRAP | V_WRAP;
        int mapChannel = 1;
        int symFlags = 0;
        int uvwSource = UVWSRC_EXPLICIT;
        int slotType = MAPSLOT_TEXTURE;
        int axis = AXIS_UV;
        BOOL clipFlag = TRUE;
        ULONG flags = 0;
    };
    Settings cfg;

    // The UV transform as the last Update made it, and the settings it was made from: render
    // threads only read it, and take it while the settings still match bit for bit.
    struct TransformCache {
        std::array<std::uint32_t, 5> from{};  // wAng, uScl, vScl, uOffs, vOffs
        Matrix3 transform;
        bool valid = false;
    };
    std::array<std::uint32_t, 5> TransformInputs() const;
    TransformCache transformCache;
};

// A new standard generator with the host's defaults, owned by whoever references it.
StdUVGen* GetNewDefaultUVGen();
