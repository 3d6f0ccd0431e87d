#pragma once
// Small scenes for the detection pass tests: boxes and face strips in front of a perspective
// camera, settings with chosen kinds, and a summary of a result that compares bit for bit.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/detect_lines.h"
#include "engine/detection_result.h"
#include "engine/detection_settings.h"
#include "engine/render_object.h"
#include "engine/scene.h"
#include "engine/testkit/scene_maker.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib::DetectionFixtures {

using SceneMaker::MakeView;

// Rotation about y by ay, then about x by ax (radians), then a move by t.
inline AffineMatrix Pose(float ay, float ax, Point3 t) {
    const float cy = std::cos(ay), sy = std::sin(ay), cx = std::cos(ax), sx = std::sin(ax);
    auto rotate = [&](Point3 p) {
        const Point3 q{cy * p.x + sy * p.z, p.y, -sy * p.x + cy * p.z};
        return Point3{q.x, cx * q.y - sx * q.z, sx * q.y + cx * q.z};
    };
    AffineMatrix m;
    m.X = rotate({1, 0, 0});
    m.Y = rotate({0, 1, 0});
    m.Z = rotate({0, 0, 1});
    m.T = t;
    return m;
}

using SceneMaker::MakeObject;

inline RenderFace Face(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t flags = 0,
                       std::uint16_t materialId = 0, std::uint32_t smoothing = 1) {
    RenderFace face;
    face.v = {a, b, c};
    face.flags = flags;
    face.materialId = materialId;
    face.smoothingGroups = smoothing;
    return face;
}

