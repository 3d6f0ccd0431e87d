#pragma once
// Meshes made in code for the edge-cluster tests, and a plain reference build of the edge
// list and its clusters with standard containers.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "engine/mesh_edge_clusters.h"
#include "engine/render_object.h"
#include "engine/render_object_info_ex.h"
#include "engine/scene.h"
#include "engine/testkit/scene_maker.h"

namespace Lnt4Lib::testing {

inline SceneView MakeClusterView(std::int32_t projection = ProjectionPerspective) {
    SceneView view = SceneMaker::MakeView({.projection = projection});
    // Perspective: one camera unit at depth 10 is 40 pixels; orthographic: 40 pixels.
    if (projection == ProjectionOrthographic) view.scale = {40, -40};
    return view;
}

inline RenderFace MakeFace(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                           std::uint32_t flags = 0) {
    RenderFace face;
    face.v = {a, b, c};
    face.flags = flags;
    return face;
}

// Vertices are given in camera space: the object transform stays the identity.
inline std::shared_ptr<RenderObject> MakeCameraSpaceObject(std::vector<Point3> vertices,
                                                           std::vector<RenderFace> faces) {
    auto object = std::make_shared<RenderObject>();
    for (const Point3& p : vertices)
        object->objectBox.Extend(p);
    object->vertices = std::move(vertices);
    object->faces = std::move(faces);
    return object;
}

struct RandomMeshOptions {
    int columns = 8;  // grid cells
    int rows = 8;
    bool messy = true;  // flipped, duplicated, degenerate and stray faces
};

// A wavy grid in front of the camera, partly through the near plane, with random
// two-sided faces; a messy mesh also gets flipped faces (same-direction shared edges),
// duplicated faces (edges of three or four faces), faces with a repeated vertex and stray
// faces over random vertices.
inline std::shared_ptr<RenderObject> MakeRandomMesh(std::uint32_t seed,
                                                    const RandomMeshOptions& options) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const int nx = options.columns + 1;
    const int ny = options.rows + 1;
    std::vector<Point3> vertices;
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const float x = -3.0f + 6.0f * float(i) / float(nx - 1) + 0.1f * (unit(random) - 0.5f);
            const float y = -2.0f + 4.0f * float(j) / float(ny - 1) + 0.1f * (unit(random) - 0.5f);
            float z = -6.0f + 2.0f * std::sin(1.7f * x) * std::cos(1.3f * y);
            // The corner at large x and y reaches through the near plane.
            if (x > 1.5f && y > 1.0f && unit(random) < 0.6f) z = -0.5f;
            vertices.push_back({x, y, z});
        }
    }
    auto at = [nx](int i, int j) { return static_cast<std::uint32_t>(j * nx + i); };
    std::vector<RenderFace> faces;
    auto add = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const std::uint32_t flags = unit(random) < 0.2f ? RenderFaceFlag::TwoSided : 0u;
        if (options.messy && unit(random) < 0.1f) std::swap(b, c);
        if (options.messy && unit(random) < 0.03f) c = a;
        faces.push_back(MakeFace(a, b, c, flags));
        if (options.messy && unit(random) < 0.03f) faces.push_back(faces.back());
    };
    for (int j = 0; j + 1 < ny; ++j) {
        for (int i = 0; i + 1 < nx; ++i) {
            add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    if (options.messy) {
        std::uniform_int_distribution<std::uint32_t> pick(
            0, static_cast<std::uint32_t>(vertices.size() - 1));
        const std::size_t strays = faces.size() / 20 + 1;
        for (std::size_t k = 0; k < strays; ++k)
            add(pick(random), pick(random), pick(random));
    }
    return MakeCameraSpaceObject(std::move(vertices), std::move(faces));
}

// The edge list as the matching rules give it, with a vector per vertex bucket.
inline std::vector<MeshEdge> ReferenceEdgeList(const RenderObject& object,
                                               const UnfilledList<std::uint8_t>& flags) {
    std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> buckets(object.vertices.size());
    std::vector<MeshEdge> list;
    auto culled = [&](std::int32_t f) { return IsCulledFace(flags[std::size_t(f)]); };
    for (std::size_t g = 0; g < object.faces.size(); ++g) {
        const auto& v = object.faces[g].v;
        const auto face = std::int32_t(g);
        for (int j = 0; j < 3; ++j) {
            const auto c = std::int32_t(v[std::size_t(j)]);
            const auto d = std::int32_t(v[std::size_t((j + 1) % 3)]);
            auto& bucket = buckets[std::size_t(d)];
            auto it = std::find_if(bucket.begin(), bucket.end(),
                                   [c](const auto& h) { return h.first == c; });
            if (it == bucket.end()) {
                buckets[std::size_t(c)].push_back({d, face});
                continue;
            }
            const std::int32_t f = it->second;
            *it = bucket.back();
            bucket.pop_back();
            if (!culled(f)) {
                list.push_back({d, c, f, culled(face) ? MeshEdgeCulled : face});
            } else if (!culled(face)) {
                list.push_back({c, d, face, MeshEdgeCulled});
            }
        }
    }
    for (std::size_t a = 0; a < buckets.size(); ++a) {
        for (const auto& [b, f] : buckets[a]) {
            if (!culled(f)) list.push_back({std::int32_t(a), b, f, MeshEdgeOpen});
        }
    }
    return list;
}

inline int ReferenceCell(float coordinate, float origin, float scale) {
    const float t = (coordinate - origin) * scale;
    if (std::isnan(t)) return 0;
    return static_cast<int>(std::clamp(std::trunc(t), 0.0f, 3.0f));
}

// Clusters by key from the reference edge list; `placed` counts the clustered edges.
inline std::vector<EdgeCluster> ReferenceClusters(RenderObjectInfoEx& info, const Scene& scene,
                                                  std::int32_t& placed) {
    const RenderObject& object = *info.object;
    const std::vector<MeshEdge> list = ReferenceEdgeList(object, info.faceFlags.Get());
    const UnfilledList<Point3>& camera = info.cameraVertices.Get();
    const Box2 bounds = info.faceBounds.Get().bounds;
    const float w = (bounds.max.x - bounds.min.x) * 0.25f;
    const float h = (bounds.max.y - bounds.min.y) * 0.25f;
    const float sx = w == 0.0f ? 0.0f : 1.0f / w;
    const float sy = h == 0.0f ? 0.0f : 1.0f / h;
    const SceneView& view = scene.view;
    std::map<int, EdgeCluster> byKey;
    placed = 0;
    for (const MeshEdge& edge : list) {
        const Point3& a = camera[std::size_t(edge.vertexA)];
        const Point3& b = camera[std::size_t(edge.vertexB)];
        const bool aNear = a.z > view.nearZ;
        const bool bNear = b.z > view.nearZ;
        if (aNear && bNear) continue;
        Box2 box;
        box.Extend(aNear ? ProjectNearCrossing(view, a, b) : ProjectPoint(view, a));
        box.Extend(bNear ? ProjectNearCrossing(view, a, b) : ProjectPoint(view, b));
        const int key = (1 << ReferenceCell(box.min.x, bounds.min.x, sx)) |
                        (1 << ReferenceCell(box.max.x, bounds.min.x, sx)) |
                        (16 << ReferenceCell(box.min.y, bounds.min.y, sy)) |
                        (16 << ReferenceCell(box.max.y, bounds.min.y, sy));
        EdgeCluster& cluster = byKey[key];
        cluster.edges.push_back(edge);
        cluster.box.Extend(box);
        ++placed;
    }
    std::vector<EdgeCluster> clusters;
    for (auto& [key, cluster] : byKey)
        clusters.push_back(std::move(cluster));
    return clusters;
}

}  // namespace Lnt4Lib::testing
