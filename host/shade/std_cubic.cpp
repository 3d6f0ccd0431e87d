#include "host/shade/std_cubic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

#include "host/base/matrix3.h"
#include "host/core/interface.h"
#include "host/ref/remap_dir.h"
#include "host/render/bitmap.h"
#include "host/render/render_maps_context.h"
#include "host/scene/inode.h"
#include "host/shade/shade_context.h"

namespace {
// Camera to world for a camera at pos looking along dir with up vector up; the camera
// looks down its own -Z.
Matrix3 FaceCameraToWorld(const Point3& pos, const Point3& dir, const Point3& up) {
    Point3 z = -dir;
    Point3 x = CrossProd(up, z);
    return Matrix3(x, up, z, pos);
}
}  // namespace

namespace host {

ReflectRefractMap::ReflectRefractMap() = default;

ReflectRefractMap::~ReflectRefractMap() = default;

namespace {
// The stored settings of a reflect/refract map.
struct CubicValues {
    std::int32_t size;
    std::int32_t doNth;
    std::int32_t nth;
    std::int32_t refract;
    float outputLevel;
};
}  // namespace

IOResult ReflectRefractMap::Save(ISave* isave) {
    const CubicValues v{size, doNth, nth, refract, outputLevel};
    return SaveHostPartAndValues(isave, &v, sizeof v);
}

IOResult ReflectRefractMap::Load(ILoad* iload) {
    CubicValues v{};
    // The size sizes six renders: one no picture could have is a damaged file.
    if (LoadHostPartAndValues(iload, &v, sizeof v) != IO_OK || v.size < 1 || v.size > MaxSize)
        return IO_ERROR;
    SetSize(v.size, 0);
    doNth = v.doNth;
    SetNth(v.nth);
    refract = v.refract;
    outputLevel = v.outputLevel;
    return IO_OK;
}

ReferenceTarget* ReflectRefractMap::Clone(RemapDir& remap) {
    auto* m = new ReflectRefractMap();
    static_cast<MtlBase&>(*m) = *this;
    m->size = size;
    m->doNth = doNth;
    m->applyBlur = applyBlur;
    m->blur = blur;
    m->blurOffset = blurOffset;
    m->nth = nth;
    m->refract = refract;
    m->outputLevel = outputLevel;
    m->defaultSlotType = defaultSlotType;
    BaseClone(this, m, remap);
    return m;
}

void ReflectRefractMap::SetSize(int n, TimeValue /*t*/) {
    size = std::max(n, 1);
}

ULONG ReflectRefractMap::LocalRequirements(int /*subMtlNum*/) {
    return MTLREQ_AUTOREFLECT;
}

void ReflectRefractMap::Update(TimeValue /*t*/, Interval& /*valid*/) {}

Point3 ReflectRefractMap::FaceDirection(int i) {
    switch (i) {
        case 0:
            return Point3(1.0f, 0.0f, 0.0f);
        case 1:
            return Point3(-1.0f, 0.0f, 0.0f);
        case 2:
            return Point3(0.0f, 1.0f, 0.0f);
        case 3:
            return Point3(0.0f, -1.0f, 0.0f);
        case 4:
            return Point3(0.0f, 0.0f, 1.0f);
        default:
            return Point3(0.0f, 0.0f, -1.0f);
    }
}

Point3 ReflectRefractMap::FaceUp(int i) {
    // World Z is up, except for the two faces that look along it.
    return i < 4 ? Point3(0.0f, 0.0f, 1.0f) : Point3(0.0f, 1.0f, 0.0f);
}

bool ReflectRefractMap::NeedsBuild(const Cube& cube, TimeValue t) const {
    if (!doNth || cube.faces[0] == nullptr) return true;
    const int ticks = std::max(GetTicksPerFrame(), 1);
    return std::abs(t - cube.builtAt) >= nth * ticks;
}

int ReflectRefractMap::BuildMaps(TimeValue t, RenderMapsContext& rmc) {
    const int id = rmc.NodeRenderID();
    Cube& cube = cubes[id];
    if (!NeedsBuild(cube, t)) return 1;

    Point3 centre;
    if (INode* node = rmc.GetNode()) centre = node->GetObjTMBeforeWSM(t).GetTrans();

    SubRendParams srp;
    rmc.GetSubRendParams(srp);
    srp.devWidth = srp.devHeight = size;
    srp.devAspect = 1.0f;
    srp.xorg = srp.yorg = 0;
    srp.xmin = srp.ymin = 0;
    srp.xmax = srp.ymax = size;
    // Cube faces are looked up by direction, so they are plain views, not mirror images.
    srp.doingMirror = FALSE;

    ViewParams vp;
    rmc.GetCurrentViewParams(vp);
    vp.projType = PROJ_PERSPECTIVE;
    vp.fov = std::numbers::pi_v<float> * 0.5f;

    for (int i = 0; i < 6; ++i) {
        auto bm = std::make_unique<Bitmap>(size, size);
        vp.affineTM = Inverse(FaceCameraToWorld(centre, FaceDirection(i), FaceUp(i)));
        vp.prevAffineTM = vp.affineTM;
        if (!rmc.Render(bm.get(), vp, srp)) {
            cubes.erase(id);
            return 0;
        }
        cube.faces[static_cast<std::size_t>(i)] = std::move(bm);
    }
    cube.builtAt = t;
    return 1;
}

Bitmap* ReflectRefractMap::FaceBitmap(int nodeRenderID, int i) {
    auto it = cubes.find(nodeRenderID);
    if (it == cubes.end() || i < 0 || i > 5) return nullptr;
    return it->second.faces[static_cast<std::size_t>(i)].get();
}

AColor ReflectRefractMap::EvalColor(ShadeContext& sc) {
    const AColor none(0.0f, 0.0f, 0.0f, 0.0f);
    auto it = cubes.find(sc.NodeID());
    if (it == cubes.end()) return none;
    const Cube& cube = it->second;

    Point3 r = refract ? sc.RefractVector(sc.GetIOR()) : sc.ReflectVector();
    Point3 w = sc.VectorTo(r, REF_WORLD);
    const float ax = std::fabs(w.x);
    const float ay = std::fabs(w.y);
    const float az = std::fabs(w.z);
    if (ax == 0.0f && ay == 0.0f && az == 0.0f) return none;
    int face = 0;
    if (ax >= ay && ax >= az)
        face = w.x >= 0.0f ? 0 : 1;
    else if (ay >= az)
        face = w.y >= 0.0f ? 2 : 3;
    else
        face = w.z >= 0.0f ? 4 : 5;
    const Bitmap* bm = cube.faces[static_cast<std::size_t>(face)].get();
    if (bm == nullptr) return none;

    // The direction in the face camera's frame; 90 degrees maps depth 1 to ±1 across.
    const Point3 d = FaceDirection(face);
    const Point3 up = FaceUp(face);
    const Point3 right = CrossProd(d, up);
    const float depth = DotProd(w, d);
    const float sx = DotProd(w, right) / depth;
    const float sy = DotProd(w, up) / depth;
    const int n = bm->Width();
    const int px = std::clamp(static_cast<int>((sx + 1.0f) * 0.5f * float(n)), 0, n - 1);
    const int py = std::clamp(static_cast<int>((1.0f - sy) * 0.5f * float(n)), 0, n - 1);
    BMM_Color_fl c = bm->Pixel(px, py);
    return AColor(c.r, c.g, c.b, c.a) * outputLevel;
}

}  // namespace host

StdCubic* NewDefaultStdCubic() {
    return new host::ReflectRefractMap();
}
