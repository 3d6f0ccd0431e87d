#include "engine/intersection_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/edge_visibility.h"
#include "engine/face_tree_query.h"
#include "engine/render_object_info_ex.h"
#include "engine/thread_manager.h"
#include "tests/engine/detection_fixtures.h"
#include "tests/support/sanitized.h"

namespace Lnt4Lib {
namespace {

using namespace DetectionFixtures;

TEST(EdgePlaneCrossing, CrossesInsideTheTriangleOnly) {
    // Triangle in the plane z = 0, normal +z.
    const Point3 t0{0, 0, 0}, t1{2, 0, 0}, t2{0, 2, 0};
    const Point3 normal{0, 0, 1};
    struct Case {
        const char* name;
        Point3 p, q;
        bool pOn, qOn;
        int expected;
        Point3 point;
    };
    const Case cases[] = {
        {"through the middle", {0.5f, 0.5f, 1}, {0.5f, 0.5f, -1}, false, false, 1, {0.5f, 0.5f, 0}},
        {"outside", {3, 3, 1}, {3, 3, -1}, false, false, 0, {}},
        {"same side", {0.5f, 0.5f, 1}, {0.5f, 0.5f, 2}, false, false, 0, {}},
        {"end on the plane counts", {0.5f, 0.5f, 0}, {0.5f, 0.5f, 1}, false, false, 0, {}},
        {"flagged end is the answer", {9, 9, 9}, {0.5f, 0.5f, -1}, true, false, 1, {9, 9, 9}},
        {"just outside an edge, within the margin",
         {1.0005f, 1.0f, 1},
         {1.0005f, 1.0f, -1},
         false,
         false,
         1,
         {1.0005f, 1.0f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Point3 out{-7, -7, -7};
        const int got =
            EdgePlaneCrossing(normal, t0, t1, t2, c.p, c.q, c.p.z, c.q.z, c.pOn, c.qOn, out);
        EXPECT_EQ(got, c.expected);
        if (got == 1) {
            EXPECT_NEAR(out.x, c.point.x, 1e-6f);
            EXPECT_NEAR(out.y, c.point.y, 1e-6f);
            EXPECT_NEAR(out.z, c.point.z, 1e-6f);
        }
    }
}

TEST(PerspectiveParameter, EndsAndCorrection) {
    EXPECT_EQ(PerspectiveParameter(-2, -4, -0.5f, ProjectionPerspective), 0.0f);
    EXPECT_EQ(PerspectiveParameter(-2, -4, 1.5f, ProjectionPerspective), 1.0f);
    EXPECT_EQ(PerspectiveParameter(-2, -4, 0.25f, ProjectionOrthographic), 0.25f);
    // Halfway on screen between depths 2 and 4 is a third of the way in camera space.
    EXPECT_NEAR(PerspectiveParameter(-2, -4, 0.5f, ProjectionPerspective), 1.0f / 3.0f, 1e-6f);
    EXPECT_EQ(PerspectiveParameter(1, -1, 0.5f, ProjectionPerspective), 0.0f);  // 0 denominator
    EXPECT_NEAR(InterpolateDepth(-2, -4, 0.5f, ProjectionPerspective), -8.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(InterpolateDepth(-2, -4, 0.5f, ProjectionOrthographic), -3.0f, 1e-6f);
    EXPECT_EQ(InterpolateDepth(-2, -4, 0.0f, ProjectionPerspective), -2.0f);
    EXPECT_EQ(InterpolateDepth(-2, -4, 1.0f, ProjectionPerspective), -4.0f);
}

TEST(ClipSegmentToRect, ClipsBothEndsAndMovesCameraEnds) {
    Box2 rect;
    rect.min = {0, 0};
    rect.max = {10, 10};
    ClipSegment inside{{0, 0, -2}, {1, 0, -2}, {2, 5}, {8, 5}};
    ClipSegment copy = inside;
    ASSERT_TRUE(ClipSegmentToRect(copy, rect, ProjectionPerspective));
    EXPECT_EQ(copy.p0, inside.p0);
    EXPECT_EQ(copy.b, inside.b);

    ClipSegment across{{0, 0, -2}, {4, 0, -2}, {-5, 5}, {15, 5}};
    ASSERT_TRUE(ClipSegmentToRect(across, rect, ProjectionOrthographic));
    EXPECT_NEAR(across.p0.x, 0.0f, 1e-5f);
    EXPECT_NEAR(across.p1.x, 10.0f, 1e-5f);
    EXPECT_NEAR(across.a.x, 1.0f, 1e-5f);
    EXPECT_NEAR(across.b.x, 3.0f, 1e-5f);

    ClipSegment outside{{0, 0, -2}, {1, 0, -2}, {-5, -1}, {15, -1}};
    EXPECT_FALSE(ClipSegmentToRect(outside, rect, ProjectionPerspective));
    ClipSegment point{{0, 0, -2}, {0, 0, -2}, {3, 3}, {3, 3}};
    EXPECT_TRUE(ClipSegmentToRect(point, rect, ProjectionPerspective));
}

TEST(ClipToDepthRange, CutsAtTheNearAndFarPlanes) {
    const SceneView view = MakeView();  // near -1, far -100
    ClipSegment crossing{{1, 0, 1}, {1, 0, -3}, {}, ProjectPoint(view, {1, 0, -3})};
    ASSERT_TRUE(ClipToDepthRange(view, crossing));
    EXPECT_EQ(crossing.a.z, -1.0f);
    EXPECT_NEAR(crossing.p0.x, 320.0f + 400.0f, 1e-3f);
    EXPECT_EQ(crossing.b.z, -3.0f);

    ClipSegment far{{0, 1, -50}, {0, 1, -150}, ProjectPoint(view, {0, 1, -50}), {}};
    ASSERT_TRUE(ClipToDepthRange(view, far));
    EXPECT_EQ(far.b.z, -100.0f);
    EXPECT_NEAR(far.p1.y, 240.0f - 4.0f, 1e-3f);

    ClipSegment before{{0, 0, 1}, {0, 0, -0.5f}, {}, {}};
    EXPECT_FALSE(ClipToDepthRange(view, before));
    ClipSegment beyond{{0, 0, -101}, {0, 0, -500}, {}, {}};
    EXPECT_FALSE(ClipToDepthRange(view, beyond));
}

// The outline probes of an object's own edges, with the mask of the object alone.
inline OutlineProbes OwnProbes(const ObjectMask& own, std::span<const std::int32_t> ownObjects,
                               bool hidden) {
    OutlineProbes probes;
    probes.visible = true;
    probes.hidden = hidden;
    probes.visibleMask = &own;
    probes.hiddenMask = &own;
    probes.maskObjects = ownObjects;
    return probes;
}

// A fan of faces sharing one edge gives one open edge per face on the same place, which
// differ only in the face they exclude. An occluder over part of the shared edge leaves
// hidden samples, which depend on what is excluded, beside free ones, which do not.
TEST(SampleEdgeVisibility, EdgesOnOneAnotherAnswerTheirFreeSamplesOnce) {
    constexpr int Count = 256;
    auto scene = MakeScene({MakeFan(Count, Pose(0, 0, {0, 0, -10})),
                            MakeObject({{-1, -1, 0}, {1, -1, 0}, {0, 0.25f, 0}}, {Face(0, 1, 2)},
                                       Pose(0, 0, {0, 0, -5}))});
    const LineDetectionSettings settings = MakeSettings(2, {EdgeKind::Outline});
    RenderObjectInfoEx& info = *scene->objects[0]->info;
    const ClipSegment segment{info.cameraVertices.Get()[0], info.cameraVertices.Get()[1],
                              info.screenVertices.Get()[0], info.screenVertices.Get()[1]};
    const ObjectMask own{true, false};
    const std::vector<std::int32_t> ownObjects{0};
    const OutlineProbes probes = OwnProbes(own, ownObjects, false);
    FaceTreeQuery memoQuery(scene.get());
    FaceTreeQuery plainQuery(scene.get());
    // The memo's saving alone: the fan's pencil would make every edge cheap as well.
    memoQuery.UseFacePencils(false);
    plainQuery.UseFacePencils(false);
    RepeatedEdgeMemo memo;
    std::vector<std::uint8_t> memoFlags;
    std::vector<std::uint8_t> plainFlags;
    std::int64_t firstEdgeTests = 0;
    int hidden = 0;
    int free = 0;
    for (std::int32_t face = 0; face < Count; ++face) {
        SCOPED_TRACE(face);
        const FaceRef exclusions[] = {{0, face}};
        for (FaceTreeQuery* query : {&memoQuery, &plainQuery}) {
            query->SetQueryRect(info.screenRect);
            query->CollectCandidatesNearSegment(segment.p0.x, segment.p0.y, segment.p1.x,
                                                segment.p1.y, 0.01f);
            const bool withMemo = query == &memoQuery;
            SampleEdgeVisibility(*scene, settings, *query, segment, exclusions, -1, probes,
                                 withMemo ? memoFlags : plainFlags, nullptr,
                                 withMemo ? &memo : nullptr);
        }
        ASSERT_EQ(memoFlags, plainFlags);
        if (face == 0) firstEdgeTests = memoQuery.FaceTests();
        for (const std::uint8_t flag : memoFlags)
            ((flag & SampleFlag::Hidden) != 0 ? hidden : free) += 1;
    }
    EXPECT_GT(hidden, 0);
    EXPECT_GT(free, 0);
    // The first two edges test the fan's faces at every sample, the others only where the
    // occluder hides them (about 12 edges' worth in all, where 256 edges cost 256).
    EXPECT_LE(memoQuery.FaceTests(), 16 * firstEdgeTests);
    EXPECT_GE(plainQuery.FaceTests(), 64 * firstEdgeTests);
}

// The blades of a fan around one edge, each edge sampled as its face's outline, with an
// occluder over part of the fan: the pencil search answers every sample as the walks over
// every face do, for blades of one size and of scattered sizes, at a fraction of the tests.
TEST(SampleEdgeVisibility, FanBladesAnswerAsWithoutPencils) {
    constexpr int Count = 512;
    for (const bool scattered : {false, true}) {
        SCOPED_TRACE(scattered ? "scattered blades" : "equal blades");
        auto scene = MakeScene({MakeFan(Count, Pose(0.3f, 0.2f, {0, 0, -10}), scattered, true),
                                MakeObject({{-1, -1, 0}, {1, -1, 0}, {0, 0.25f, 0}},
                                           {Face(0, 1, 2)}, Pose(0, 0, {0, 0, -5}))});
        const LineDetectionSettings settings = MakeSettings(2, {EdgeKind::Outline});
        RenderObjectInfoEx& info = *scene->objects[0]->info;
        const ObjectMask own{true, false};
        const std::vector<std::int32_t> ownObjects{0};
        const OutlineProbes probes = OwnProbes(own, ownObjects, true);
        FaceTreeQuery pencilQuery(scene.get());
        FaceTreeQuery plainQuery(scene.get());
        plainQuery.UseFacePencils(false);
        std::vector<std::uint8_t> pencilFlags;
        std::vector<std::uint8_t> plainFlags;
        int hidden = 0;
        int visible = 0;
        const auto& camera = info.cameraVertices.Get();
        const auto& screen = info.screenVertices.Get();
        for (std::int32_t face = 0; face < Count; ++face) {
            SCOPED_TRACE(face);
            const FaceRef exclusions[] = {{0, face}};
            const auto v = static_cast<std::size_t>(face + 2);
            const ClipSegment segment{camera[0], camera[v], screen[0], screen[v]};
            for (FaceTreeQuery* query : {&pencilQuery, &plainQuery}) {
                query->SetQueryRect(info.screenRect);
                query->CollectCandidatesNearSegment(segment.p0.x, segment.p0.y, segment.p1.x,
                                                    segment.p1.y, 0.01f);
                SampleEdgeVisibility(*scene, settings, *query, segment, exclusions, -1, probes,
                                     query == &pencilQuery ? pencilFlags : plainFlags);
            }
            ASSERT_EQ(pencilFlags, plainFlags);
            for (const std::uint8_t flag : pencilFlags)
                ((flag & SampleFlag::Hidden) != 0 ? hidden : visible) += 1;
        }
        EXPECT_GT(hidden, 0);
        EXPECT_GT(visible, 0);
        EXPECT_LE(4 * pencilQuery.FaceTests(), plainQuery.FaceTests());
    }
}

TEST(SampleEdgeVisibility, ZeroLengthGivesOneSample) {
    auto scene = MakeScene({MakeBox({1, 1, 1}, Pose(0, 0, {0, 0, -10}))});
    const LineDetectionSettings settings = MakeSettings(1, {EdgeKind::Outline});
    FaceTreeQuery query(scene.get());
    Box2 rect;
    rect.min = {0, 0};
    rect.max = {640, 480};
    query.SetQueryRect(rect);
    query.CollectCandidates(rect);
    std::vector<std::uint8_t> flags;
    // A point far behind the box, under its middle: one hidden sample.
    ClipSegment segment{{0, 0, -50}, {0, 0, -50}, {320, 240}, {320, 240}};
    SampleEdgeVisibility(*scene, settings, query, segment, {}, -1, OutlineProbes{}, flags);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0], SampleFlag::Hidden);
    segment.p1 = {330, 240};  // 10 pixels: 1 + 15 samples
    SampleEdgeVisibility(*scene, settings, query, segment, {}, -1, OutlineProbes{}, flags);
    EXPECT_EQ(flags.size(), 16u);
}

// Box 0 is a bar through box 1; their surfaces cut along two square loops, one on each
// end face of box 1. Two-sided faces take part even where they face away, so the loop sides
// behind the bar and the far loop are found as hidden lines.
std::shared_ptr<RenderObject> TwoSided(std::shared_ptr<RenderObject> object) {
    for (RenderFace& face : object->faces)
        face.flags |= RenderFaceFlag::TwoSided;
    return object;
}

std::unique_ptr<Scene> CrossingBoxes() {
    return MakeScene({TwoSided(MakeBox({2, 0.5f, 0.5f}, Pose(0.3f, 0.2f, {0, 0, -10}))),
                      TwoSided(MakeBox({1, 1, 1}, Pose(0.3f, 0.2f, {0, 0, -10})))});
}

float TotalLength(const ChunkArray<IntersectionEdge>& edges) {
    float total = 0.0f;
    for (const IntersectionEdge& e : edges)
        total += e.length;
    return total;
}

TEST(DetectIntersections, CrossingBoxesHaveVisibleAndHiddenLines) {
    auto scene = CrossingBoxes();
    DetectRun run = RunDetect(*scene, MakeSettings(2, {EdgeKind::Intersection}));
    ASSERT_TRUE(run.ok) << run.error;
    const IntersectionRecord* pair = nullptr;
    for (const IntersectionRecord& record : run.result.intersections) {
        if (record.firstObject == 0 && record.secondObject == 1) pair = &record;
        if (record.firstObject == record.secondObject) {
            // Closed boxes do not cut themselves.
            EXPECT_TRUE(record.visibleEdges.Empty());
            EXPECT_TRUE(record.hiddenEdges.Empty());
        }
    }
    ASSERT_NE(pair, nullptr);
    // Two loops of 4 x 1 unit at depth about 10, 40 pixels per unit: two sides of the near
    // loop are visible, the rest is hidden.
    const float visible = TotalLength(pair->visibleEdges);
    const float hidden = TotalLength(pair->hiddenEdges);
    EXPECT_GT(visible, 2 * 25.0f);
    EXPECT_LT(visible, 2 * 45.0f);
    EXPECT_GT(hidden, 5 * 25.0f);
    EXPECT_LT(visible + hidden, 8 * 45.0f);
    for (const auto* list : {&pair->visibleEdges, &pair->hiddenEdges}) {
        for (const IntersectionEdge& e : *list) {
            EXPECT_EQ(e.kind, EdgeKind::Intersection);
            EXPECT_EQ(e.lineSet, 0);
            EXPECT_EQ(e.objectIndex, 0);
            EXPECT_EQ(e.otherObject, 1);
            EXPECT_TRUE(e.side == 0 || e.side == 1);
        }
    }
    // Nothing but intersections was asked for.
    EXPECT_EQ(OtherLength(run.result, false, EdgeKind(-1)), 0.0f);
}

// A worker keeps one scratch for all its pairs: pair after pair, over trees of other sizes
// and back to earlier ones, it must find exactly the pieces that fresh scratch finds.
TEST(DetectIntersections, KeptWorkFindsWhatFreshWorkFinds) {
    // The two spheres are one mesh in two places, so their trees number their leaves alike:
    // a leaf left in the scratch from one would pass for the other's.
    const AffineMatrix place = Pose(0.3f, 0.2f, {0, 0, -10});
    auto scene = MakeScene({TwoSided(MakeBox({2.5f, 0.4f, 0.4f}, place)),
                            MakeUvSphere(24, 12, 0.8f, Pose(0.3f, 0.2f, {-1.2f, 0, -10})),
                            MakeUvSphere(24, 12, 0.8f, Pose(0.3f, 0.2f, {1.2f, 0, -10})),
                            MakeUvSphere(16, 8, 0.9f, Pose(0.5f, 0.1f, {0.3f, 0, -10}))});
    const LineDetectionSettings settings =
        MakeSettings(scene->objectCount, {EdgeKind::Intersection});
    for (const auto& object : scene->objects)
        object->info->Update(scene.get(), &settings);
    FaceTreeQuery query(scene.get());
    const ThreadProcessInfo info;
    IntersectionWork kept;
    LineDetectionResult fresh;
    LineDetectionResult reused;
    for (int round = 0; round < 2; ++round) {
        for (std::int32_t j = 0; j < scene->objectCount; ++j) {
            for (std::int32_t k = j; k < scene->objectCount; ++k) {
                IntersectionRecord& a = fresh.intersections.emplace_back();
                IntersectionRecord& b = reused.intersections.emplace_back();
                a.firstObject = b.firstObject = j;
                a.secondObject = b.secondObject = k;
                DetectIntersections(a, a, settings, *scene, query, info);
                DetectIntersections(b, b, settings, *scene, query, info, 0, 1, nullptr, &kept);
            }
        }
    }
    std::size_t pieces = 0;
    for (const IntersectionRecord& record : fresh.intersections)
        pieces += record.visibleEdges.Size() + record.hiddenEdges.Size();
    EXPECT_GT(pieces, 0u);
    EXPECT_EQ(Serialize(reused), Serialize(fresh));
}

// A pair job cut into parts gives, part after part, exactly the pieces of the whole job.
TEST(DetectIntersections, PartsInOrderEqualTheWholeJob) {
    auto scene = CrossingBoxes();
    const LineDetectionSettings settings = MakeSettings(2, {EdgeKind::Intersection});
    DetectRun run = RunDetect(*scene, settings);
    ASSERT_TRUE(run.ok) << run.error;
    for (const auto& object : scene->objects)
        object->info->Update(scene.get(), &settings);
    FaceTreeQuery query(scene.get());
    const ThreadProcessInfo info;
    for (const IntersectionRecord& whole : run.result.intersections) {
        SCOPED_TRACE(whole.secondObject - whole.firstObject);
        for (int parts : {1, 2, 5, 64}) {
            SCOPED_TRACE(parts);
            // Parts after the first share the leaf pairs, as split jobs do.
            PairLeaves shared;
            shared.slices.resize(3);
            for (int slice = 0; slice < 3; ++slice)
                CollectPairLeafSlice(whole, *scene, slice, 3, shared.slices[slice]);
            ASSERT_EQ(shared.Size(), CollectPairLeaves(whole, *scene).Size());
            IntersectionRecord merged;
            for (int part = 0; part < parts; ++part) {
                DetectIntersections(whole, merged, settings, *scene, query, info, part, parts,
                                    part > 0 ? &shared : nullptr);
            }
            ASSERT_EQ(merged.visibleEdges.Size(), whole.visibleEdges.Size());
            ASSERT_EQ(merged.hiddenEdges.Size(), whole.hiddenEdges.Size());
            for (std::size_t i = 0; i < whole.visibleEdges.Size(); ++i) {
                EXPECT_EQ(merged.visibleEdges[i].start, whole.visibleEdges[i].start);
                EXPECT_EQ(merged.visibleEdges[i].end, whole.visibleEdges[i].end);
                EXPECT_EQ(merged.visibleEdges[i].faceIndex, whole.visibleEdges[i].faceIndex);
            }
            for (std::size_t i = 0; i < whole.hiddenEdges.Size(); ++i) {
                EXPECT_EQ(merged.hiddenEdges[i].start, whole.hiddenEdges[i].start);
                EXPECT_EQ(merged.hiddenEdges[i].endDepth, whole.hiddenEdges[i].endDepth);
            }
        }
    }
    for (const auto& object : scene->objects)
        object->info->ClearSettings();
    EXPECT_EQ(PairJobPartCount(0), 1);
    EXPECT_EQ(PairJobPartCount(std::int64_t{1} << 40), 16);
}

TEST(DetectIntersections, LowerLineSetOwnsThePieces) {
    auto scene = CrossingBoxes();
    LineDetectionSettings settings = MakeSettings(2, {EdgeKind::Intersection});
    settings.lineSetEdgeFlags.resize(6, settings.lineSetEdgeFlags[0]);
    settings.objectSettings[0].lineSetIndex = 5;
    settings.objectSettings[1].lineSetIndex = 2;
    DetectRun run = RunDetect(*scene, settings);
    ASSERT_TRUE(run.ok) << run.error;
    std::size_t pieces = 0;
    for (const IntersectionRecord& record : run.result.intersections) {
        for (const IntersectionEdge& e : record.visibleEdges) {
            ++pieces;
            EXPECT_EQ(e.lineSet, 2);
            EXPECT_EQ(e.otherObject, -1);
            EXPECT_EQ(e.objectIndex, 1);
        }
    }
    EXPECT_GT(pieces, 0u);
}

TEST(PlaneCell, TakesOnlyObjectsWhoseFacesAllFaceOneWay) {
    const UnfilledList<Point3> v(std::vector<Point3>{
        {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {2, 0, 0}, {0, 1, 0.01f}});
    struct Case {
        const char* name;
        std::vector<RenderFace> faces;
        std::size_t faceLimit;
        bool flat;
    };
    const Case cases[] = {
        {"one triangle", {Face(0, 1, 2)}, 8, true},
        {"a flat quad of either winding", {Face(0, 1, 2), Face(0, 3, 2)}, 8, true},
        {"a degenerate face beside a flat one", {Face(0, 1, 5), Face(0, 1, 2)}, 8, true},
        {"a bent quad", {Face(0, 1, 2), Face(0, 2, 4)}, 8, false},
        {"a face tipped by 0.01 radians", {Face(0, 1, 2), Face(0, 1, 6), Face(0, 3, 2)}, 8, false},
        {"only degenerate faces", {Face(0, 1, 5)}, 8, false},
        {"more faces than the limit", {Face(0, 1, 2), Face(0, 3, 2)}, 1, false},
        {"a corner out of range", {Face(0, 1, 9)}, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t cell = PlaneCell(UnfilledList<RenderFace>(c.faces), v, c.faceLimit);
        EXPECT_EQ(cell != NoPlaneCell, c.flat);
    }
    const std::int64_t up = PlaneCell(UnfilledList<RenderFace>({Face(0, 1, 2)}), v, 8);
    EXPECT_EQ(PlaneCell(UnfilledList<RenderFace>({Face(0, 2, 1)}), v, 8), up);
}

TEST(DetectIntersections, CoplanarTrianglesGiveNoLine) {
    std::vector<Point3> v{{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
    auto a = MakeObject(v, {Face(0, 1, 2)}, Pose(0, 0, {0, 0, -10}));
    auto b = MakeObject(v, {Face(0, 1, 2)}, Pose(0, 0, {0.3f, 0.2f, -10}));
    auto scene = MakeScene({a, b});
    DetectRun run = RunDetect(*scene, MakeSettings(2, {EdgeKind::Intersection}));
    ASSERT_TRUE(run.ok) << run.error;
    for (const IntersectionRecord& record : run.result.intersections) {
        EXPECT_TRUE(record.visibleEdges.Empty());
        EXPECT_TRUE(record.hiddenEdges.Empty());
    }
}

// Copies of one mesh in one place share every corner exactly; the rounding of a shared
// corner's distance to the other face's plane must not make them cut each other along the
// edges they share. Objects that share a corner and do cross still give their line.
TEST(DetectIntersections, SharedCornersCutOnlyWhereTheOtherCornersCross) {
    const AffineMatrix place = Pose(0.4f, 0.3f, {0, 0, -10});
    const std::vector<Point3> crossing{{0, 0, 0}, {2, -1, 0}, {2, 1, 0}, {2, 0, -1}, {2, 0, 1}};
    struct Case {
        const char* name;
        std::shared_ptr<RenderObject> first;
        std::shared_ptr<RenderObject> second;
        bool line;
    };
    const Case cases[] = {
        {"coincident spheres", MakeUvSphere(24, 12, 1.5f, place), MakeUvSphere(24, 12, 1.5f, place),
         false},
        {"coincident boxes", MakeBox({1, 0.7f, 0.5f}, place), MakeBox({1, 0.7f, 0.5f}, place),
         false},
        {"triangles through each other from one corner",
         MakeObject(crossing, {Face(0, 1, 2)}, place), MakeObject(crossing, {Face(0, 4, 3)}, place),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene = MakeScene({c.first, c.second});
        DetectRun run = RunDetect(*scene, MakeSettings(2, {EdgeKind::Intersection}));
        ASSERT_TRUE(run.ok) << run.error;
        std::size_t pieces = 0;
        for (const IntersectionRecord& record : run.result.intersections) {
            EXPECT_NE(record.firstObject, record.secondObject);
            pieces += record.visibleEdges.Size() + record.hiddenEdges.Size();
        }
        EXPECT_EQ(pieces > 0, c.line) << pieces << " pieces";
    }
}

// Two triangles of one object that pass through each other and share one corner.
std::unique_ptr<Scene> SelfCrossing() {
    std::vector<Point3> v{{0, 0, 0}, {2, -1, 0}, {2, 1, 0}, {2, 0, -1}, {2, 0, 1}};
    auto object = MakeObject(v, {Face(0, 1, 2), Face(0, 4, 3)}, Pose(0.4f, 0.3f, {-1, 0, -10}));
    return MakeScene({object});
}

TEST(DetectIntersections, SelfIntersectionFollowsTheHalfOption) {
    struct Case {
        bool visibleSelf;
        bool hiddenSelf;
        bool expectVisible;
    };
    for (const Case& c : {Case{false, false, false}, Case{true, false, true}}) {
        SCOPED_TRACE(c.visibleSelf);
        auto scene = SelfCrossing();
        LineDetectionSettings settings = MakeSettings(1, {EdgeKind::Intersection});
        settings.lineSetEdgeFlags[0].visible.selfIsect = c.visibleSelf;
        settings.lineSetEdgeFlags[0].hidden.selfIsect = c.hiddenSelf;
        DetectRun run = RunDetect(*scene, settings);
        ASSERT_TRUE(run.ok) << run.error;
        // Only a pair that found lines keeps a record.
        ASSERT_EQ(run.result.intersections.size(), c.expectVisible ? 1u : 0u);
        if (!c.expectVisible) continue;
        const IntersectionRecord& record = run.result.intersections[0];
        EXPECT_FALSE(record.visibleEdges.Empty());
        EXPECT_TRUE(record.hiddenEdges.Empty());
        for (const IntersectionEdge& e : record.visibleEdges) {
            EXPECT_EQ(e.otherObject, -1);
            EXPECT_EQ(e.objectIndex, 0);
        }
    }
}

// Faces of one object that share two corners never cut each other: copies of one face
// stacked in one place, and a fan of faces around one edge. Their leaves are not paired with
// each other, while each of them is still cut by a face through them all.
TEST(DetectIntersections, FacesSharingAnEdgeAreNotPairedWithEachOther) {
    constexpr int Count = 1024;
    // Stacked: copies of (0, 1, 2), cut by (0, 4, 3) from their shared corner.
    auto stacked = [](int copies) {
        std::vector<Point3> v{{0, 0, 0}, {2, -1, 0}, {2, 1, 0}, {2, 0, -1}, {2, 0, 1}};
        std::vector<RenderFace> faces(static_cast<std::size_t>(copies), Face(0, 1, 2));
        faces.push_back(Face(0, 4, 3));
        return MakeObject(v, std::move(faces), Pose(0.4f, 0.3f, {-1, 0, -10}));
    };
    // Fan: two-sided blades on the edge (0, 0, 0)-(0, 1, 0), their third corners around a
    // circle, over half a turn; a level triangle at y = 0.25 cuts every blade.
    auto fan = [](int blades) {
        std::vector<Point3> v{{0, 0, 0}, {0, 1, 0}, {-2, 0.25f, -2}, {2, 0.25f, -2}, {0, 0.25f, 3}};
        std::vector<RenderFace> faces{Face(2, 3, 4)};
        for (int i = 0; i < blades; ++i) {
            const double angle = std::numbers::pi * (i + 0.5) / blades;
            v.push_back(
                {static_cast<float>(std::cos(angle)), 0.5f, static_cast<float>(-std::sin(angle))});
            faces.push_back(Face(0, 1, static_cast<std::uint32_t>(v.size() - 1)));
        }
        return TwoSided(MakeObject(std::move(v), std::move(faces), Pose(0.4f, 0.3f, {0, 0, -10})));
    };
    struct Case {
        const char* name;
        std::shared_ptr<RenderObject> (*make)(int);
    };
    for (const Case& c : {Case{"stacked copies", +stacked}, Case{"fan", +fan}}) {
        SCOPED_TRACE(c.name);
        auto count = [&](int copies) {
            auto scene = MakeScene({c.make(copies)});
            LineDetectionSettings settings = MakeSettings(1, {EdgeKind::Intersection});
            settings.lineSetEdgeFlags[0].visible.selfIsect = true;
            settings.lineSetEdgeFlags[0].hidden.selfIsect = true;
            IntersectionRecord pair;
            const std::size_t leafPairs = CollectPairLeaves(pair, *scene).Size();
            DetectRun run = RunDetect(*scene, settings);
            EXPECT_TRUE(run.ok) << run.error;
            std::size_t pieces = 0;
            for (const IntersectionRecord& record : run.result.intersections)
                pieces += record.visibleEdges.Size() + record.hiddenEdges.Size();
            return std::pair(leafPairs, pieces);
        };
        const auto [oneLeafPairs, onePieces] = count(1);
        const auto [leafPairs, pieces] = count(Count);
        ASSERT_GT(onePieces, 0u);
        EXPECT_GE(pieces, onePieces * Count / 2);
        if (c.make == +stacked) {
            EXPECT_EQ(pieces, onePieces * Count);
        }
        EXPECT_LE(leafPairs, std::size_t{Count / 16}) << pieces << " pieces, one " << onePieces;
        EXPECT_EQ(oneLeafPairs, 1u);
    }
}

// Two fans whose hinges meet at one corner only: blades of one fan cross blades of the
// other from that corner, so a node pair whose faces share one corner must still be paired.
// The same blades as two objects give the same pieces through the object-pair path. Every
// blade crosses every blade of the other fan: under the sanitizers 96 blades a fan, which
// still fills several leaves of the tree, all sharing the corner.
TEST(DetectIntersections, FansMeetingAtOneCornerStillCrossEachOther) {
    constexpr int Blades = lnt4test::Sanitized ? 96 : 256;
    auto fan = [](std::vector<Point3>& v, std::vector<RenderFace>& faces, Point3 hinge,
                  auto corner) {
        const auto origin = static_cast<std::uint32_t>(v.size());
        v.push_back({0, 0, 0});
        v.push_back(hinge);
        for (int i = 0; i < Blades; ++i) {
            const double angle = std::numbers::pi * (0.1 + 0.3 * (i + 0.5) / Blades);
            v.push_back(
                corner(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))));
            faces.push_back(Face(origin, origin + 1, static_cast<std::uint32_t>(v.size() - 1)));
        }
    };
    auto blades = [&](bool alongY, bool alongX) {
        std::vector<Point3> v;
        std::vector<RenderFace> faces;
        if (alongY) fan(v, faces, {0, 1, 0}, [](float c, float s) { return Point3{c, 0.5f, -s}; });
        if (alongX) fan(v, faces, {1, 0, 0}, [](float c, float s) { return Point3{0.5f, c, -s}; });
        return TwoSided(MakeObject(std::move(v), std::move(faces), Pose(0.4f, 0.3f, {0, 0, -10})));
    };
    auto pieces = [](const std::vector<std::shared_ptr<RenderObject>>& objects) {
        auto scene = MakeScene(objects);
        LineDetectionSettings settings =
            MakeSettings(static_cast<int>(objects.size()), {EdgeKind::Intersection});
        DetectRun run = RunDetect(*scene, settings);
        EXPECT_TRUE(run.ok) << run.error;
        std::size_t n = 0;
        for (const IntersectionRecord& record : run.result.intersections)
            n += record.visibleEdges.Size() + record.hiddenEdges.Size();
        return n;
    };
    const std::size_t asTwo = pieces({blades(true, false), blades(false, true)});
    ASSERT_GT(asTwo, std::size_t{Blades});
    EXPECT_EQ(pieces({blades(true, true)}), asTwo);
}

TEST(DetectIntersections, NeighboursAcrossAnEdgeAreNotIntersected) {
    // A folded strip: the two triangles share an edge and a closed box shares many.
    auto scene =
        MakeScene({MakeStrip(0, 0, 0, 1), MakeBox({1, 1, 1}, Pose(0.5f, 0.4f, {0, 0, -20}))});
    DetectRun run = RunDetect(*scene, MakeSettings(2, {EdgeKind::Intersection}));
    ASSERT_TRUE(run.ok) << run.error;
    for (const IntersectionRecord& record : run.result.intersections) {
        if (record.firstObject != record.secondObject) continue;
        EXPECT_TRUE(record.visibleEdges.Empty());
        EXPECT_TRUE(record.hiddenEdges.Empty());
    }
}

// A flat two-sided sheet of 2 x 20 x 20 triangles (several leaves) at depth 10 and a fin
// standing through it off the grid lines: they cut along x = 0.1234, y from -0.375 to 0.375
// of the sheet's plane, across many sheet faces of several leaves.
std::vector<std::shared_ptr<RenderObject>> SheetAndFin() {
    constexpr int Grid = 20;
    std::vector<Point3> v;
    for (int j = 0; j <= Grid; ++j) {
        for (int i = 0; i <= Grid; ++i)
            v.push_back({-0.5f + 0.05f * static_cast<float>(i), -0.5f + 0.05f * float(j), 0});
    }
    std::vector<RenderFace> faces;
    auto at = [](int i, int j) { return static_cast<std::uint32_t>(j * (Grid + 1) + i); };
    for (int j = 0; j < Grid; ++j) {
        for (int i = 0; i < Grid; ++i) {
            faces.push_back(Face(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
            faces.push_back(Face(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
        }
    }
    auto sheet = TwoSided(MakeObject(std::move(v), std::move(faces), Pose(0, 0, {0, 0, -10})));
    auto fin = TwoSided(MakeObject({{0.1234f, -0.5f, -1}, {0.1234f, 0.5f, -1}, {0.1234f, 0, 3}},
                                   {Face(0, 1, 2)}, Pose(0, 0, {0, 0, -10})));
    return {sheet, fin};
}

// Faces of large leaves are culled against each other before the exact test: whichever
// object comes first, the pieces cover the whole cut and nothing else.
TEST(DetectIntersections, CutAcrossManyLeavesIsFoundWhole) {
    for (bool finFirst : {false, true}) {
        SCOPED_TRACE(finFirst);
        auto objects = SheetAndFin();
        if (finFirst) std::swap(objects[0], objects[1]);
        auto scene = MakeScene(objects);
        const auto sheet = static_cast<std::int32_t>(finFirst ? 1 : 0);
        ASSERT_GT(scene->objects[static_cast<std::size_t>(sheet)]->info->FaceTree().nodes.size(),
                  2u);
        DetectRun run = RunDetect(*scene, MakeSettings(2, {EdgeKind::Intersection}));
        ASSERT_TRUE(run.ok) << run.error;
        const Point2 top = ProjectPoint(scene->view, {0.1234f, 0.375f, -10});
        const Point2 bottom = ProjectPoint(scene->view, {0.1234f, -0.375f, -10});
        const float expected = std::sqrt(Dot(top - bottom, top - bottom));
        float total = 0.0f;
        for (const IntersectionRecord& record : run.result.intersections) {
            const float length = TotalLength(record.visibleEdges) + TotalLength(record.hiddenEdges);
            if (record.firstObject == record.secondObject) {
                EXPECT_EQ(length, 0.0f);
                continue;
            }
            total += length;
            for (const auto* list : {&record.visibleEdges, &record.hiddenEdges}) {
                for (const IntersectionEdge& e : *list) {
                    EXPECT_NEAR(e.start.x, top.x, 0.01f);
                    EXPECT_NEAR(e.end.x, top.x, 0.01f);
                }
            }
        }
        // Sampled runs end within a pixel of the cut's ends.
        EXPECT_NEAR(total, expected, 1.0f);
    }
}

}  // namespace
}  // namespace Lnt4Lib
