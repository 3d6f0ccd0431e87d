#include "host/shade/checker_map.h"

#include <algorithm>
#include <cmath>

#include "host/ref/remap_dir.h"
#include "host/shade/shade_context.h"

namespace host {

CheckerMap::CheckerMap() {
    ReplaceReference(0, GetNewDefaultUVGen());
}

CheckerMap::~CheckerMap() {
    DeleteAllRefs();
}

RefTargetHandle CheckerMap::GetReference(int i) {
    return i == 0 ? uvGen : nullptr;
}

void CheckerMap::SetReference(int i, RefTargetHandle rtarg) {
    if (i == 0) uvGen = dynamic_cast<UVGen*>(rtarg);
}

ReferenceTarget* CheckerMap::Clone(RemapDir& remap) {
    auto* m = new CheckerMap();
    static_cast<MtlBase&>(*m) = *this;
    m->colors[0] = colors[0];
    m->colors[1] = colors[1];
    m->soften = soften;
    m->defaultSlotType = defaultSlotType;
    if (uvGen != nullptr) m->ReplaceReference(0, remap.CloneRef(uvGen));
    BaseClone(this, m, remap);
    return m;
}

void CheckerMap::SetColor(int i, const AColor& c) {
    if (i == 0 || i == 1) colors[i] = c;
}

AColor CheckerMap::GetColor(int i) const {
    return i == 0 || i == 1 ? colors[i] : AColor(0.0f, 0.0f, 0.0f, 0.0f);
}

AColor CheckerMap::Pattern(float u, float v, float du, float dv) const {
    // Position inside the 2 x 2 pattern of one tile.
    const float x = u * 2.0f;
    const float y = v * 2.0f;
    const int parity = (static_cast<int>(std::floor(x)) + static_cast<int>(std::floor(y))) & 1;
    const float w = std::max(soften, std::max(du, dv) * 2.0f);
    if (soften <= 0.0f || w <= 0.0f) return colors[parity];
    // Distance to the nearest check edge, in checks; blend over w around each edge.
    const float ex = std::fabs(x - std::round(x));
    const float ey = std::fabs(y - std::round(y));
    const float e = std::min(ex, ey);
    if (e >= w * 0.5f) return colors[parity];
    const float k = 0.5f + e / w;  // 0.5 on the edge, 1 at the blend's border
    return colors[parity] * k + colors[1 - parity] * (1.0f - k);
}

AColor CheckerMap::Sampler::Sample(ShadeContext& /*sc*/, float u, float v) {
    return map.Pattern(u, v, 0.0f, 0.0f);
}

AColor CheckerMap::Sampler::SampleFilter(ShadeContext& /*sc*/, float u, float v, float du,
                                         float dv) {
    return map.Pattern(u, v, du, dv);
}

AColor CheckerMap::EvalColor(ShadeContext& sc) {
    if (uvGen == nullptr) return colors[0];
    return uvGen->EvalUVMap(sc, &sampler, sc.filterMaps);
}

float CheckerMap::EvalMono(ShadeContext& sc) {
    if (uvGen == nullptr) return Intens(colors[0]);
    return uvGen->EvalUVMapMono(sc, &sampler, sc.filterMaps);
}

Point3 CheckerMap::EvalNormalPerturb(ShadeContext& sc) {
    if (uvGen == nullptr) return Point3(0.0f, 0.0f, 0.0f);
    Point3 dPdu;
    Point3 dPdv;
    uvGen->GetBumpDP(sc, dPdu, dPdv);
    Point2 d = uvGen->EvalDeriv(sc, &sampler, sc.filterMaps);
    return dPdu * d.x + dPdv * d.y;
}

void CheckerMap::GetUVTransform(Matrix3& uvtrans) {
    if (uvGen != nullptr)
        uvGen->GetUVTransform(uvtrans);
    else
        uvtrans.IdentityMatrix();
}

int CheckerMap::GetTextureTiling() {
    return uvGen != nullptr ? uvGen->GetTextureTiling() : Texmap::GetTextureTiling();
}

int CheckerMap::GetUVWSource() {
    return uvGen != nullptr ? uvGen->GetUVWSource() : Texmap::GetUVWSource();
}

int CheckerMap::GetMapChannel() {
    return uvGen != nullptr ? uvGen->GetMapChannel() : Texmap::GetMapChannel();
}

void CheckerMap::InitSlotType(int sType) {
    Texmap::InitSlotType(sType);
    if (uvGen != nullptr) uvGen->InitSlotType(sType);
}

ULONG CheckerMap::LocalRequirements(int subMtlNum) {
    return uvGen != nullptr ? uvGen->Requirements(subMtlNum) : 0;
}

void CheckerMap::LocalMappingsRequired(int subMtlNum, BitArray& mapreq, BitArray& bumpreq) {
    if (uvGen != nullptr) uvGen->MappingsRequired(subMtlNum, mapreq, bumpreq);
}

void CheckerMap::Reset() {
    colors[0] = AColor(0.0f, 0.0f, 0.0f, 1.0f);
    colors[1] = AColor(1.0f, 1.0f, 1.0f, 1.0f);
    soften = 0.0f;
    if (uvGen != nullptr)
        uvGen->Reset();
    else
        ReplaceReference(0, GetNewDefaultUVGen());
}

CheckerMap* NewCheckerMap() {
    return new CheckerMap();
}
}  // namespace host
