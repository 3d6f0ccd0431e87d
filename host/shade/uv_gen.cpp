#include "host/shade/uv_gen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <type_traits>

#include "host/ref/remap_dir.h"
#include "host/shade/param_dlg.h"
#include "host/shade/shade_context.h"

namespace {
constexpr float DerivStep = 1.0e-3f;  // u, v step of EvalDeriv when no filter width is known

// u in [0, 1) and the tile it came from.
float Wrap(float u, int& tile) {
    float f = std::floor(u);
    tile = static_cast<int>(f);
    return u - f;
}

// Mirrored tiling: odd tiles run backwards.
float Mirror(float u, int& tile) {
    float w = Wrap(u, tile);
    return (tile & 1) != 0 ? 1.0f - w : w;
}

// The module's one generator dialog; it runs on the user-interface thread only.
class UVGenDlg : public ParamDlg {
public:
    static UVGenDlg* current;

    explicit UVGenDlg(ReferenceTarget* g) : thing(g) {}
    Class_ID ClassID() override { return STDUV_CLASS_ID; }
    void SetThing(ReferenceTarget* m) override { thing = m; }
    ReferenceTarget* GetThing() override { return thing; }
    void SetTime(TimeValue t) override { time = t; }
    void ReloadDialog() override {}
    void ActivateDlg(BOOL /*onOff*/) override {}
    void DeleteThis() override {
        if (current == this) current = nullptr;
        delete this;
    }

private:
    ReferenceTarget* thing;
    TimeValue time = 0;
};

UVGenDlg* UVGenDlg::current = nullptr;

Point2 AxisPlane(const Point3& p, int axis) {
    switch (axis) {
        case AXIS_VW:
            return Point2(p.y, p.z);
        case AXIS_WU:
            return Point2(p.z, p.x);
        default:
            return Point2(p.x, p.y);
    }
}
}  // namespace

// The host's standard generator. Every setting is one value for all times.
class HostStdUVGen final : public StdUVGen {
public:
    Class_ID ClassID() override { return STDUV_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = L"StandardUVGen"; }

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
    int GetTextureTiling() override { return cfg.textureTiling; }
    void SetTextureTiling(int t) override { cfg.textureTiling = t; }
    int GetUVWSource() override { return cfg.uvwSource; }
    void SetUVWSource(int s) override { cfg.uvwSource = s; }
    int GetMapChannel() override { return cfg.mapChannel; }
    void SetMapChannel(int c) override { cfg.mapChannel = c < 1 ? 1 : (c > 99 ? 99 : c); }
    int GetSlotType() override { return cfg.slotType; }
    // Sets the slot type and the mapping that fits it: explicit coordinates for a
    // texture slot, spherical environment for an environment slot.
    void InitSlotType(int sType) override;
    int GetAxis() override { return cfg.axis; }
    void SetAxis(int a) override { cfg.axis = a < 0 ? 0 : (a > 2 ? 2 : a); }
    int SymFlags() override { return cfg.symFlags; }
    void SetSymFlags(int f) override { cfg.symFlags = f; }
    void SetClipFlag(BOOL b) override { cfg.clipFlag = b; }
    BOOL GetClipFlag() override { return cfg.clipFlag; }
    void SetRollupOpen(BOOL open) override { rollupOpen = open; }
    BOOL GetRollupOpen() override { return rollupOpen; }

