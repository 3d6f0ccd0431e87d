#include "host/shade/std_mtl.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "host/base/matrix3.h"
#include "host/core/core_interface.h"
#include "host/core/interface.h"
#include "host/ref/remap_dir.h"
#include "host/render/render_element.h"
#include "host/shade/illum_params.h"
#include "host/shade/light_desc.h"
#include "host/shade/shade_context.h"

namespace {
std::atomic<int> nextMtlNumber{1};
std::atomic<int> nextMapNumber{1};

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

namespace host {

StandardMtl::StandardMtl() = default;

StandardMtl::~StandardMtl() {
    DeleteAllRefs();
}

RefTargetHandle StandardMtl::GetReference(int i) {
    return i >= 0 && i < 2 ? maps[i] : nullptr;
}

void StandardMtl::SetReference(int i, RefTargetHandle rtarg) {
    if (i >= 0 && i < 2) maps[i] = dynamic_cast<Texmap*>(rtarg);
}

ReferenceTarget* StandardMtl::Clone(RemapDir& remap) {
    auto* m = new StandardMtl();
    static_cast<MtlBase&>(*m) = *this;
    m->ambient = ambient;
    m->diffuse = diffuse;
    m->specular = specular;
    m->shininess = shininess;
    m->shinStr = shinStr;
    m->opacity = opacity;
    m->selfIllum = selfIllum;
    m->selfIllumColorOn = selfIllumColorOn;
    m->selfIllumColor = selfIllumColor;
    m->lockAD = lockAD;
    m->twoSided = twoSided;
    for (int i = 0; i < 2; ++i) {
        m->mapOn[i] = mapOn[i];
        m->mapAmount[i] = mapAmount[i];
        if (maps[i] != nullptr) m->ReplaceReference(i, remap.CloneRef(maps[i]));
    }
    BaseClone(this, m, remap);
    return m;
}

Texmap* StandardMtl::GetSubTexmap(int i) {
    return i >= 0 && i < 2 ? maps[i] : nullptr;
}

void StandardMtl::SetSubTexmap(int i, Texmap* m) {
    if (i >= 0 && i < 2) ReplaceReference(i, m);
}

MSTR StandardMtl::GetSubTexmapSlotName(int i) {
    switch (i) {
        case DiffuseMapSlot:
            return L"Diffuse Color";
        case BumpMapSlot:
            return L"Bump";
        default:
            return MSTR();
    }
}

int StandardMtl::SubTexmapOn(int i) {
    return i >= 0 && i < 2 && mapOn[i] && maps[i] != nullptr ? 1 : 0;
}

void StandardMtl::EnableMap(int id, BOOL on) {
    if (id >= 0 && id < 2) mapOn[id] = on;
}

BOOL StandardMtl::MapEnabled(int id) {
    return id >= 0 && id < 2 ? mapOn[id] : FALSE;
}

void StandardMtl::SetTexmapAmt(int id, float amount, TimeValue /*t*/) {
    if (id >= 0 && id < 2) mapAmount[id] = amount;
}

float StandardMtl::GetTexmapAmt(int id, TimeValue /*t*/) {
    return id >= 0 && id < 2 ? mapAmount[id] : 0.0f;
}

Color StandardMtl::GetAmbient(int /*mtlNum*/, BOOL /*backFace*/) {
    return lockAD ? diffuse : ambient;
}

void StandardMtl::SetAmbient(Color c, TimeValue /*t*/) {
    ambient = c;
}

void StandardMtl::SetDiffuse(Color c, TimeValue /*t*/) {
    diffuse = c;
}

void StandardMtl::SetSpecular(Color c, TimeValue /*t*/) {
    specular = c;
}

void StandardMtl::SetShininess(float v, TimeValue /*t*/) {
    shininess = Clamp01(v);
}

void StandardMtl::SetShinStr(float v, TimeValue /*t*/) {
    shinStr = std::max(v, 0.0f);
}

void StandardMtl::SetOpacity(float v, TimeValue /*t*/) {
    opacity = Clamp01(v);
}

void StandardMtl::SetSelfIllum(float v, TimeValue /*t*/) {
    selfIllum = Clamp01(v);
}

void StandardMtl::SetSelfIllumColorOn(BOOL on) {
    selfIllumColorOn = on;
}

void StandardMtl::SetSelfIllumColor(Color c, TimeValue /*t*/) {
    selfIllumColor = c;
}

void StandardMtl::LockAmbDiffTex(BOOL onOff) {
    lockAD = onOff;
}

void StandardMtl::Update(TimeValue t, Interval& valid) {
    for (Texmap* m : maps)
        if (m != nullptr) m->Update(t, valid);
}

void StandardMtl::Reset() {
    ReplaceReference(DiffuseMapSlot, nullptr);
    ReplaceReference(BumpMapSlot, nullptr);
    StandardMtl fresh;
    ambient = fresh.ambient;
    diffuse = fresh.diffuse;
    specular = fresh.specular;
    shininess = fresh.shininess;
    shinStr = fresh.shinStr;
    opacity = fresh.opacity;
    selfIllum = fresh.selfIllum;
    selfIllumColorOn = fresh.selfIllumColorOn;
    selfIllumColor = fresh.selfIllumColor;
    lockAD = fresh.lockAD;
    twoSided = fresh.twoSided;
    mapOn[0] = mapOn[1] = TRUE;
    mapAmount[0] = mapAmount[1] = 1.0f;
}

ULONG StandardMtl::LocalRequirements(int /*subMtlNum*/) {
    ULONG req = MTLREQ_PHONG;
    if (twoSided) req |= MTLREQ_2SIDE;
    if (opacity < 1.0f) req |= MTLREQ_TRANSP;
    return req;
}

float StandardMtl::GlossExponent(float glossiness) {
    return std::exp2(Clamp01(glossiness) * 10.0f);
}

void StandardMtl::Shade(ShadeContext& sc) {
    const Color transp(1.0f - opacity, 1.0f - opacity, 1.0f - opacity);
    if (sc.mode == SCMODE_SHADOW) {
        // A shadow ray only asks how much light the surface lets through.
        sc.out.c = Color();
        sc.out.t = transp;
        return;
    }

    Color diff = diffuse;
    if (sc.doMaps && SubTexmapOn(DiffuseMapSlot)) {
        AColor m = maps[DiffuseMapSlot]->EvalColor(sc);
        // Map colours are premultiplied: the base colour shows where alpha is below 1.
        Color over = Color(m.r, m.g, m.b) + diffuse * (1.0f - m.a);
        diff = diffuse + (over - diffuse) * mapAmount[DiffuseMapSlot];
    }
    const Color amb = lockAD ? diff : ambient;

    Point3 n = sc.Normal();
    if (sc.doMaps && SubTexmapOn(BumpMapSlot)) {
        Point3 d = maps[BumpMapSlot]->EvalNormalPerturb(sc);
        n = Normalize(sc.backFace ? n - d : n + d);
    }
    const Point3 v = sc.V();
    const float exponent = GlossExponent(shininess);

    Color ambLight = sc.ambientLight;
    Color diffLight;
    Color specLight;
    for (int i = 0; i < sc.nLights; ++i) {
        LightDesc* l = sc.Light(i);
        if (l == nullptr) continue;
        Color col;
        Point3 dir;
        float dotNL = 0.0f;
        float diffCoef = 0.0f;
        if (!l->Illuminate(sc, n, col, dir, dotNL, diffCoef)) continue;
        if (l->ambientOnly) {
            ambLight += col;
            continue;
        }
        if (l->affectDiffuse) diffLight += col * diffCoef;
        if (l->affectSpecular && shinStr > 0.0f) {
            float nh = DotProd(n, Normalize(dir - v));
            if (nh > 0.0f) specLight += col * std::pow(nh, exponent);
        }
    }

    const float lit = selfIllumColorOn ? 1.0f : 1.0f - selfIllum;
    const Color ambOut = amb * ambLight * lit;
    const Color diffOut = diff * diffLight * lit;
    const Color selfOut = selfIllumColorOn ? selfIllumColor : diff * selfIllum;
    const Color specOut = specular * specLight * shinStr;
    const Color c = ambOut + diffOut + selfOut + specOut;

    sc.out.c = c * opacity;
    sc.out.t = transp;

    if (sc.NRenderElements() > 0) {
        IllumParams ip;
        ip.pMtl = this;
        ip.N = n;
        ip.V = v;
        ip.finalOpac = opacity;
        ip.ambIllumOut = ambOut;
        ip.diffIllumOut = diffOut;
        ip.diffIllumIntens = (diffLight.r + diffLight.g + diffLight.b) / 3.0f;
        ip.selfIllumOut = selfOut;
        ip.specIllumOut = specOut;
        ip.finalC = sc.out.c;
        ip.finalT = sc.out.t;
        PostIllumElements(sc, ip);
    }
}

}  // namespace host

void PostIllumElements(ShadeContext& sc, IllumParams& ip) {
    const int n = sc.NRenderElements();
    for (int i = 0; i < n; ++i) {
        auto* e = dynamic_cast<MaxRenderElement*>(sc.GetRenderElement(i));
        if (e != nullptr && e->IsEnabled()) e->PostIllum(sc, ip);
    }
}

StdMat* NewDefaultStdMat() {
    return new host::StandardMtl();
}

host::StandardMtl* host::NewStandardMtl() {
    return new StandardMtl();
}

void host::AssignNewName(MtlBase* m) {
    if (m == nullptr) return;
    if (m->SuperClassID() == TEXMAP_CLASS_ID)
        m->SetName((L"Map #" + std::to_wstring(nextMapNumber.fetch_add(1))).c_str());
    else
        m->SetName((L"Material #" + std::to_wstring(nextMtlNumber.fetch_add(1))).c_str());
}

namespace host {
void ResetNewNameCounters() {
    nextMtlNumber = 1;
    nextMapNumber = 1;
}
}  // namespace host

void host::CoreInterface::AssignNewName(Mtl* m) {
    host::AssignNewName(m);
}

void host::CoreInterface::AssignNewName(Texmap* m) {
    host::AssignNewName(m);
}
