#pragma once
// Scenes made in code for the face tree and face query tests: random triangle soups over
// several objects (some mirrored, some faces cut by the near plane), and the brute-force
// view of their faces that the tree and the query must agree with.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/detection_settings.h"
#include "engine/isect_tree.h"
#include "engine/render_object.h"
#include "engine/render_object_info_ex.h"
#include "engine/scene.h"
#include "engine/testkit/scene_maker.h"

namespace Lnt4Lib::TestScenes {

// A small deterministic generator, so scenes do not depend on the library's distributions.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::uint32_t>(state >> 32);
    }
    float Uniform(float low, float high) {
        return low + (high - low) * static_cast<float>(Next() >> 8) / 16777216.0f;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint64_t state;
};

inline SceneView MakeTreeView(std::int32_t projection = ProjectionPerspective) {
    return SceneMaker::MakeView(
        {.projection = projection, .scale = projection == ProjectionOrthographic ? 20.0f : 0.0f});
}

inline RenderFace TreeFace(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                           std::uint32_t flags = 0, std::uint16_t materialId = 0) {
    RenderFace face;
    face.v = {a, b, c};
    face.flags = flags;
    face.materialId = materialId;
    return face;
}

using SceneMaker::MakeObject;

// A soup of `faceCount` triangles in front of the camera (about one in twelve reaching in
// front of the near plane), material slots 0 to 3, half of them two-sided. `mirrored`
// flips x in the object transform.
inline std::shared_ptr<RenderObject> MakeRandomObject(Rng& rng, int faceCount, bool mirrored,
                                                      std::int32_t projection) {
    std::vector<Point3> vertices;
    std::vector<RenderFace> faces;
    const bool orthographic = projection == ProjectionOrthographic;
    for (int f = 0; f < faceCount; ++f) {
        const float z = rng.Below(12) == 0 ? rng.Uniform(-3.0f, -0.2f) : rng.Uniform(-40.0f, -2.0f);
        const float reach = orthographic ? 16.0f : 0.8f * -z;
        const Point3 centre{rng.Uniform(-reach, reach), rng.Uniform(-reach, reach), z};
        const float size = rng.Uniform(0.05f, 0.25f) * (orthographic ? 16.0f : -z);
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (int k = 0; k < 3; ++k) {
            Point3 p{centre.x + rng.Uniform(-size, size), centre.y + rng.Uniform(-size, size),
                     centre.z + rng.Uniform(-size, size) * 0.5f};
            if (mirrored) p.x = -p.x;
            vertices.push_back(p);
        }
        faces.push_back(TreeFace(base, base + 1, base + 2,
                                 rng.Below(2) ? RenderFaceFlag::TwoSided : 0,
                                 static_cast<std::uint16_t>(rng.Below(4))));
    }
    AffineMatrix toCamera;
    if (mirrored) toCamera.X = {-1, 0, 0};
    return MakeObject(std::move(vertices), std::move(faces), toCamera);
}

// Settings that give every flag a share of the faces. Slot 0: plain; slot 1: intersections
// off; slot 2: masking off; slot 3: masks hidden lines (line set 1 masks the others).
// Objects use line set 0, slot 3 of object 1 line set 1.
inline LineDetectionSettings MakeFlagSettings(int objectCount) {
    LineDetectionSettings settings;
    settings.lineSetEdgeFlags.resize(2);
    settings.lineSetEdgeFlags[1].maskHiddenLinesOfOtherLinesets = true;
    for (int o = 0; o < objectCount; ++o) {
        ObjectDetectionSettings s;
        s.lineSetIndex = 0;
        s.isectDisabled = {false, true, false, false};
        s.maskingDisabled = {false, false, true, false};
        if (o == 1) s.materialLineSets = {0, 0, 0, 1};
        s.maskHiddenLinesTargets.resize(4);
        NodeMaskEntry target;
        target.wholeNode = true;
        s.maskHiddenLinesTargets[3].assign(static_cast<std::size_t>(objectCount), target);
        settings.objectSettings.push_back(s);
    }
    return settings;
}

// A scene of `objectCount` random objects; object 1 is mirrored.
inline std::unique_ptr<Scene> MakeRandomScene(std::uint64_t seed, int objectCount, int facesEach,
                                              std::int32_t projection) {
    Rng rng(seed);
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (int o = 0; o < objectCount; ++o)
        objects.push_back(MakeRandomObject(rng, facesEach, o == 1, projection));
    auto scene = std::make_unique<Scene>();
    scene->Setup(MakeTreeView(projection), std::move(objects));
    return scene;
}

// Squares' halves centred on one point, each 1.5 times the size of the last: every split
// peels only the two largest faces off, so without a limit the tree would nest about 130
// levels deep.
inline std::shared_ptr<RenderObject> NestedObject(int faceCount) {
    std::vector<Point3> vertices;
    std::vector<RenderFace> faces;
    float size = 1e-25f;
    for (int f = 0; f < faceCount; ++f, size *= 1.5f) {
        const auto base = static_cast<std::uint32_t>(vertices.size());
        vertices.push_back({-size, -size, -10});
        vertices.push_back({size, -size, -10});
        vertices.push_back({-size, size, -10});
        faces.push_back(TreeFace(base, base + 2, base + 1, RenderFaceFlag::TwoSided));
    }
    return MakeObject(std::move(vertices), std::move(faces));
}

// One face's screen record as the tree and the query read it, without any tree.
struct BruteRecord {
    std::int32_t objectIndex = 0;
    std::int32_t faceIndex = 0;
    FaceScreenRecord record;
};

// Every record that the searches may read: faces that hide lines (flag 32 clear; culled and
// degenerate faces carry it), both triangles of a face cut by the near plane.
inline std::vector<BruteRecord> OccluderRecords(const Scene& scene) {
    std::vector<BruteRecord> result;
    for (std::int32_t o = 0; o < scene.objectCount; ++o) {
        const RenderObject& object = *scene.objects[static_cast<std::size_t>(o)];
        RenderObjectInfoEx& info = *object.info;
        if (info.screenRect.IsEmpty()) continue;
        const auto& flags = info.faceFlags.Get();
        const auto& boxes = info.faceBounds.Get().faceBoxes;
        const auto& camera = info.cameraVertices.Get();
        const auto& screen = info.screenVertices.Get();
        for (std::size_t f = 0; f < object.faces.size(); ++f) {
            if (flags[f] & FaceFlag::MaskingDisabled) continue;
            FaceScreenRecord records[2];
            const int count = MakeFaceScreenRecords(
                scene.view, camera.data(), screen.data(), object.faces[f], NearClipCount(flags[f]),
                (flags[f] & FaceFlag::Back) != 0, FaceRecordFlip(scene.view, object), &boxes[f],
                records[0], records[1]);
            for (int k = 0; k < count; ++k)
                result.push_back({o, static_cast<std::int32_t>(f), records[k]});
        }
    }
    return result;
}

// The view ray through a screen point.
inline void ViewRay(const SceneView& view, Point2 s, Point3& origin, Point3& direction) {
    if (view.projection == ProjectionOrthographic) {
        direction = {0, 0, -1};
        origin = {(s.x - view.center.x) / view.scale.x, (s.y - view.center.y) / view.scale.y, -1};
        return;
    }
    const float u = -(s.x - view.center.x) / view.scale.x;
    const float w = -(s.y - view.center.y) / view.scale.y;
    const float length = std::sqrt(u * u + w * w + 1.0f);
    direction = {u / length, w / length, -1.0f / length};
    origin = {};
}

}  // namespace Lnt4Lib::TestScenes
