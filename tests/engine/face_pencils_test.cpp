#include "engine/face_pencils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "tests/engine/detection_fixtures.h"
#include "tests/engine/face_tree_fixtures.h"

namespace Lnt4Lib {
namespace {

using namespace TestScenes;
using DetectionFixtures::MakeFan;
using DetectionFixtures::Pose;

// A fan around the hinge (0, 0, -10)-(0, 1, -10), alone in the scene.
std::unique_ptr<Scene> FanScene(int count, bool scattered, bool alternateTwoSided) {
    return DetectionFixtures::MakeScene(
        {MakeFan(count, Pose(0, 0, {0, 0, -10}), scattered, alternateTwoSided)});
}

struct FanRig {
    std::unique_ptr<Scene> scene;
    RenderObjectInfoEx* info = nullptr;
    const ISectTree* tree = nullptr;
    const RenderFace* faces = nullptr;
    const Point3* normals = nullptr;
    const Point3* camera = nullptr;
    const Point2* screen = nullptr;

    explicit FanRig(std::unique_ptr<Scene> made) : scene(std::move(made)) {
        RenderObject& object = *scene->objects[0];
        info = object.info.get();
        tree = &info->FaceTree();
        faces = object.faces.data();
        normals = info->faceNormals.Get().data();
        camera = info->cameraVertices.Get().data();
        screen = info->screenVertices.Get().data();
    }
    FacePencils Pencils() const { return FacePencils(*tree, faces, normals, camera, screen); }

