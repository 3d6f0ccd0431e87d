#pragma once
// Meshes made in code for the stand-in host's tests and benchmarks.

#include <memory>
#include <vector>

#include "host/render/ray_caster.h"
#include "host/scene/mesh.h"

namespace hostkit {

// A grid of cells x cells quads, two triangles each, over [-half, half] in x and y at z = 0,
// facing +Z.
inline std::unique_ptr<Mesh> MakeGridPlane(float half, int cells) {
    auto m = std::make_unique<Mesh>();
    const int columns = cells + 1;
    m->setNumVerts(columns * columns);
    for (int j = 0; j < columns; ++j)
        for (int i = 0; i < columns; ++i)
            m->setVert(j * columns + i,
                       Point3(-half + 2.0f * half * static_cast<float>(i) / cells,
                              -half + 2.0f * half * static_cast<float>(j) / cells, 0.0f));
    m->setNumFaces(cells * cells * 2);
    int f = 0;
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const int a = j * columns + i;
            m->faces[f++].setVerts(a, a + 1, a + columns + 1);
            m->faces[f++].setVerts(a, a + columns + 1, a + columns);
        }
    return m;
}

// The mesh's faces as the ray caster takes them, in object space, as instance 0.
inline std::vector<host::RayTriangle> RayTrianglesOf(const Mesh& mesh) {
    std::vector<host::RayTriangle> triangles;
    triangles.reserve(static_cast<std::size_t>(mesh.getNumFaces()));
    for (int f = 0; f < mesh.getNumFaces(); ++f) {
        const Face& face = mesh.faces[static_cast<std::size_t>(f)];
        const Point3 a = mesh.getVert(static_cast<int>(face.v[0]));
        const Point3 b = mesh.getVert(static_cast<int>(face.v[1]));
        const Point3 c = mesh.getVert(static_cast<int>(face.v[2]));
        triangles.push_back({a, b, c, 0, f});
    }
    return triangles;
}

}  // namespace hostkit