    void SetCoordMapping(int m) override { cfg.coordMapping = m; }
    void SetUOffs(float f, TimeValue /*t*/) override { cfg.uOffs = f; }
    void SetVOffs(float f, TimeValue /*t*/) override { cfg.vOffs = f; }
    void SetUScl(float f, TimeValue /*t*/) override { cfg.uScl = f; }
    void SetVScl(float f, TimeValue /*t*/) override { cfg.vScl = f; }
    void SetAng(float f, TimeValue /*t*/) override { cfg.wAng = f; }
    void SetUAng(float f, TimeValue /*t*/) override { cfg.uAng = f; }
    void SetVAng(float f, TimeValue /*t*/) override { cfg.vAng = f; }
    void SetWAng(float f, TimeValue /*t*/) override { cfg.wAng = f; }
    void SetBlur(float f, TimeValue /*t*/) override { cfg.blur = f; }
    void SetBlurOffs(float f, TimeValue /*t*/) override { cfg.blurOffs = f; }
    void SetNoiseAmt(float f, TimeValue /*t*/) override { cfg.noiseAmt = f; }
    void SetNoiseSize(float f, TimeValue /*t*/) override { cfg.noiseSize = f; }
    void SetNoiseLev(int i, TimeValue /*t*/) override { cfg.noiseLev = i; }
    void SetNoisePhs(float f, TimeValue /*t*/) override { cfg.noisePhs = f; }
    void SetFlag(ULONG f, ULONG val) override;
    void SetHideMapBackFlag(BOOL b) override { SetFlag(UV_HIDE_MAP_BACK, b ? 1 : 0); }
    void SetUseRealWorldScale(BOOL useRWS) override { SetFlag(UV_REAL_WORLD, useRWS ? 1 : 0); }