// A box with half size h, outward faces, every face its own smoothing group.
inline std::shared_ptr<RenderObject> MakeBox(Point3 h, const AffineMatrix& toCamera) {
    std::vector<Point3> v;
    for (int i = 0; i < 8; ++i)
        v.push_back({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    // Quads counter-clockwise seen from outside.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<RenderFace> faces;
    for (int q = 0; q < 6; ++q) {
        const auto* c = quads[q];
        // The diagonal (edge 2 of the first triangle, edge 0 of the second) is not drawn.
        faces.push_back(Face(c[0], c[1], c[2],
                             RenderFaceFlag::EdgeVisible(0) | RenderFaceFlag::EdgeVisible(1), 0,
                             1u << q));
        faces.push_back(Face(c[0], c[2], c[3],
                             RenderFaceFlag::EdgeVisible(1) | RenderFaceFlag::EdgeVisible(2), 0,
                             1u << q));
    }
    return MakeObject(std::move(v), std::move(faces), toCamera);
}

// A UV sphere of radius r, `segments` around its axis (object z) and `rings` from pole to
// pole, outward faces in one smoothing group: near its silhouette the triangles are slivers.
inline std::shared_ptr<RenderObject> MakeUvSphere(int segments, int rings, float r,
                                                  const AffineMatrix& toCamera) {
    constexpr double Pi = 3.14159265358979323846;
    std::vector<Point3> v{{0, 0, r}};
    for (int j = 1; j < rings; ++j) {
        const double theta = Pi * j / rings;
        for (int i = 0; i < segments; ++i) {
            const double phi = 2 * Pi * i / segments;
            v.push_back({static_cast<float>(r * std::sin(theta) * std::cos(phi)),
                         static_cast<float>(r * std::sin(theta) * std::sin(phi)),
                         static_cast<float>(r * std::cos(theta))});
        }
    }
    v.push_back({0, 0, -r});
    const auto bottom = static_cast<std::uint32_t>(v.size() - 1);
    auto at = [&](int j, int i) {
        return static_cast<std::uint32_t>(1 + (j - 1) * segments + i % segments);
    };
    std::vector<RenderFace> faces;
    for (int i = 0; i < segments; ++i) {
        faces.push_back(Face(0, at(1, i), at(1, i + 1)));
        faces.push_back(Face(at(rings - 1, i), bottom, at(rings - 1, i + 1)));
    }
    for (int j = 1; j < rings - 1; ++j) {
        for (int i = 0; i < segments; ++i) {
            faces.push_back(Face(at(j, i), at(j + 1, i), at(j + 1, i + 1)));
            faces.push_back(Face(at(j, i), at(j + 1, i + 1), at(j, i + 1)));
        }
    }
    return MakeObject(std::move(v), std::move(faces), toCamera);
}

// Two quads side by side facing the camera at depth z: faces 0, 1 (left quad) and 2, 3
// (right quad); the shared edge runs between vertices 1 and 4 and is edge 1 of face 0
// (1 -> 4) and edge 2 of face 3 (4 -> 1).
inline std::shared_ptr<RenderObject> MakeStrip(std::uint32_t flagsLeft, std::uint32_t flagsRight,
                                               std::uint16_t materialRight,
                                               std::uint32_t smoothingRight) {
    std::vector<Point3> v{{-2, -1, 0}, {0, -1, 0}, {-2, 1, 0}, {2, -1, 0}, {0, 1, 0}, {2, 1, 0}};
    std::vector<RenderFace> faces{Face(0, 1, 4, flagsLeft), Face(0, 4, 2, 0),
                                  Face(1, 3, 5, 0, materialRight, smoothingRight),
                                  Face(1, 5, 4, flagsRight, materialRight, smoothingRight)};
    return MakeObject(std::move(v), std::move(faces), Pose(0, 0, {0, 0, -10}));
}

// A one-sided torus of rings x segments quads; material id 1 on every fourth ring pair, so
// material edges run round it.
inline std::shared_ptr<RenderObject> MakeTorus(int rings, int segments,
                                               const AffineMatrix& toCamera) {
    SceneMaker::TorusShape shape;
    shape.rings = rings;
    shape.segments = segments;
    shape.smoothingGroups = 1;
    shape.ringMaterial = [](int ring) { return static_cast<std::uint16_t>((ring / 2) % 4 == 0); };
    return SceneMaker::MakeTorus(shape, toCamera);
}

inline std::unique_ptr<Scene> MakeScene(std::vector<std::shared_ptr<RenderObject>> objects) {
    auto scene = std::make_unique<Scene>();
    scene->Setup(MakeView(), std::move(objects));
    return scene;
}

// Every object in line set 0; the kinds listed are on in the chosen halves.
inline LineDetectionSettings MakeSettings(int objectCount, std::vector<EdgeKind> kinds,
                                          bool visible = true, bool hidden = true) {
    LineDetectionSettings settings;
    settings.lineSetEdgeFlags.resize(1);
    for (EdgeKind kind : kinds) {
        const auto k = static_cast<std::size_t>(kind);
        settings.lineSetEdgeFlags[0].visible.kindEnabled[k] = visible;
        settings.lineSetEdgeFlags[0].hidden.kindEnabled[k] = hidden;
    }
    settings.objectSettings.resize(static_cast<std::size_t>(objectCount));
    for (auto& object : settings.objectSettings)
        object.lineSetIndex = 0;
    return settings;
}

// `count` blades around the hinge (0, 0, 0)-(0, 1, 0), their third corners around it at
// height 0.5 and distance 1; scattered, at random heights from -0.5 to 1.5 and distances from
// 0.25 to 1. With alternateTwoSided every other blade is two-sided.
inline std::shared_ptr<RenderObject> MakeFan(int count, const AffineMatrix& toCamera,
                                             bool scattered = false,
                                             bool alternateTwoSided = false) {
    std::uint64_t state = 12345;
    auto uniform = [&state](float low, float high) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return low + (high - low) * static_cast<float>(state >> 40) / 16777216.0f;
    };
    std::vector<Point3> vertices{{0, 0, 0}, {0, 1, 0}};
    std::vector<RenderFace> faces;
    for (int i = 0; i < count; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / count;
        const float reach = scattered ? uniform(0.25f, 1.0f) : 1.0f;
        const float height = scattered ? uniform(-0.5f, 1.5f) : 0.5f;
        vertices.push_back({reach * static_cast<float>(std::cos(angle)), height,
                            reach * static_cast<float>(std::sin(angle))});
        faces.push_back(Face(0, 1, static_cast<std::uint32_t>(i + 2),
                             alternateTwoSided && i % 2 != 0 ? RenderFaceFlag::TwoSided : 0));
    }
    return SceneMaker::MakeObject(std::move(vertices), std::move(faces), toCamera);
}

struct DetectRun {
    LineDetectionResult result;
    bool ok = false;
    std::string error;
};

inline DetectRun RunDetect(const Scene& scene, const LineDetectionSettings& settings,
                           int threads = 1, const std::weak_ptr<LineEffectDelegate>& delegate = {},
                           const DetectionOptions& options = {}) {
    DetectRun run;
    auto pool = CreateThreadManager(threads);
    run.ok = DetectLines(run.result, settings, scene, *pool, delegate, &run.error, options);
    return run;
}

// Total screen length of one list.
inline float Length(const LineDetectionResult& result, int lineSet, bool hidden, int object,
                    EdgeKind kind) {
    const LineSetEdges& set = result.lineSets[static_cast<std::size_t>(lineSet)];
    const ObjectEdges& edges =
        (hidden ? set.hidden : set.visible)[static_cast<std::size_t>(object)];
    float total = 0.0f;
    for (const DetectedEdge& e : edges.edges[static_cast<std::size_t>(kind)])
        total += e.length;
    return total;
}

// Total length of every list of one half, all objects and kinds but `except`.
inline float OtherLength(const LineDetectionResult& result, bool hidden, EdgeKind except) {
    float total = 0.0f;
    for (std::size_t s = 0; s < result.lineSets.size(); ++s) {
        const LineSetEdges& set = result.lineSets[s];
        for (std::size_t o = 0; o < set.visible.size(); ++o) {
            for (int k = 0; k < EdgeKindCount; ++k) {
                if (k != static_cast<int>(except)) {
                    total += Length(result, static_cast<int>(s), hidden, static_cast<int>(o),
                                    static_cast<EdgeKind>(k));
                }
            }
        }
    }
    return total;
}

inline void AppendBytes(std::string& out, const void* data, std::size_t size) {
    out.append(static_cast<const char*>(data), size);
}

inline void AppendEdge(std::string& out, const DetectedEdge& e) {
    AppendBytes(out, &e.kind, sizeof e.kind);
    AppendBytes(out, &e.start, sizeof e.start);
    AppendBytes(out, &e.end, sizeof e.end);
    AppendBytes(out, &e.startDepth, sizeof e.startDepth);
    AppendBytes(out, &e.endDepth, sizeof e.endDepth);
    AppendBytes(out, &e.objectIndex, sizeof e.objectIndex);
    AppendBytes(out, &e.faceIndex, sizeof e.faceIndex);
    AppendBytes(out, &e.length, sizeof e.length);
    AppendBytes(out, &e.direction, sizeof e.direction);
}

// Every stored field of every piece, in list order, as bytes.
inline std::string Serialize(const LineDetectionResult& result) {
    std::string out;
    for (const LineSetEdges& set : result.lineSets) {
        for (const auto* half : {&set.visible, &set.hidden}) {
            for (const ObjectEdges& object : *half) {
                for (const auto& list : object.edges) {
                    out += "|";
                    for (const DetectedEdge& e : list)
                        AppendEdge(out, e);
                }
            }
        }
    }
    for (const IntersectionRecord& record : result.intersections) {
        AppendBytes(out, &record.firstObject, sizeof record.firstObject);
        AppendBytes(out, &record.secondObject, sizeof record.secondObject);
        for (const auto* list : {&record.visibleEdges, &record.hiddenEdges}) {
            out += "#";
            for (const IntersectionEdge& e : *list) {
                AppendEdge(out, e);
                AppendBytes(out, &e.side, sizeof e.side);
                AppendBytes(out, &e.lineSet, sizeof e.lineSet);
                AppendBytes(out, &e.otherObject, sizeof e.otherObject);
                AppendBytes(out, &e.otherFace, sizeof e.otherFace);
            }
        }
    }
    return out;
}

}  // namespace Lnt4Lib::DetectionFixtures
