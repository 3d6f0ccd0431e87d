#include "host/shade/uv_gen.h"

#include <algorithm>
#include <bit>
#include <cmath>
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

StdUVGen::StdUVGen() = default;

ULONG StdUVGen::Requirements(int /*subMtlNum*/) {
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

void StdUVGen::MappingsRequired(int /*subMtlNum*/, BitArray& mapreq, BitArray& /*bumpreq*/) {
    if (cfg.coordMapping != UVMAP_EXPLICIT) return;
    if (cfg.uvwSource == UVWSRC_EXPLICIT) mapreq.Set(cfg.mapChannel);
    if (cfg.uvwSource == UVWSRC_EXPLICIT2) mapreq.Set(0);
}

// The transform is made here, on the host's thread, once per frame: every sample of a map
// asks for it.
void StdUVGen::Update(TimeValue /*t*/, Interval& /*valid*/) {
    transformCache.from = TransformInputs();
    GetUVTransform(transformCache.transform);
    transformCache.valid = true;
}

std::array<std::uint32_t, 5> StdUVGen::TransformInputs() const {
    return {std::bit_cast<std::uint32_t>(cfg.wAng), std::bit_cast<std::uint32_t>(cfg.uScl),
            std::bit_cast<std::uint32_t>(cfg.vScl), std::bit_cast<std::uint32_t>(cfg.uOffs),
            std::bit_cast<std::uint32_t>(cfg.vOffs)};
}

void StdUVGen::Reset() {
    cfg = Settings{};
}

// The dialog shows no controls yet: the stand-in has no rollout template for it, and
// the plug-in only keeps, repoints and deletes it.
ParamDlg* StdUVGen::CreateParamDlg(HWND /*hwMtlEdit*/, IMtlParams* /*imp*/) {
    if (UVGenDlg::current == nullptr) {
        UVGenDlg::current = new UVGenDlg(this);  // deleted by the editor through DeleteThis
    } else {
        UVGenDlg::current->SetThing(this);
        UVGenDlg::current->ReloadDialog();
    }
    return UVGenDlg::current;
}

ReferenceTarget* StdUVGen::Clone(RemapDir& remap) {
    auto* g = new StdUVGen();
    static_cast<MtlBase&>(*g) = *this;
    g->cfg = cfg;
    BaseClone(this, g, remap);
    return g;
}

IOResult StdUVGen::Save(ISave* isave) {
    // The settings are plain numbers, stored as one block.
    static_assert(std::is_trivially_copyable_v<Settings>);
    return SaveHostPartAndValues(isave, &cfg, sizeof cfg);
}

IOResult StdUVGen::Load(ILoad* iload) {
    Settings loaded;
    if (LoadHostPartAndValues(iload, &loaded, sizeof loaded) != IO_OK) return IO_ERROR;
    cfg = loaded;
    transformCache.valid = false;
    return IO_OK;
}

void StdUVGen::InitSlotType(int sType) {
    cfg.slotType = sType;
    cfg.coordMapping = sType == MAPSLOT_ENVIRON ? UVMAP_SPHERE_ENV : UVMAP_EXPLICIT;
}

int StdUVGen::GetTextureTiling() {
    return cfg.textureTiling;
}

void StdUVGen::SetTextureTiling(int t) {
    cfg.textureTiling = t;
}

void StdUVGen::SetFlag(ULONG f, ULONG val) {
    if (val != 0)
        cfg.flags |= f;
    else
        cfg.flags &= ~f;
}

void StdUVGen::GetUVTransform(Matrix3& uvtrans) {
    // About the tile centre: rotate, scale, then shift by the offsets.
    uvtrans = TransMatrix(Point3(-0.5f, -0.5f, 0.0f)) * RotateZMatrix(-cfg.wAng) *
              ScaleMatrix(Point3(cfg.uScl, cfg.vScl, 1.0f)) *
              TransMatrix(Point3(0.5f - cfg.uOffs, 0.5f - cfg.vOffs, 0.0f));
}

bool StdUVGen::RawUV(ShadeContext& sc, Point2& uv, Point2& duv) {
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

bool StdUVGen::TileUV(float& u, float& v, int& tileU, int& tileV) const {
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

void StdUVGen::GetUV(ShadeContext& sc, Point2& uv, Point2& duv) {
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

AColor StdUVGen::EvalUVMap(ShadeContext& sc, MapSampler* samp, BOOL filter) {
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

float StdUVGen::EvalUVMapMono(ShadeContext& sc, MapSampler* samp, BOOL filter) {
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

Point2 StdUVGen::EvalDeriv(ShadeContext& sc, MapSampler* samp, BOOL filter) {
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

void StdUVGen::GetBumpDP(ShadeContext& sc, Point3& dPdu, Point3& dPdv) {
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

StdUVGen* GetNewDefaultUVGen() {
    return new StdUVGen();
}