    int GetCoordMapping(int /*t*/) override { return cfg.coordMapping; }
    float GetUOffs(TimeValue /*t*/) override { return cfg.uOffs; }
    float GetVOffs(TimeValue /*t*/) override { return cfg.vOffs; }
    float GetUScl(TimeValue /*t*/) override { return cfg.uScl; }
    float GetVScl(TimeValue /*t*/) override { return cfg.vScl; }
    float GetAng(TimeValue /*t*/) override { return cfg.wAng; }
    float GetUAng(TimeValue /*t*/) override { return cfg.uAng; }
    float GetVAng(TimeValue /*t*/) override { return cfg.vAng; }
    float GetWAng(TimeValue /*t*/) override { return cfg.wAng; }
    float GetBlur(TimeValue /*t*/) override { return cfg.blur; }
    float GetBlurOffs(TimeValue /*t*/) override { return cfg.blurOffs; }
    float GetNoiseAmt(TimeValue /*t*/) override { return cfg.noiseAmt; }
    float GetNoiseSize(TimeValue /*t*/) override { return cfg.noiseSize; }
    int GetNoiseLev(TimeValue /*t*/) override { return cfg.noiseLev; }
    float GetNoisePhs(TimeValue /*t*/) override { return cfg.noisePhs; }
    int GetFlag(ULONG f) override { return (cfg.flags & f) != 0 ? 1 : 0; }
    BOOL GetHideMapBackFlag() override { return GetFlag(UV_HIDE_MAP_BACK); }
    BOOL GetUseRealWorldScale() override { return GetFlag(UV_REAL_WORLD); }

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
    BOOL rollupOpen = TRUE;  // the editor's state, not stored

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

ULONG HostStdUVGen::Requirements(int /*subMtlNum*/) {
    switch (cfg.coordMapping) {
        case UVMAP_EXPLICIT:
            switch (cfg.uvwSource) {
                case UVWSRC_EXPLICIT:
                    return MTLREQ_UV;
                case UVWSRC_EXPLICIT2:
                    return MTLREQ_UV2;
                case UVWSRC_OBJXYZ:
                    return MTLREQ_OXYZ;
                case UVWSRC_WORLDXYZ:
                    return MTLREQ_XYZ;
                default:
                    return 0;
            }
        case UVMAP_SCREEN_ENV:
            return 0;
        default:
            return MTLREQ_VIEW_DEP;
    }
}

void HostStdUVGen::MappingsRequired(int /*subMtlNum*/, BitArray& mapreq, BitArray& /*bumpreq*/) {
    if (cfg.coordMapping != UVMAP_EXPLICIT) return;
    if (cfg.uvwSource == UVWSRC_EXPLICIT) mapreq.Set(cfg.mapChannel);
    if (cfg.uvwSource == UVWSRC_EXPLICIT2) mapreq.Set(0);
}

// The transform is made here, on the host's thread, once per frame: every sample of a map
// asks for it.
void HostStdUVGen::Update(TimeValue /*t*/, Interval& /*valid*/) {
    transformCache.from = TransformInputs();
    GetUVTransform(transformCache.transform);
    transformCache.valid = true;
}

std::array<std::uint32_t, 5> HostStdUVGen::TransformInputs() const {
    return {std::bit_cast<std::uint32_t>(cfg.wAng), std::bit_cast<std::uint32_t>(cfg.uScl),
            std::bit_cast<std::uint32_t>(cfg.vScl), std::bit_cast<std::uint32_t>(cfg.uOffs),
            std::bit_cast<std::uint32_t>(cfg.vOffs)};
}

void HostStdUVGen::Reset() {
    cfg = Settings{};
}

// The dialog shows no controls yet: the stand-in has no rollout template for it, and
// the plug-in only keeps, repoints and deletes it.
ParamDlg* HostStdUVGen::CreateParamDlg(HWND /*hwMtlEdit*/, IMtlParams* /*imp*/) {
    if (UVGenDlg::current == nullptr) {
        UVGenDlg::current = new UVGenDlg(this);  // deleted by the editor through DeleteThis
    } else {
        UVGenDlg::current->SetThing(this);
        UVGenDlg::current->ReloadDialog();
    }
    return UVGenDlg::current;
}

ReferenceTarget* HostStdUVGen::Clone(RemapDir& remap) {
    auto* g = new HostStdUVGen();
    static_cast<MtlBase&>(*g) = *this;
    g->cfg = cfg;
    BaseClone(this, g, remap);
    return g;
}

IOResult HostStdUVGen::Save(ISave* isave) {
    // The settings are plain numbers, stored as one block.
    static_assert(std::is_trivially_copyable_v<Settings>);
    return SaveHostPartAndValues(isave, &cfg, sizeof cfg);
}

IOResult HostStdUVGen::Load(ILoad* iload) {
    Settings loaded;
    if (LoadHostPartAndValues(iload, &loaded, sizeof loaded) != IO_OK) return IO_ERROR;
    cfg = loaded;
    transformCache.valid = false;
    return IO_OK;
}

void HostStdUVGen::InitSlotType(int sType) {
    cfg.slotType = sType;
    cfg.coordMapping = sType == MAPSLOT_ENVIRON ? UVMAP_SPHERE_ENV : UVMAP_EXPLICIT;
}

void HostStdUVGen::SetFlag(ULONG f, ULONG val) {
    if (val != 0)
        cfg.flags |= f;
    else
        cfg.flags &= ~f;
}

void HostStdUVGen::GetUVTransform(Matrix3& uvtrans) {
    // About the tile centre: rotate, scale, then shift by the offsets.
    uvtrans = TransMatrix(Point3(-0.5f, -0.5f, 0.0f)) * RotateZMatrix(-cfg.wAng) *
              ScaleMatrix(Point3(cfg.uScl, cfg.vScl, 1.0f)) *
              TransMatrix(Point3(0.5f - cfg.uOffs, 0.5f - cfg.vOffs, 0.0f));
}

bool HostStdUVGen::RawUV(ShadeContext& sc, Point2& uv, Point2& duv) {
    if ((cfg.flags & UV_HIDE_MAP_BACK) != 0 && sc.backFace) return false;
    switch (cfg.coordMapping) {
        case UVMAP_EXPLICIT: {
            Point3 p;
            Point3 d;
            switch (cfg.uvwSource) {
                case UVWSRC_OBJXYZ:
                    p = sc.PObj();
                    d = sc.DPObj();
                    break;
                case UVWSRC_WORLDXYZ:
                    p = sc.PointTo(sc.P(), REF_WORLD);
                    d = sc.VectorTo(sc.DP(), REF_WORLD);
                    break;
                case UVWSRC_EXPLICIT2:
                    p = sc.UVW(0);
                    d = sc.DUVW(0);
                    break;
                default:
                    p = sc.UVW(cfg.mapChannel);
                    d = sc.DUVW(cfg.mapChannel);
                    break;
            }
            uv = AxisPlane(p, cfg.axis);
            Point2 dd = AxisPlane(d, cfg.axis);
            duv = Point2(std::fabs(dd.x), std::fabs(dd.y));
            return true;
        }
        case UVMAP_SCREEN_ENV:
            sc.ScreenUV(uv, duv);
            return true;
        default: {
            // Environment mappings look the world-space view direction up.
            Point3 v = sc.VectorTo(sc.V(), REF_WORLD);
            float len = Length(v);
            if (len <= 0.0f) return false;
            v = v / len;
            const float pi = std::numbers::pi_v<float>;
            float u = std::atan2(v.x, v.y) / (2.0f * pi) + 0.5f;
            float w = 0.0f;
            if (cfg.coordMapping == UVMAP_CYL_ENV) {
                w = v.z * 0.5f + 0.5f;
            } else if (cfg.coordMapping == UVMAP_SHRINK_ENV) {
                // The whole sphere shrunk onto one disc around its bottom pole.
                float r = std::acos(std::clamp(-v.z, -1.0f, 1.0f)) / pi;
                float xy = std::sqrt(v.x * v.x + v.y * v.y);
                u = xy > 0.0f ? 0.5f + 0.5f * r * v.x / xy : 0.5f;
                w = xy > 0.0f ? 0.5f + 0.5f * r * v.y / xy : 0.5f;
            } else {
                w = std::asin(std::clamp(v.z, -1.0f, 1.0f)) / pi + 0.5f;
            }
            uv = Point2(u, w);
            duv = Point2(0.0f, 0.0f);
            return true;
        }
    }
}

bool HostStdUVGen::TileUV(float& u, float& v, int& tileU, int& tileV) const {
    tileU = tileV = 0;
    const int t = cfg.textureTiling;
    if ((t & U_MIRROR) != 0)
        u = Mirror(u, tileU);
    else if ((t & U_WRAP) != 0)
        u = Wrap(u, tileU);
    else if (cfg.clipFlag && (u < 0.0f || u > 1.0f))
        return false;
    if ((t & V_MIRROR) != 0)
        v = Mirror(v, tileV);
    else if ((t & V_WRAP) != 0)
        v = Wrap(v, tileV);
    else if (cfg.clipFlag && (v < 0.0f || v > 1.0f))
        return false;
    return true;
}

void HostStdUVGen::GetUV(ShadeContext& sc, Point2& uv, Point2& duv) {
    Point2 raw;
    Point2 draw;
    if (!RawUV(sc, raw, draw)) {
        uv = Point2(0.0f, 0.0f);
        duv = Point2(0.0f, 0.0f);
        return;
    }
    Matrix3 m;
    if (transformCache.valid && transformCache.from == TransformInputs())
        m = transformCache.transform;
    else
        GetUVTransform(m);
    Point3 p = Point3(raw.x, raw.y, 0.0f) * m;
    uv = Point2(p.x, p.y);
    duv = Point2(std::fabs(draw.x * cfg.uScl) * cfg.blur + cfg.blurOffs,
                 std::fabs(draw.y * cfg.vScl) * cfg.blur + cfg.blurOffs);
}

AColor HostStdUVGen::EvalUVMap(ShadeContext& sc, MapSampler* samp, BOOL filter) {
    const AColor none(0.0f, 0.0f, 0.0f, 0.0f);
    if (samp == nullptr) return none;
    Point2 uv;
    Point2 duv;
    if ((cfg.flags & UV_HIDE_MAP_BACK) != 0 && sc.backFace) return none;
    GetUV(sc, uv, duv);
    int tu = 0;
    int tv = 0;
    if (!TileUV(uv.x, uv.y, tu, tv)) return none;
    samp->SetTileNumbers(tu, tv);
    return filter ? samp->SampleFilter(sc, uv.x, uv.y, duv.x, duv.y) : samp->Sample(sc, uv.x, uv.y);
}

float HostStdUVGen::EvalUVMapMono(ShadeContext& sc, MapSampler* samp, BOOL filter) {
    if (samp == nullptr) return 0.0f;
    Point2 uv;
    Point2 duv;
    if ((cfg.flags & UV_HIDE_MAP_BACK) != 0 && sc.backFace) return 0.0f;
    GetUV(sc, uv, duv);
    int tu = 0;
    int tv = 0;
    if (!TileUV(uv.x, uv.y, tu, tv)) return 0.0f;
    samp->SetTileNumbers(tu, tv);
    return filter ? samp->SampleMonoFilter(sc, uv.x, uv.y, duv.x, duv.y)
                  : samp->SampleMono(sc, uv.x, uv.y);
}

Point2 HostStdUVGen::EvalDeriv(ShadeContext& sc, MapSampler* samp, BOOL filter) {
    if (samp == nullptr) return Point2(0.0f, 0.0f);
    Point2 uv;
    Point2 duv;
    if ((cfg.flags & UV_HIDE_MAP_BACK) != 0 && sc.backFace) return Point2(0.0f, 0.0f);
    GetUV(sc, uv, duv);
    const float hu = duv.x > 0.0f ? duv.x : DerivStep;
    const float hv = duv.y > 0.0f ? duv.y : DerivStep;
    auto mono = [&](float u, float v) {
        int tu = 0;
        int tv = 0;
        if (!TileUV(u, v, tu, tv)) return 0.0f;
        samp->SetTileNumbers(tu, tv);
        return filter ? samp->SampleMonoFilter(sc, u, v, duv.x, duv.y) : samp->SampleMono(sc, u, v);
    };
    float du = (mono(uv.x + hu, uv.y) - mono(uv.x - hu, uv.y)) / (2.0f * hu);
    float dv = (mono(uv.x, uv.y + hv) - mono(uv.x, uv.y - hv)) / (2.0f * hv);
    return Point2(du, dv);
}

void HostStdUVGen::GetBumpDP(ShadeContext& sc, Point3& dPdu, Point3& dPdv) {
    if (cfg.coordMapping == UVMAP_EXPLICIT) {
        Point3 basis[2];
        if (sc.BumpBasisVectors(basis, cfg.axis, cfg.mapChannel) != 0) {
            dPdu = basis[0];
            dPdv = basis[1];
            return;
        }
        Point3 d[3];
        sc.DPdUVW(d, cfg.mapChannel);
        if (Length(d[0]) > 0.0f && Length(d[1]) > 0.0f) {
            dPdu = Normalize(d[0]);
            dPdv = Normalize(d[1]);
            return;
        }
    }
    if (cfg.coordMapping == UVMAP_SCREEN_ENV) {
        // Screen u runs right and v up, in camera space.
        dPdu = Point3(1.0f, 0.0f, 0.0f);
        dPdv = Point3(0.0f, 1.0f, 0.0f);
        return;
    }
    // Without a known basis, any two directions across the surface will do.
    Point3 n = sc.Normal();
    Point3 helper = std::fabs(n.y) < 0.9f ? Point3(0.0f, 1.0f, 0.0f) : Point3(1.0f, 0.0f, 0.0f);
    dPdu = Normalize(CrossProd(helper, n));
    dPdv = CrossProd(n, dPdu);
}

UVGen* GetNewDefaultUVGen() {
    return new HostStdUVGen();
}
