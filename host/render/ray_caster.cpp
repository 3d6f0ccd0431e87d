#include "host/render/ray_caster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace host {

namespace {

constexpr int LeafSize = 4;
constexpr int MaxDepth = 64;

bool HitBox(const Point3& lo, const Point3& hi, const Point3& origin, const Point3& invDir,
            float tMin, float tMax) {
    for (int a = 0; a < 3; ++a) {
        float t0 = (lo[a] - origin[a]) * invDir[a];
        float t1 = (hi[a] - origin[a]) * invDir[a];
        if (t0 > t1) std::swap(t0, t1);
        // NaN (0 * inf on a slab face) keeps the box: a false positive only costs time.
        if (!(t0 <= tMax) && !std::isnan(t0)) return false;
        if (!(t1 >= tMin) && !std::isnan(t1)) return false;
        if (t0 > tMin) tMin = t0;
        if (t1 < tMax) tMax = t1;
        if (tMin > tMax) return false;
    }
    return true;
}

// Möller-Trumbore; answers the distance or a negative number.
bool HitTriangle(const RayTriangle& tri, const Point3& origin, const Point3& dir, float& t,
                 float& u, float& v) {
    Point3 p = Point3(dir.y * tri.e2.z - dir.z * tri.e2.y, dir.z * tri.e2.x - dir.x * tri.e2.z,
                      dir.x * tri.e2.y - dir.y * tri.e2.x);
    float det = DotProd(tri.e1, p);
    if (std::fabs(det) < 1e-20f) return false;
    float inv = 1.0f / det;
    Point3 s = origin - tri.p0;
    u = DotProd(s, p) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    Point3 q = Point3(s.y * tri.e1.z - s.z * tri.e1.y, s.z * tri.e1.x - s.x * tri.e1.z,
                      s.x * tri.e1.y - s.y * tri.e1.x);
    v = DotProd(dir, q) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    t = DotProd(tri.e2, q) * inv;
    return true;
}

}  // namespace

RayCaster::RayCaster(std::vector<RayTriangle> tris, std::vector<Point4> clipPlanes)
    : triangles(std::move(tris)), planes(std::move(clipPlanes)) {
    order.resize(triangles.size());
    std::vector<Point3> centroids(triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        order[i] = static_cast<int>(i);
        const RayTriangle& t = triangles[i];
        centroids[i] = t.p0 + (t.e1 + t.e2) * (1.0f / 3.0f);
    }
    if (!triangles.empty()) {
        nodes.reserve(triangles.size() * 2);
        Build(0, static_cast<int>(triangles.size()), centroids);
    }
}

int RayCaster::Build(int begin, int end, std::vector<Point3>& centroids) {
    int index = static_cast<int>(nodes.size());
    nodes.push_back({});
    Point3 lo(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
              std::numeric_limits<float>::max());
    Point3 hi = -lo;
    Point3 clo = lo;
    Point3 chi = hi;
    for (int i = begin; i < end; ++i) {
        const RayTriangle& t = triangles[order[i]];
        for (const Point3& p : {t.p0, t.p0 + t.e1, t.p0 + t.e2}) {
            for (int a = 0; a < 3; ++a)
                lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
        }
        const Point3& c = centroids[order[i]];
        for (int a = 0; a < 3; ++a)
            clo[a] = std::min(clo[a], c[a]), chi[a] = std::max(chi[a], c[a]);
    }
    nodes[index].lo = lo;
    nodes[index].hi = hi;
    int axis = 0;
    Point3 extent = chi - clo;
    if (extent.y > extent[axis]) axis = 1;
    if (extent.z > extent[axis]) axis = 2;
    if (end - begin <= LeafSize || extent[axis] <= 0.0f) {
        nodes[index].first = begin;
        nodes[index].count = end - begin;
        return index;
    }
    int mid = (begin + end) / 2;
    // Ties broken by index, so the tree is the same on every run.
    std::nth_element(order.begin() + begin, order.begin() + mid, order.begin() + end,
                     [&](int a, int b) {
                         float ca = centroids[a][axis];
                         float cb = centroids[b][axis];
                         return ca < cb || (ca == cb && a < b);
                     });
    Build(begin, mid, centroids);
    int right = Build(mid, end, centroids);
    nodes[index].first = right;
    nodes[index].count = 0;
    return index;
}

bool RayCaster::Accept(const Point3& p) const {
    for (const Point4& c : planes)
        if (c.x * p.x + c.y * p.y + c.z * p.z + c.w < 0.0f) return false;
    return true;
}

RayHit RayCaster::Intersect(const Point3& origin, const Point3& dir, float tMin, float tMax) const {
    RayHit best;
    if (nodes.empty()) return best;
    Point3 invDir(1.0f / dir.x, 1.0f / dir.y, 1.0f / dir.z);
    int stack[MaxDepth * 2];
    int top = 0;
    stack[top++] = 0;
    float limit = tMax;
    while (top > 0) {
        const Node& node = nodes[stack[--top]];
        if (!HitBox(node.lo, node.hi, origin, invDir, tMin, limit)) continue;
        if (node.count > 0) {
            for (int i = node.first; i < node.first + node.count; ++i) {
                int ti = order[i];
                float t, u, v;
                if (!HitTriangle(triangles[ti], origin, dir, t, u, v)) continue;
                if (t <= tMin || t > limit) continue;
                if (t == limit && best.triangle >= 0 && ti > best.triangle) continue;
                if (!planes.empty() && !Accept(origin + dir * t)) continue;
                best = {t, u, v, ti};
                limit = t;
            }
        } else if (top + 2 <= MaxDepth * 2) {
            stack[top++] = node.first;
            stack[top++] = static_cast<int>(&node - nodes.data()) + 1;
        }
    }
    return best;
}

bool RayCaster::Occluded(const Point3& origin, const Point3& dir, float tMin, float tMax,
                         int skipTriangle) const {
    if (nodes.empty()) return false;
    Point3 invDir(1.0f / dir.x, 1.0f / dir.y, 1.0f / dir.z);
    int stack[MaxDepth * 2];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes[stack[--top]];
        if (!HitBox(node.lo, node.hi, origin, invDir, tMin, tMax)) continue;
        if (node.count > 0) {
            for (int i = node.first; i < node.first + node.count; ++i) {
                int ti = order[i];
                if (ti == skipTriangle) continue;
                float t, u, v;
                if (HitTriangle(triangles[ti], origin, dir, t, u, v) && t > tMin && t < tMax)
                    return true;
            }
        } else if (top + 2 <= MaxDepth * 2) {
            stack[top++] = node.first;
            stack[top++] = static_cast<int>(&node - nodes.data()) + 1;
        }
    }
    return false;
}

}  // namespace host
