#include "host/shade/shade_context.h"

#include <algorithm>
#include <cmath>

#include "host/base/matrix3.h"
#include "host/render/render_global_context.h"
#include "host/shade/light_desc.h"
#include "host/shade/texmap.h"

void ShadeContext::DP(Point3& dpdx, Point3& dpdy) {
    dpdx = Point3(0.0f, 0.0f, 0.0f);
    dpdy = Point3(0.0f, 0.0f, 0.0f);
}

Point2 ShadeContext::SurfacePtScreen() {
    return Point2(0.0f, 0.0f);
}

int ShadeContext::BumpBasisVectors(Point3 dP[2], int /*axis*/, int /*channel*/) {
    dP[0] = Point3(0.0f, 0.0f, 0.0f);
    dP[1] = Point3(0.0f, 0.0f, 0.0f);
    return 0;
}

float ShadeContext::RayDiam() {
    return Length(DP());
}

AColor ShadeContext::EvalEnvironMap(Texmap* map, Point3 view) {
    if (map == nullptr) return AColor(0.0f, 0.0f, 0.0f, 0.0f);
    Point3 old = V();
    SetView(view);
    AColor c = map->EvalColor(*this);
    SetView(old);
    return c;
}

AColor ShadeContext::EvalGlobalEnvironMap(Point3 dir) {
    if (globContext == nullptr || globContext->envMap == nullptr)
        return AColor(0.0f, 0.0f, 0.0f, 0.0f);
    return EvalEnvironMap(globContext->envMap, dir);
}

int ShadeContext::NRenderElements() {
    return globContext != nullptr ? globContext->NRenderElements() : 0;
}

IRenderElement* ShadeContext::GetRenderElement(int n) {
    return globContext != nullptr ? globContext->GetRenderElement(n) : nullptr;
}

Color ShadeContext::DiffuseIllum() {
    Color sum;
    Point3 n = Normal();
    for (int i = 0; i < nLights; ++i) {
        LightDesc* l = Light(i);
        if (l == nullptr) continue;
        Color col;
        Point3 dir;
        float dotNL = 0.0f;
        float diffCoef = 0.0f;
        if (l->Illuminate(*this, n, col, dir, dotNL, diffCoef)) sum += col * diffCoef;
    }
    return sum;
}

ShadeContext::MapCache::MapCache(const MapCache& o) : used(o.used), next(o.next) {
    std::copy(o.slots, o.slots + used, slots);
}

ShadeContext::MapCache& ShadeContext::MapCache::operator=(const MapCache& o) {
    if (this == &o) return *this;
    used = o.used;
    next = o.next;
    std::copy(o.slots, o.slots + used, slots);
    return *this;
}

ShadeContext::CacheEntry* ShadeContext::MapCache::Find(Texmap* map, CacheKind kind) {
    if (map == nullptr) return nullptr;
    for (int i = 0; i < used; ++i)
        if (slots[i].map == map && slots[i].kind == kind) return &slots[i];
    return nullptr;
}

void ShadeContext::MapCache::Store(Texmap* map, CacheKind kind, const AColor& v) {
    if (map == nullptr) return;
    CacheEntry* e = Find(map, kind);
    if (e == nullptr) {
        e = &slots[next];
        used = std::max(used, next + 1);
        next = (next + 1) % CacheSize;
    }
    *e = CacheEntry{map, kind, {v.r, v.g, v.b, v.a}};
}

void ShadeContext::MapCache::Toss(Texmap* map) {
    for (int i = 0; i < used; ++i)
        if (slots[i].map == map) slots[i] = CacheEntry{nullptr, CacheKind::Color, {}};
}

BOOL ShadeContext::GetCache(Texmap* map, AColor& c) {
    if (const CacheEntry* e = cache.Find(map, CacheKind::Color)) {
        c = AColor(e->value[0], e->value[1], e->value[2], e->value[3]);
        return TRUE;
    }
    return FALSE;
}

BOOL ShadeContext::GetCache(Texmap* map, float& f) {
    if (const CacheEntry* e = cache.Find(map, CacheKind::Mono)) {
        f = e->value[0];
        return TRUE;
    }
    return FALSE;
}

BOOL ShadeContext::GetCache(Texmap* map, Point3& p) {
    if (const CacheEntry* e = cache.Find(map, CacheKind::Perturb)) {
        p = Point3(e->value[0], e->value[1], e->value[2]);
        return TRUE;
    }
    return FALSE;
}

void ShadeContext::PutCache(Texmap* map, const AColor& c) {
    cache.Store(map, CacheKind::Color, c);
}

void ShadeContext::PutCache(Texmap* map, const float f) {
    cache.Store(map, CacheKind::Mono, AColor(f, 0.0f, 0.0f, 0.0f));
}

void ShadeContext::PutCache(Texmap* map, const Point3& p) {
    cache.Store(map, CacheKind::Perturb, AColor(p.x, p.y, p.z, 0.0f));
}

void ShadeContext::TossCache(Texmap* map) {
    cache.Toss(map);
}