    // The float tests the pencils' bounds stand for: the point in the screen triangle, and
    // the plane between the camera origin and point.
    bool Holds(std::int32_t p, Point2 s) const {
        return ContainsPoint(tree->faceRecords[static_cast<std::size_t>(p)], s);
    }
    bool Separates(std::int32_t p, const Point3& point) const {
        const std::int32_t f = tree->faceIndices[static_cast<std::size_t>(p)];
        const Point3& n = normals[f];
        const float c = Dot(n, camera[faces[f].v[0]]);
        const float a = Dot(n, Point3{});
        const float b = Dot(n, point);
        return (a > c && b < c) || (a < c && b > c);
    }
    std::vector<std::int32_t> OccluderPositions() const {
        std::vector<std::int32_t> out;
        for (const ISectNode& node : tree->nodes) {
            if (!node.IsLeaf()) continue;
            for (std::int32_t p = node.occluderStart; p < node.last; ++p)
                out.push_back(p);
        }
        return out;
    }
};

// Points on the knife edges, where rounding decides: the blades' screen corners and points
// along their edges, and camera-space points on the blades, a little towards the eye or
// away from it.
struct Probe {
    Point2 s;
    Point3 point;
};

std::vector<Probe> EdgeProbes(const FanRig& rig, Rng& rng, int count) {
    std::vector<Probe> probes;
    const std::size_t vertexCount = rig.info->cameraVertices.Get().size();
    for (int i = 0; i < count; ++i) {
        const std::size_t v =
            2 + static_cast<std::size_t>(rng.Below(static_cast<int>(vertexCount - 2)));
        const std::size_t end = static_cast<std::size_t>(rng.Below(2));
        const float t =
            rng.Below(4) == 0 ? static_cast<float>(rng.Below(2)) : rng.Uniform(0.0f, 1.0f);
        const Point2 s = rig.screen[end] + (rig.screen[v] - rig.screen[end]) * t;
        const Point3 onEdge = rig.camera[end] + t * (rig.camera[v] - rig.camera[end]);
        const float pull = rng.Below(3) == 0 ? 1.0f : rng.Uniform(0.999f, 1.001f);
        probes.push_back({s, pull * onEdge});
    }
    return probes;
}

// Every pencil face the float tests accept is visited, each at most once, and only pencil
// faces: on blades of equal size (the benchmark's fan), of scattered sizes and heights,
// one-sided blades, and a fan too small for a pencil.
TEST(FacePencils, VisitEveryFaceTheTestsAccept) {
    struct Case {
        std::string name;
        int count;
        bool scattered;
        bool alternateTwoSided;
        bool expectPencil;
    };
    const Case cases[] = {
        {"equal blades, every other two-sided", 512, false, true, true},
        {"scattered blades, every other two-sided", 512, true, true, true},
        {"one-sided blades", 512, false, false, true},
        {"too few blades", FacePencils::MinFaces / 2, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rng rng(7);
        FanRig rig(FanScene(c.count, c.scattered, c.alternateTwoSided));
        const FacePencils pencils = rig.Pencils();
        const std::vector<std::int32_t> positions = rig.OccluderPositions();
        ASSERT_FALSE(positions.empty());
        int inPencil = 0;
        for (const std::int32_t p : positions)
            inPencil += pencils.InPencil(p) ? 1 : 0;
        if (!c.expectPencil) {
            EXPECT_TRUE(pencils.Empty());
            EXPECT_EQ(inPencil, 0);
            continue;
        }
        EXPECT_EQ(inPencil, static_cast<int>(positions.size()));
        EXPECT_TRUE(pencils.PencilOnly(0));
        int accepted = 0;
        for (const Probe& probe : EdgeProbes(rig, rng, 200)) {
            for (const bool eyeSegment : {false, true}) {
                std::set<std::int32_t> seen;
                pencils.Visit(probe.s, probe.point, eyeSegment, [&](std::int32_t p) {
                    EXPECT_TRUE(pencils.InPencil(p));
                    EXPECT_TRUE(seen.insert(p).second) << "visited twice: " << p;
                    return false;
                });
                for (const std::int32_t p : positions) {
                    const bool accepts =
                        rig.Holds(p, probe.s) && (!eyeSegment || rig.Separates(p, probe.point));
                    if (!accepts) continue;
                    ++accepted;
                    EXPECT_TRUE(seen.count(p) != 0)
                        << "missed " << p << " at " << probe.s.x << ", " << probe.s.y;
                }
            }
        }
        // The probes do reach faces, so the check above is not empty.
        EXPECT_GT(accepted, 200);
    }
}

// One object of side x side small two-sided fans, each just big enough for a pencil, side by side
// on screen: hinges (x, y, 0)-(x, y + 0.5, 0), blades reaching 0.4 around them.
std::unique_ptr<Scene> FanGridScene(int side) {
    std::vector<Point3> vertices;
    std::vector<RenderFace> faces;
    const int blades = FacePencils::MinFaces;
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            const float x = static_cast<float>(i - side / 2) + 0.5f;
            const float y = static_cast<float>(j - side / 2) + 0.5f;
            const auto base = static_cast<std::uint32_t>(vertices.size());
            vertices.push_back({x, y, 0});
            vertices.push_back({x, y + 0.5f, 0});
            for (int b = 0; b < blades; ++b) {
                const double angle = 2.0 * std::numbers::pi * b / blades;
                vertices.push_back({x + 0.4f * static_cast<float>(std::cos(angle)), y + 0.25f,
                                    0.4f * static_cast<float>(std::sin(angle))});
                faces.push_back(DetectionFixtures::Face(base, base + 1,
                                                        base + 2 + static_cast<std::uint32_t>(b),
                                                        RenderFaceFlag::TwoSided));
            }
        }
    }
    return DetectionFixtures::MakeScene({SceneMaker::MakeObject(
        std::move(vertices), std::move(faces), Pose(0, 0, {0, 0, -4.0f * side}))});
}

// Many pencils in one object: a question looks only at those near its point, and still
// visits every face the tests accept.
TEST(FacePencils, ManyPencilsAreLookedAtOnlyNearThePoint) {
    constexpr int Side = 16;
    constexpr int Blades = FacePencils::MinFaces;
    FanRig rig(FanGridScene(Side));
    const FacePencils pencils = rig.Pencils();
    const std::vector<std::int32_t> positions = rig.OccluderPositions();
    int outside = 0;
    for (const std::int32_t p : positions)
        outside += pencils.InPencil(p) ? 0 : 1;
    ASSERT_EQ(outside, 0);
    ASSERT_EQ(positions.size(), static_cast<std::size_t>(Side * Side * Blades));
    Rng rng(11);
    FacePencils::VisitCost cost;
    int questions = 0;
    int accepted = 0;
    for (int k = 0; k < Side * Side; k += 7) {
        const auto base = static_cast<std::size_t>(k * (Blades + 2));
        for (int i = 0; i < 4; ++i) {
            const std::size_t end = base + static_cast<std::size_t>(rng.Below(2));
            const std::size_t v = base + 2 + static_cast<std::size_t>(rng.Below(Blades));
            const float t = rng.Uniform(0.0f, 1.0f);
            const Point2 s = rig.screen[end] + (rig.screen[v] - rig.screen[end]) * t;
            const Point3 point =
                0.9999f * (rig.camera[end] + t * (rig.camera[v] - rig.camera[end]));
            for (const bool eyeSegment : {false, true}) {
                ++questions;
                std::set<std::int32_t> seen;
                pencils.Visit(
                    s, point, eyeSegment,
                    [&](std::int32_t p) {
                        EXPECT_TRUE(seen.insert(p).second) << "visited twice: " << p;
                        return false;
                    },
                    &cost);
                for (const std::int32_t p : positions) {
                    if (!rig.Holds(p, s) || (eyeSegment && !rig.Separates(p, point))) continue;
                    ++accepted;
                    EXPECT_TRUE(seen.count(p) != 0) << "missed " << p;
                }
            }
        }
    }
    EXPECT_GT(accepted, questions);
    // Without the tree over the pencils every question entered all 256 of them.
    EXPECT_LE(cost.pencils, static_cast<std::int64_t>(questions) * 4);
    EXPECT_LE(cost.groups, static_cast<std::int64_t>(questions) * 48);
}

// Stops at the first face the caller takes.
TEST(FacePencils, StopsWhenTaken) {
    FanRig rig(FanScene(256, false, true));
    const FacePencils pencils = rig.Pencils();
    // Beside the hinge, inside the widest blades on screen.
    const Point2 s = rig.screen[0] + (rig.screen[2] - rig.screen[0]) * 0.25f +
                     (rig.screen[1] - rig.screen[0]) * 0.25f;
    int calls = 0;
    EXPECT_TRUE(pencils.Visit(s, Point3{}, false, [&](std::int32_t) { return ++calls == 2; }));
    EXPECT_EQ(calls, 2);
}

// Samples on the blades' edges, as the occluder and probe questions ask them: the faces
// visited stay few however many blades share the hinge, where every blade wider on screen
// than the sample's own holds it.
TEST(FacePencils, VisitsFewFacesPerQuestion) {
    for (const int count : {1024, 4096}) {
        SCOPED_TRACE(count);
        FanRig rig(FanScene(count, false, true));
        const FacePencils pencils = rig.Pencils();
        const std::vector<std::int32_t> positions = rig.OccluderPositions();
        std::int64_t visited = 0;
        std::int64_t holding = 0;
        int questions = 0;
        for (int blade = 0; blade < count; blade += count / 128) {
            const auto v = static_cast<std::size_t>(blade + 2);
            for (const float t : {0.25f, 0.5f, 0.75f}) {
                const Point2 s = rig.screen[0] + (rig.screen[v] - rig.screen[0]) * t;
                // The sample's point pulled a little towards the eye, as visibility does.
                const Point3 point =
                    0.9999f * (rig.camera[0] + t * (rig.camera[v] - rig.camera[0]));
                ++questions;
                // The questions stop at the first face that hides the sample.
                pencils.Visit(s, point, true, [&](std::int32_t p) {
                    ++visited;
                    return rig.Holds(p, s) && rig.Separates(p, point);
                });
                for (const std::int32_t p : positions)
                    holding += rig.Holds(p, s) ? 1 : 0;
            }
        }
        // Without the pencil a quarter of the blades hold a sample on average; with it the
        // few near the sample's own blade and those that hide it are left.
        EXPECT_GT(holding, static_cast<std::int64_t>(questions) * count / 8);
        EXPECT_LE(visited, static_cast<std::int64_t>(questions) * 64);
    }
}

}  // namespace
}  // namespace Lnt4Lib
