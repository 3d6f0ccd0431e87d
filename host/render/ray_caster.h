#pragma once
// A bounding-volume hierarchy over triangles in one view's camera space, for the
// renderer's primary and shadow rays. Built once per view, then read-only, so any number
// of render threads may cast rays at the same time. The tree is the same for any number of
// threads building it.

#include <cstdint>
#include <vector>

#include "host/base/geom.h"
#include "host/base/large_pages.h"
#include "host/render/point4.h"

namespace host {

struct RayTriangle {
    // Corners in camera space, kept as given: neighbours that share corners then agree
    // exactly on which side of their shared edge a ray passes.
    Point3 p0;
    Point3 p1;
    Point3 p2;
    int instance = 0;
    int face = 0;
};

struct RayHit {
    float t = 0.0f;  // along the ray's direction (not normalised)
    float u = 0.0f;  // barycentric weights of corners 1 and 2; corner 0 has 1 - u - v
    float v = 0.0f;
    int triangle = -1;  // index into the caster's triangles; -1 = no hit
};

class RayCaster {
public:
    // Takes the triangles; clip planes (camera space) reject hits outside any of them. The
    // tree is built on up to workerCount threads.
    explicit RayCaster(std::vector<RayTriangle> triangles, std::vector<Point4> clipPlanes = {},
                       int workerCount = 1);

    // The nearest hit with tMin < t < tMax. Equal distances go to the lower triangle index,
    // so the answer does not depend on the tree's traversal order.
    RayHit Intersect(const Point3& origin, const Point3& dir, float tMin, float tMax) const;
    // Whether anything lies between tMin and tMax, skipping one triangle.
    bool Occluded(const Point3& origin, const Point3& dir, float tMin, float tMax,
                  int skipTriangle) const;

    const RayTriangle& Triangle(int i) const { return triangles[static_cast<std::size_t>(i)]; }
    int TriangleCount() const { return static_cast<int>(triangles.size()); }

private:
    friend class RayTreeBuilder;
    struct Node {
        Point3 lo;
        Point3 hi;
        int first = 0;  // leaf: first triangle index in order; inner: right child
        // Leaf: triangle count. Inner node (left child = this + 1): -1 - the axis its
        // children were split along, the left holding the lower centroids.
        int count = 0;
    };
    bool Accept(const Point3& p) const;

    std::vector<RayTriangle> triangles;
    // Triangle indices in leaf order. Of triangles with the very same corners only the
    // lowest index is in a leaf: the others would give the same hit and never win its tie.
    std::vector<int> order;
    // By triangle: 1 where a leaf's triangle stands for others with the same corners, which
    // still occlude when it is the one skipped.
    std::vector<std::uint8_t> stacked;
    // Sized before the subtrees are copied in on the worker threads.
    host::UninitializedList<Node> nodes;
    std::vector<Point4> planes;
};

}  // namespace host
