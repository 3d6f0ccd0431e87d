#include "engine/testkit/scene_maker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Lnt4Lib::SceneMaker {

SceneView MakeView(const ViewSetup& setup) {
    SceneView view;
    view.width = setup.width;
    view.height = setup.height;
    view.projection = setup.projection;
    view.center = {static_cast<float>(setup.width) * 0.5f, static_cast<float>(setup.height) * 0.5f};
    const float scale =
        setup.scale != 0.0f ? setup.scale : static_cast<float>(setup.width) * 0.625f;
    view.scale = {-scale, scale};
    view.nearZ = setup.nearZ;
    view.farZ = setup.farZ;
    return view;
}

AffineMatrix Tilted(Point3 at) {
    AffineMatrix m;
    m.Y = {0, 0.6f, 0.8f};
    m.Z = {0, -0.8f, 0.6f};
    m.T = at;
    return m;
}

std::shared_ptr<RenderObject> MakeObject(std::vector<Point3> vertices,
                                         std::vector<RenderFace> faces,
                                         const AffineMatrix& toCamera) {
    auto object = std::make_shared<RenderObject>();
    for (const Point3& p : vertices)
        object->objectBox.Extend(p);
    object->vertices = std::move(vertices);
    object->faces = std::move(faces);
    object->objectToCamera = toCamera;
    object->normalToCamera = toCamera;
    object->normalToCamera.T = {};
    return object;
}

TorusShape TorusOfAbout(std::int64_t triangles) {
    TorusShape shape;
    shape.rings = std::max(3, static_cast<int>(std::sqrt(static_cast<double>(triangles) / 2.0)));
    shape.segments = std::max(3, static_cast<int>(triangles / (2 * shape.rings)));
    return shape;
}

TorusShape BandedTorusOfAbout(std::int64_t triangles) {
    TorusShape shape = TorusOfAbout(triangles);
    shape.smoothingGroups = 1;
    shape.ringMaterial = [](int ring) { return static_cast<std::uint16_t>((ring / 4) % 2); };
    return shape;
}

std::shared_ptr<RenderObject> MakeTorus(const TorusShape& shape, const AffineMatrix& toCamera) {
    const int rings = shape.rings;
    const int segments = shape.segments;
    // Single precision throughout: the benchmarks are measured on exactly these vertices.
    const float pi = std::numbers::pi_v<float>;
    const float major = 2.0f, minor = 0.7f;
    std::vector<Point3> vertices;
    vertices.reserve(static_cast<std::size_t>(rings) * static_cast<std::size_t>(segments));
    for (int r = 0; r < rings; ++r) {
        const float u = 2.0f * pi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s < segments; ++s) {
            const float w = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
            const float radius = major + minor * std::cos(w);
            vertices.push_back({radius * std::cos(u), minor * std::sin(w), radius * std::sin(u)});
        }
    }
    auto at = [&](int r, int s) {
        return static_cast<std::uint32_t>((r % rings) * segments + (s % segments));
    };
    const bool tubeFirst = shape.winding == TorusWinding::TubeFirst;
    std::vector<RenderFace> faces;
    faces.reserve(2 * vertices.size());
    for (int r = 0; r < rings; ++r) {
        RenderFace face;
        face.flags = shape.faceFlags;
        face.smoothingGroups = shape.smoothingGroups;
        face.materialId = shape.ringMaterial ? shape.ringMaterial(r) : std::uint16_t{0};
        for (int s = 0; s < segments; ++s) {
            face.v = {at(r, s), tubeFirst ? at(r, s + 1) : at(r + 1, s), at(r + 1, s + 1)};
            faces.push_back(face);
            face.v = {at(r, s), at(r + 1, s + 1), tubeFirst ? at(r + 1, s) : at(r, s + 1)};
            faces.push_back(face);
        }
    }
    return MakeObject(std::move(vertices), std::move(faces), toCamera);
}

std::shared_ptr<RenderObject> MakeQuadStack(int copies, float h, const AffineMatrix& toCamera) {
    std::vector<RenderFace> faces;
    for (int c = 0; c < copies; ++c) {
        RenderFace a;
        a.v = {0, 1, 2};
        RenderFace b;
        b.v = {0, 2, 3};
        faces.push_back(a);
        faces.push_back(b);
    }
    return MakeObject({{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}}, std::move(faces), toCamera);
}

std::shared_ptr<RenderObject> MakeBox(Point3 h, const AffineMatrix& toCamera) {
    std::vector<Point3> vertices;
    for (int i = 0; i < 8; ++i)
        vertices.push_back({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    // Quads counter-clockwise seen from outside.
    const std::uint32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                       {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<RenderFace> faces;
    for (const auto& q : quads) {
        RenderFace face;
        face.v = {q[0], q[1], q[2]};
        faces.push_back(face);
        face.v = {q[0], q[2], q[3]};
        faces.push_back(face);
    }
    return MakeObject(std::move(vertices), std::move(faces), toCamera);
}

std::vector<std::shared_ptr<RenderObject>> MakeBoxGrid() {
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (int j = 0; j < 20; ++j) {
        for (int i = 0; i < 20; ++i) {
            AffineMatrix m;
            const float a = 0.3f * static_cast<float>(i * 20 + j);
            m.X = {std::cos(a), 0, -std::sin(a)};
            m.Z = {std::sin(a), 0, std::cos(a)};
            m.T = {-4.75f + 0.5f * i, -2.7f + 0.28f * j, -8.0f - 0.1f * ((i + j) % 5)};
            objects.push_back(MakeBox({0.15f, 0.1f, 0.15f}, m));
        }
    }
    return objects;
}

}  // namespace Lnt4Lib::SceneMaker
