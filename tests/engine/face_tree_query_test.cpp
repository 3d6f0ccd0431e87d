/*
 * Checks FaceTreeQuery against brute force, then against small hand-built scenes that each show
 * one rule. MakeRig builds a random scene, applies the flag settings if asked, and lists every
 * face screen record with OccluderRecords. Each randomized test then probes clustered screen
 * points and compares the query's answer with a scan over all of those records. The query is
 * driven in a fixed order: SetQueryRect gives a coarse tile, CollectCandidates picks tree nodes
 * under a small rectangle inside it, and only then are hits, depths, occlusion or masking asked
 * for. Probe masks set with FixProbeMasks and the occluder hint persist in or across calls, so the
 * tests reset or check them.
 */
#include "engine/face_tree_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <tuple>

#include "engine/texmap_context_3d.h"
#include "tests/engine/face_tree_fixtures.h"

namespace Lnt4Lib {
namespace {

using namespace TestScenes;

// ---------------------------------------------------------------------------------------
// Brute force: the same questions over every record of the scene, without trees.

struct Rig {
    // Owns the scene; every BruteRecord and every query made from this rig points into it by
    // object and face index.
    std::unique_ptr<Scene> scene;
    // Sized to the scene's object count by MakeFlagSettings. It is always passed to the occlusion
    // calls, but it shapes the face flags only when MakeRig ran Update with it.
    LineDetectionSettings settings;
    // Built after any Update, so records of faces that Update marked MaskingDisabled are already
    // left out.
    std::vector<BruteRecord> records;

    // Dereferences the object's info with no null check; the tests call it only after Scene::Setup
    // on the rig's scene.
    RenderObjectInfoEx& Info(std::int32_t o) const {
        return *scene->objects[static_cast<std::size_t>(o)]->info;
    }
    const RenderFace& FaceOf(std::int32_t o, std::int32_t f) const {
        return scene->objects[static_cast<std::size_t>(o)]->faces[static_cast<std::size_t>(f)];
    }
    // Reads the same cached per-face flags that GatherHits copies into FaceHit::faceFlags, so the
    // two can be compared directly.
    std::uint8_t Flags(std::int32_t o, std::int32_t f) const {
        return Info(o).faceFlags.Get()[static_cast<std::size_t>(f)];
    }
    Point3 Normal(std::int32_t o, std::int32_t f) const {
        return Info(o).faceNormals.Get()[static_cast<std::size_t>(f)];
    }
    // The camera-space position of the face's first corner. The two plane tests below use it as a
    // point on the face's plane.
    Point3 FirstVertex(std::int32_t o, std::int32_t f) const {
        return Info(o).cameraVertices.Get()[FaceOf(o, f).v[0]];
    }
    // Distance along the ray to the face's plane; false when parallel or not finite.
    bool Distance(std::int32_t o, std::int32_t f, const Point3& dir, const Point3& origin,
                  float& t) const {
        // Ray-plane distance t = n·(v0 − origin) / (n·dir). For example, a normal of (0, 0, 1),
        // v0.z = −5, origin 0 and dir (0, 0, −1) give t = −5 / −1 = 5.
        const Point3 n = Normal(o, f);
        const float nd = Dot(n, dir);
        // Only an exact zero is caught here. A nearly parallel ray gives a huge t, and a zero
        // normal gives NaN, which the isfinite check rejects.
        if (nd == 0.0f) return false;
        t = Dot(n, FirstVertex(o, f) - origin) / nd;
        return std::isfinite(t);
    }
    bool Separates(std::int32_t o, std::int32_t f, const Point3& p0, const Point3& p1, float& c,
                   float& a, float& b) const {
        // c is the plane's offset n·v0, and a and b are the segment ends' values n·p0 and n·p1.
        // The caller gets all three so IsSegmentPointClipped can locate the crossing.
        const Point3 n = Normal(o, f);
        c = Dot(n, FirstVertex(o, f));
        a = Dot(n, p0);
        b = Dot(n, p1);
        // Strict inequalities: an end lying exactly on the plane (a == c or b == c) does not
        // separate. This matches FaceThroughASegmentEndDoesNotHideIt.
        return (a > c && b < c) || (a < c && b > c);
    }
};

// MakeRandomScene with every face listed `copies` times, copies next to each other in
// object 0 and in turn in the others: stacks of coincident faces within leaves and across
// them.
std::unique_ptr<Scene> MakeStackedScene(std::uint64_t seed, int faces, int copies,
                                        std::int32_t projection) {
    // Same seed, object count and mirroring as MakeRandomScene(seed, 3, …), so the geometry is the
    // same; only the face lists are repeated.
    Rng rng(seed);
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (int o = 0; o < 3; ++o) {
        auto object = MakeRandomObject(rng, faces, o == 1, projection);
        // Copied before clearing, because the copies are read from it while object->faces is
        // rebuilt.
        const std::vector<RenderFace> single = object->faces;
        object->faces.clear();
        // Each face slot f yields `copies` faces. In object 0 they are f repeated; elsewhere the
        // k-th copy is face (f + k) mod n. With n = 12 and 3 copies, slot 11 gives faces 11, 0, 1.
        // Every face still appears `copies` times, and the vertex indices stay valid because the
        // vertices are untouched.
        for (std::size_t f = 0; f < single.size(); ++f) {
            for (int k = 0; k < copies; ++k)
                object->faces.push_back(
                    single[o == 0 ? f : (f + static_cast<std::size_t>(k)) % single.size()]);
        }
        objects.push_back(object);
    }
    auto scene = std::make_unique<Scene>();
    scene->Setup(MakeTreeView(projection), std::move(objects));
    return scene;
}

// MakeRandomScene with each object listed `copies` times in a row, as separate objects:
// stacks of coincident faces across many objects.
std::unique_ptr<Scene> MakeStackedObjectsScene(std::uint64_t seed, int faces, int copies,
                                               std::int32_t projection) {
    // Same random objects as MakeRandomScene with three objects. Copy k of object o lands at index
    // o × copies + k, which CopiesShareOneCandidate relies on.
    Rng rng(seed);
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (int o = 0; o < 3; ++o) {
        const auto object = MakeRandomObject(rng, faces, o == 1, projection);
        for (int k = 0; k < copies; ++k)
            objects.push_back(std::make_shared<RenderObject>(*object));
    }
    // Clears info on originals and copies alike before Setup, so no object enters the scene
    // holding an info pointer carried over by the copy.
    for (auto& object : objects)
        object->info = nullptr;
    auto scene = std::make_unique<Scene>();
    scene->Setup(MakeTreeView(projection), std::move(objects));
    return scene;
}

// objectCopies wins over copies. With both at 1 the rig is the plain three-object random scene.
Rig MakeRig(std::uint64_t seed, int faces, std::int32_t projection, bool withSettings,
            int copies = 1, int objectCopies = 1) {
    Rig rig;
    if (objectCopies > 1) {
        rig.scene = MakeStackedObjectsScene(seed, faces, objectCopies, projection);
    } else {
        rig.scene = copies > 1 ? MakeStackedScene(seed, faces, copies, projection)
                               : MakeRandomScene(seed, 3, faces, projection);
    }
    // Sized by the built scene: case 18 gives 3 × 60 = 180 object settings, so each copy gets its
    // own entry.
    rig.settings = MakeFlagSettings(rig.scene->objectCount);
    // Update with settings sets flags such as MasksHidden and MaskingDisabled. Without it the
    // faces keep the flags the scene computed with no settings.
    if (withSettings) {
        for (const auto& object : rig.scene->objects)
            object->info->Update(rig.scene.get(), &rig.settings);
    }
    // Must follow the Update above, since OccluderRecords skips faces by their current flags.
    rig.records = OccluderRecords(*rig.scene);
    return rig;
}

struct RandomQueryCase {
    // Seeds the scene. Each test adds its own offset to it for the probe points, so tests probe
    // different spots.
    std::uint64_t seed;
    int faces;
    std::int32_t projection;
    // Whether MakeRig applies MakeFlagSettings through Update. MaskedAsHiddenMatchesBruteForce
    // runs only the cases where this is true.
    bool withSettings;
    // Adds the single plane from PlanesFor to the depth, occlusion and face-under-point checks.
    bool withClipPlane;
    int copies = 1;        // of every face
    int objectCopies = 1;  // of every object, as separate objects
};

// Small, medium and large soups in both projections. Cases 16 and 17 stack each face 150 and 40
// times; cases 18 and 19 repeat each object 60 and 40 times. Cases above 1000 faces also get
// minimum-count checks, so a test cannot pass by finding nothing.
const RandomQueryCase RandomQueryCases[] = {
    {11, 8, ProjectionPerspective, false, false},
    {12, 150, ProjectionPerspective, true, false},
    {13, 150, ProjectionOrthographic, true, true},
    {14, 1500, ProjectionPerspective, true, true},
    {15, 4000, ProjectionOrthographic, false, false},
    {16, 12, ProjectionPerspective, true, true, 150},
    {17, 30, ProjectionOrthographic, false, false, 40},
    {18, 2, ProjectionPerspective, true, true, 1, 60},
    {19, 4, ProjectionOrthographic, false, false, 1, 40},
};

// Fed to SCOPED_TRACE so a failure names the case it came from.
std::string Name(const RandomQueryCase& c) {
    return "seed " + std::to_string(c.seed) + " faces " + std::to_string(c.faces) + " copies " +
           std::to_string(c.copies) + " object copies " + std::to_string(c.objectCopies);
}

// Probe points in groups of 16 near each other, as the samples of one cluster of edges:
// random ones, and corners and edge midpoints of records, which lie on shared edges.
std::vector<Point2> ProbePoints(const Rig& rig, std::uint64_t seed, int count) {
    // Seeded per test, so the same seed always gives the same probe sequence.
    Rng rng(seed);
    std::vector<Point2> points;
    Point2 centre;
    for (int i = 0; i < count; ++i) {
        // Starts a new cluster every 16 points, at a centre inside [40, 600] × [40, 440]. The
        // points that follow stay within 50 pixels of it on each axis.
        if (i % 16 == 0) centre = {rng.Uniform(40, 600), rng.Uniform(40, 440)};
        Point2 p{centre.x + rng.Uniform(-50, 50), centre.y + rng.Uniform(-50, 50)};
        // Every fourth point (i = 3, 7, 11, …) is snapped to a record point: corner p1 when i mod
        // 8 is 3, otherwise the midpoint of p0–p2. This puts probes on shared edges and corners,
        // where containment tests are touchiest.
        if (i % 4 == 3 && !rig.records.empty()) {
            const FaceScreenRecord& r = rig.records[static_cast<std::size_t>(rng.Below(
                                                        static_cast<int>(rig.records.size())))]
                                            .record;
            const Point2 q = i % 8 == 3 ? r.p1 : (r.p0 + r.p2) * 0.5f;
            // The snap is kept only when the record point lies inside the cluster's ±50 box, so
            // the group stays clustered.
            if (std::fabs(q.x - centre.x) < 50 && std::fabs(q.y - centre.y) < 50) p = q;
        }
        points.push_back(p);
    }
    return points;
}

// Sets the query up the way detection does: a coarse tile, then a small rectangle at s.
void Narrow(FaceTreeQuery& query, Point2 s, int probe) {
    // Only the first probe of each group of 16 moves the tile. The tile is 256 pixels wide and
    // snapped to a 64-pixel grid, shifted back by 96. For example, s.x = 130 gives floor(130 / 64)
    // × 64 − 96 = 32, so the tile spans 32 to 288.
    if (probe % 16 == 0) {
        const float x = std::floor(s.x / 64.0f) * 64.0f - 96.0f;
        const float y = std::floor(s.y / 64.0f) * 64.0f - 96.0f;
        query.SetQueryRect({{x, y}, {x + 256, y + 256}});
    }
    // Called for every probe. The 3 × 3 collecting rectangle is larger than the 1 × 1 rectangle
    // GatherHits uses, so hits near the probe are covered.
    query.CollectCandidates({{s.x - 1.5f, s.y - 1.5f}, {s.x + 1.5f, s.y + 1.5f}});
}

bool InsideTile(const FaceTreeQuery& query, Point2 s) {
    // Later probes of a group can lie up to 100 pixels from the probe that placed the tile, so
    // some fall outside it. The tests skip those instead of checking them.
    const Box2& tile = query.QueryRect();
    return tile.Contains({s.x - 1.5f, s.y - 1.5f}) && tile.Contains({s.x + 1.5f, s.y + 1.5f});
}

// A superset of the probe masks' objects, with repeats, for FixProbeMasks.
const std::int32_t MaskObjects[] = {2, 1, 0, 2, 1};

std::vector<ClipPlane> PlanesFor(const RandomQueryCase& c) {
    // An empty list means no clipping, both for the query and for the brute-force helpers.
    if (!c.withClipPlane) return {};
    return {ClipPlane{0.3f, -0.2f, -1.0f, -8.0f}};  // keeps points beyond z of about -8
}

// ---------------------------------------------------------------------------------------

TEST(FaceTreeQuery, GatherHitsMatchesBruteForce) {
    // Keeps out object 2 by the object filter, and by the face filter every third face index
    // unless the face is back-facing, plus two named faces.
    for (const RandomQueryCase& c : RandomQueryCases) {
        SCOPED_TRACE(Name(c));
        Rig rig = MakeRig(c.seed, c.faces, c.projection, c.withSettings, c.copies, c.objectCopies);
        FaceTreeQuery query(rig.scene.get());
        const std::vector<FaceRef> exclusions = {{0, 3}, {2, 5}};
        auto objectFilter = [](std::int32_t o) { return o != 2; };
        auto faceFilter = [](std::int32_t, std::int32_t f, bool back) {
            return f % 3 != 0 || back;
        };
        std::vector<FaceHit> hits;
        int probe = 0, total = 0;
        for (const Point2 s : ProbePoints(rig, c.seed, 400)) {
            Narrow(query, s, probe++);
            if (!InsideTile(query, s)) continue;
            // 1 × 1 pixel, inside the 3 × 3 rectangle the candidates were collected for.
            const Box2 rect{{s.x - 0.5f, s.y - 0.5f}, {s.x + 0.5f, s.y + 0.5f}};
            query.GatherHits(rect, objectFilter, faceFilter, exclusions, hits);
            // Multisets, because a face cut by the near plane gives two records, and stacked
            // copies repeat the same entry. p0.x and p1.y tell a face's two records apart.
            std::multiset<std::tuple<std::int32_t, std::int32_t, float, float>> actual, expected;
            for (const FaceHit& h : hits) {
                // The reported flags must be the face's current cached flags, not an older copy.
                ASSERT_EQ(h.faceFlags, rig.Flags(h.objectIndex, h.faceIndex));
                actual.insert({h.objectIndex, h.faceIndex, h.record->p0.x, h.record->p1.y});
            }
            for (const BruteRecord& r : rig.records) {
                // Box overlap, not point containment: GatherHits is expected to return every
                // record whose screen box touches the rectangle.
                if (!objectFilter(r.objectIndex) || !r.record.box.Overlaps(rect) ||
                    IsExcluded(exclusions, r.objectIndex, r.faceIndex)) {
                    continue;
                }
                if (!faceFilter(r.objectIndex, r.faceIndex,
                                (rig.Flags(r.objectIndex, r.faceIndex) & FaceFlag::Back) != 0)) {
                    continue;
                }
                expected.insert({r.objectIndex, r.faceIndex, r.record.p0.x, r.record.p1.y});
            }
            // hits is reused across probes, so this equality also shows that each call leaves only
            // its own hits in it.
            ASSERT_EQ(actual, expected) << "at " << s.x << ", " << s.y;
            total += static_cast<int>(hits.size());
        }
        // Checks that the large cases really produce hits.
        if (c.faces > 1000) {
            EXPECT_GT(total, 100);
        }
    }
}

TEST(FaceTreeQuery, GatherHitsSkipsObjectsTheFilterRefuses) {
    // A full-screen tile and rectangle, so every object with faces on screen is a candidate and
    // only the object filter can keep objects 0 and 2 out.
    Rig rig = MakeRig(21, 300, ProjectionPerspective, false);
    FaceTreeQuery query(rig.scene.get());
    query.SetQueryRect({{0, 0}, {640, 480}});
    query.CollectCandidates({{0, 0}, {640, 480}});
    std::vector<FaceHit> hits;
    query.GatherHits(
        {{0, 0}, {640, 480}}, [](std::int32_t o) { return o == 1; },
        [](std::int32_t, std::int32_t, bool) { return true; }, {}, hits);
    ASSERT_FALSE(hits.empty());
    for (const FaceHit& h : hits)
        EXPECT_EQ(h.objectIndex, 1);
}

// Object 1 is left out by the mask and face 7 of object 2 is excluded. The brute force keeps the
// smallest plane distance among records that contain the probe and are not clipped.
TEST(FaceTreeQuery, NearestDepthMatchesBruteForce) {
    for (const RandomQueryCase& c : RandomQueryCases) {
        SCOPED_TRACE(Name(c));
        Rig rig = MakeRig(c.seed, c.faces, c.projection, c.withSettings, c.copies, c.objectCopies);
        FaceTreeQuery query(rig.scene.get());
        const std::vector<ClipPlane> planes = PlanesFor(c);
        const ObjectMask mask = {true, false, true};
        const std::vector<FaceRef> exclusions = {{2, 7}};
        int probe = 0, found = 0;
        for (const Point2 s : ProbePoints(rig, c.seed + 1, 600)) {
            Narrow(query, s, probe++);
            if (!InsideTile(query, s)) continue;
            Point3 origin, dir;
            ViewRay(rig.scene->view, s, origin, dir);
            float expected = FloatMax;
            for (const BruteRecord& r : rig.records) {
                float t;
                // Skipping only when t > expected still lets a later record at an equal t through,
                // which leaves the minimum unchanged.
                if (!MaskHas(mask, r.objectIndex) || !ContainsPoint(r.record, s) ||
                    !rig.Distance(r.objectIndex, r.faceIndex, dir, origin, t) || t > expected ||
                    IsClippedAt(dir, origin, t, planes) ||
                    IsExcluded(exclusions, r.objectIndex, r.faceIndex)) {
                    continue;
                }
                expected = t;
            }
            const float actual = query.NearestDepth(s, dir, origin, mask, exclusions, planes);
            // Exact float equality: the query must reach the same distance from the same normal
            // and corner, not a nearby value.
            ASSERT_EQ(actual, expected) << "at " << s.x << ", " << s.y;
            // The same from the list of the mask's candidates that an edge's samples use.
            query.FixProbeMasks(&mask, nullptr);
            ASSERT_EQ(query.NearestDepth(s, dir, origin, mask, exclusions, planes), expected);
            // And with the mask's objects named, repeated and among others, as edges do.
            query.FixProbeMasks(&mask, nullptr, MaskObjects);
            ASSERT_EQ(query.NearestDepth(s, dir, origin, mask, exclusions, planes), expected);
            // Clears the fixed masks so the next probe starts from the plain call.
            query.FixProbeMasks(nullptr, nullptr);
            found += expected != FloatMax;
        }
        if (c.faces > 1000) {
            EXPECT_GT(found, 50);
        }
    }
}

// Checks three answers per probe: plain IsOccluded, IsOccluded with a hint, and
// IsOccludedByOthers. The last counts only occluders whose object is not marked in `others`, which
// here marks object 1 alone.
TEST(FaceTreeQuery, OcclusionMatchesBruteForce) {
    for (const RandomQueryCase& c : RandomQueryCases) {
        SCOPED_TRACE(Name(c));
        Rig rig = MakeRig(c.seed, c.faces, c.projection, c.withSettings, c.copies, c.objectCopies);
        FaceTreeQuery query(rig.scene.get());
        const std::vector<ClipPlane> planes = PlanesFor(c);
        const std::vector<FaceRef> exclusions = {{1, 2}, {0, 9}};
        const ObjectMask others = {false, true};
        Rng rng(c.seed + 2);
        int probe = 0, hidden = 0, visible = 0;
        // Carried across probes and across candidate lists, so the query must cope with a hint
        // left over from earlier collections.
        std::int32_t hint = 0;
        for (const Point2 s : ProbePoints(rig, c.seed + 2, 600)) {
            Narrow(query, s, probe++);
            if (!InsideTile(query, s)) continue;
            Point3 origin, dir;
            ViewRay(rig.scene->view, s, origin, dir);
            // Short segments too, so dense scenes have visible ends.
            const Point3 end = origin + rng.Uniform(1.0f, probe % 2 ? 45.0f : 6.0f) * dir;
            bool expected = false, expectedByOthers = false;
            for (const BruteRecord& r : rig.records) {
                float a, b, cc;
                // A record hides the segment when it contains the probe, its plane strictly
                // separates the two ends, it is not excluded, and the crossing is not clipped.
                if (!ContainsPoint(r.record, s) ||
                    !rig.Separates(r.objectIndex, r.faceIndex, origin, end, cc, a, b) ||
                    IsExcluded(exclusions, r.objectIndex, r.faceIndex) ||
                    IsSegmentPointClipped(origin, end, cc, a, b, planes)) {
                    continue;
                }
                expected = true;
                if (!MaskHas(others, r.objectIndex)) expectedByOthers = true;
            }
            const LineDetectionSettings& settings = rig.settings;
            EXPECT_EQ(query.IsOccluded(s, origin, end, exclusions, planes, nullptr, settings),
                      expected);
            // Remembers the hint so the test can check that a visible answer leaves it untouched.
            const std::int32_t before = hint;
            const bool withHint =
                query.IsOccluded(s, origin, end, exclusions, planes, &hint, settings);
            ASSERT_EQ(withHint, expected) << "at " << s.x << ", " << s.y;
            if (withHint) {
                // After a hide, the hint must index the current candidate list.
                ASSERT_LT(hint, static_cast<std::int32_t>(query.Candidates().size()));
            } else {
                EXPECT_EQ(hint, before);
            }
            EXPECT_EQ(
                query.IsOccludedByOthers(s, origin, end, others, exclusions, planes, settings),
                expectedByOthers);
            (expected ? hidden : visible)++;
        }
        // The large cases must give both outcomes often enough, so neither branch goes untested.
        if (c.faces > 1000) {
            EXPECT_GT(hidden, 50);
            EXPECT_GT(visible, 20);
        }
    }
}

TEST(FaceTreeQuery, MaskedAsHiddenMatchesBruteForce) {
    for (const RandomQueryCase& c : RandomQueryCases) {
        // Only cases with settings, since the MasksHidden flag is set by Update with
        // MakeFlagSettings.
        if (!c.withSettings) continue;
        SCOPED_TRACE(Name(c));
        Rig rig = MakeRig(c.seed, c.faces, c.projection, true, c.copies, c.objectCopies);
        FaceTreeQuery query(rig.scene.get());
        const std::vector<ClipPlane> planes = PlanesFor(c);
        Rng rng(c.seed + 3);
        int probe = 0, masked = 0;
        for (const Point2 s : ProbePoints(rig, c.seed + 3, 600)) {
            Narrow(query, s, probe++);
            if (!InsideTile(query, s)) continue;
            Point3 origin, dir;
            ViewRay(rig.scene->view, s, origin, dir);
            const Point3 end = origin + rng.Uniform(1.0f, 45.0f) * dir;
            // The tested line's faces: none, or a face of object 0 (every slot-3 face lists
            // all objects as targets).
            const std::vector<FaceRef> lineFaces =
                probe % 2 ? std::vector<FaceRef>{} : std::vector<FaceRef>{{0, 1}};
            // Line set 1 on every third probe, 0 otherwise. Combined with the alternating line
            // faces, this mixes both settings across probes.
            const std::int32_t lineSet = probe % 3 == 0 ? 1 : 0;
            bool expected = false;
            for (const BruteRecord& r : rig.records) {
                float a, b, cc;
                // Only faces flagged MasksHidden take part. The other tests are the same as for
                // occlusion, with the line's own faces as the exclusions.
                if (!(rig.Flags(r.objectIndex, r.faceIndex) & FaceFlag::MasksHidden) ||
                    !ContainsPoint(r.record, s) ||
                    !rig.Separates(r.objectIndex, r.faceIndex, origin, end, cc, a, b) ||
                    IsExcluded(lineFaces, r.objectIndex, r.faceIndex) ||
                    IsSegmentPointClipped(origin, end, cc, a, b, planes)) {
                    continue;
                }
                // Slot 3 is the only masking slot; on object 1 it belongs to line set 1.
                const std::int32_t faceLineSet = r.objectIndex == 1 ? 1 : 0;
                // Line set 1 masks lines of other line sets, so its faces hide lines of set 0. Any
                // masking face also hides when the line names a face, because every slot-3 face
                // targets every object as a whole node.
                if ((faceLineSet == 1 && lineSet != 1) || !lineFaces.empty()) expected = true;
            }
            ASSERT_EQ(
                query.IsMaskedAsHidden(s, origin, end, rig.settings, lineSet, lineFaces, planes),
                expected)
                << "at " << s.x << ", " << s.y;
            // Counts how often masking is expected, so the large case cannot pass by never
            // masking.
            masked += expected;
        }
        if (c.faces > 1000) {
            EXPECT_GT(masked, 10);
        }
    }
}

// Objects 1 and 2 are in the mask and face 4 of object 1 is excluded.
TEST(FaceTreeQuery, HasFaceUnderPointMatchesBruteForce) {
    for (const RandomQueryCase& c : RandomQueryCases) {
        SCOPED_TRACE(Name(c));
        Rig rig = MakeRig(c.seed, c.faces, c.projection, c.withSettings, c.copies, c.objectCopies);
        FaceTreeQuery query(rig.scene.get());
        const std::vector<ClipPlane> planes = PlanesFor(c);
        const ObjectMask mask = {false, true, true};
        const std::vector<FaceRef> exclusions = {{1, 4}};
        int probe = 0;
        for (const Point2 s : ProbePoints(rig, c.seed + 4, 400)) {
            Narrow(query, s, probe++);
            if (!InsideTile(query, s)) continue;
            Point3 origin, dir;
            ViewRay(rig.scene->view, s, origin, dir);
            bool expected = false;
            for (const BruteRecord& r : rig.records) {
                if (!MaskHas(mask, r.objectIndex) || !ContainsPoint(r.record, s) ||
                    IsExcluded(exclusions, r.objectIndex, r.faceIndex)) {
                    continue;
                }
                float t;
                // Without planes, containing the point is enough. With planes, the face also needs
                // a finite plane distance whose point is not clipped.
                if (!planes.empty() && (!rig.Distance(r.objectIndex, r.faceIndex, dir, origin, t) ||
                                        IsClippedAt(dir, origin, t, planes))) {
                    continue;
                }
                expected = true;
            }
            ASSERT_EQ(query.HasFaceUnderPoint(s, dir, origin, mask, exclusions, planes), expected);
            // The second argument fixes the mask for face-under-point probes, unlike the first,
            // which NearestDepth uses.
            query.FixProbeMasks(nullptr, &mask);
            ASSERT_EQ(query.HasFaceUnderPoint(s, dir, origin, mask, exclusions, planes), expected);
            query.FixProbeMasks(nullptr, &mask, MaskObjects);
            ASSERT_EQ(query.HasFaceUnderPoint(s, dir, origin, mask, exclusions, planes), expected);
            query.FixProbeMasks(nullptr, nullptr);
        }
    }
}

TEST(FaceTreeQuery, FindNearestHitMatchesBruteForce) {
    for (const RandomQueryCase& c : RandomQueryCases) {
        SCOPED_TRACE(Name(c));
        Rig rig = MakeRig(c.seed, c.faces, c.projection, c.withSettings, c.copies, c.objectCopies);
        FaceTreeQuery query(rig.scene.get());
        // FindNearestHit writes its result into this context: object, face, point, screen position
        // and, in later tests, barycentrics.
        TexmapContext3D context(rig.scene.get());
        // Hits carry slot 0; faces of slot 2 let the ray pass.
        auto gather = [&](std::int32_t o, std::int32_t f, bool) {
            return rig.FaceOf(o, f).materialId == 0;
        };
        auto occluder = [&](std::int32_t o, std::int32_t f, bool) {
            return rig.FaceOf(o, f).materialId != 2;
        };
        const std::vector<FaceRef> exclusions = {{0, 2}};
        std::vector<FaceHit> hits;
        int probe = 0, succeeded = 0, refused = 0;
        for (const Point2 s : ProbePoints(rig, c.seed + 5, 600)) {
            Narrow(query, s, probe++);
            if (!InsideTile(query, s)) continue;
            const Box2 rect{{s.x - 0.5f, s.y - 0.5f}, {s.x + 0.5f, s.y + 0.5f}};
            query.GatherHits(
                rect, [](std::int32_t) { return true; }, gather, exclusions, hits);
            Point3 origin, dir;
            ViewRay(rig.scene->view, s, origin, dir);
            float best = FloatMax;
            FaceRef nearest{-1, -1};
            // The expected hit is the nearest gathered face in front of the origin (t > 0) whose
            // record contains the probe.
            for (const FaceHit& h : hits) {
                float t;
                if (ContainsPoint(*h.record, s) &&
                    rig.Distance(h.objectIndex, h.faceIndex, dir, origin, t) && t > 0 && t < best) {
                    best = t;
                    nearest = {h.objectIndex, h.faceIndex};
                }
            }
            bool expected = best != FloatMax;
            for (const BruteRecord& r : rig.records) {
                float t;
                // The hit is refused when any other blocking face that is not excluded lies
                // strictly nearer. The hit itself, and faces coincident with it, have t == best
                // and do not refuse it.
                if (expected && ContainsPoint(r.record, s) &&
                    rig.Distance(r.objectIndex, r.faceIndex, dir, origin, t) && t > 0 && t < best &&
                    occluder(r.objectIndex, r.faceIndex, false) &&
                    !IsExcluded(exclusions, r.objectIndex, r.faceIndex)) {
                    expected = false;
                }
            }
            const bool actual =
                query.FindNearestHit(context, s, dir, origin, hits, occluder, exclusions);
            ASSERT_EQ(actual, expected) << "at " << s.x << ", " << s.y;
            if (actual) {
                EXPECT_EQ(context.objectIndex, nearest.objectIndex);
                EXPECT_EQ(context.faceIndex, nearest.faceIndex);
                // Exact equality, so the query must form the point as origin + t × dir from the
                // same t.
                EXPECT_EQ(context.point, origin + best * dir);
                EXPECT_EQ(context.screenPosition, s);
                ++succeeded;
            } else if (best != FloatMax) {
                ++refused;
            }
        }
        if (c.faces > 1000) {
            EXPECT_GT(succeeded, 20);
            EXPECT_GT(refused, 20);
        }
    }
}

TEST(FaceTreeQuery, CandidatesAreWholeSubtreesOrOverlappingLeaves) {
    Rig rig = MakeRig(31, 3000, ProjectionPerspective, false);
    FaceTreeQuery query(rig.scene.get());
    // Rectangles around everything: one candidate per object, its root.
    query.SetQueryRect({{-1e6f, -1e6f}, {1e6f, 1e6f}});
    query.CollectCandidates({{-1e6f, -1e6f}, {1e6f, 1e6f}});
    ASSERT_EQ(query.Candidates().size(), 3u);
    for (const Candidate& c : query.Candidates()) {
        const ISectTree& tree = rig.Info(c.objectIndex).faceTree.Get();
        EXPECT_EQ(c.node, &tree.nodes[0]);
    }
    // A small rectangle: each candidate overlaps it, inner ones lie inside it, and together
    // they cover exactly the leaves that overlap it.
    const Box2 rect{{300, 200}, {340, 260}};
    query.CollectCandidates(rect);
    std::set<const ISectNode*> covered;
    for (const Candidate& c : query.Candidates()) {
        ASSERT_TRUE(c.node->box.Overlaps(rect));
        const ISectTree& tree = rig.Info(c.objectIndex).faceTree.Get();
        if (c.node->IsLeaf()) {
            covered.insert(c.node);
            continue;
        }
        // An inner candidate stands for its whole subtree, so it must lie entirely inside the
        // rectangle; its leaves are then added by walking it.
        EXPECT_TRUE(rect.Contains(c.node->box.min) && rect.Contains(c.node->box.max));
        WalkTree(tree.nodes.data(), *c.node, [&](const ISectNode& n) {
            if (n.IsLeaf()) covered.insert(&n);
            return WalkStep::Descend;
        });
    }
    std::set<const ISectNode*> expected;
    for (std::int32_t o = 0; o < 3; ++o) {
        const ISectTree& tree = rig.Info(o).faceTree.Get();
        const ISectNode* nodes = tree.nodes.data();
        // The expected leaves are those reached by descending only through nodes whose box
        // overlaps the rectangle.
        WalkTree(nodes, nodes[0], [&](const ISectNode& n) {
            if (!n.box.Overlaps(rect)) return WalkStep::Skip;
            if (n.IsLeaf()) expected.insert(&n);
            return WalkStep::Descend;
        });
    }
    // Leaves below an inner candidate need not overlap the rectangle themselves.
    for (const ISectNode* leaf : expected)
        EXPECT_TRUE(covered.count(leaf));
    // More candidates than objects shows that the small rectangle really split some tree.
    EXPECT_GT(query.Candidates().size(), 3u);
}

// Bit-identical objects give one candidate per node, which lists them all: a query over n
// copies walks one tree, not n.
TEST(FaceTreeQuery, CopiesShareOneCandidate) {
    // Case 19's geometry, once plain and once with each of the three objects repeated 40 times,
    // for 120 objects.
    Rig single = MakeRig(19, 4, ProjectionOrthographic, false);
    Rig copied = MakeRig(19, 4, ProjectionOrthographic, false, 1, 40);
    FaceTreeQuery one(single.scene.get());
    FaceTreeQuery many(copied.scene.get());
    for (FaceTreeQuery* query : {&one, &many}) {
        query->SetQueryRect({{-1e6f, -1e6f}, {1e6f, 1e6f}});
        query->CollectCandidates({{-1e6f, -1e6f}, {1e6f, 1e6f}});
    }
    // The copies add no candidates: the copied scene has as many as the plain one.
    ASSERT_EQ(many.Candidates().size(), one.Candidates().size());
    // A new query rectangle leaves the candidates and their copies as they are until they
    // are collected again.
    many.SetQueryRect({{0, 0}, {10, 10}});
    for (std::size_t i = 0; i < many.Candidates().size(); ++i) {
        const Candidate& c = many.Candidates()[i];
        const std::span<const std::int32_t> copies = many.Copies(c);
        ASSERT_EQ(copies.size(), 40u);
        EXPECT_EQ(copies[0], c.objectIndex);
        // Copies of object o sit at 40o to 40o + 39, so each candidate is named by its first copy.
        EXPECT_EQ(c.objectIndex, 40 * one.Candidates()[i].objectIndex);
        for (std::size_t k = 0; k < copies.size(); ++k)
            EXPECT_EQ(copies[k], c.objectIndex + static_cast<std::int32_t>(k));
    }
}

// In a scene of many objects the candidate objects come through a screen grid; every
// object with a leaf under the rectangle must still be found, in index order, whatever the
// rectangle.
TEST(FaceTreeQuery, ManyObjectsMissNoCandidate) {
    // Six objects of 300 faces each. The rectangles include tiny, medium, full-screen, huge and
    // off-screen ones, one with a NaN corner and one with min above max.
    auto scene = MakeRandomScene(41, 300, 6, ProjectionPerspective);
    FaceTreeQuery query(scene.get());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Box2 rects[] = {{{300, 200}, {302, 202}},     {{100, 50}, {260, 300}},
                          {{0, 0}, {640, 480}},         {{-1e6f, -1e6f}, {1e6f, 1e6f}},
                          {{2000, 2000}, {2100, 2100}}, {{nan, 0}, {10, 10}},
                          {{50, 50}, {40, 40}}};
    for (const Box2& rect : rects) {
        SCOPED_TRACE(::testing::Message() << rect.min.x << " " << rect.min.y << " " << rect.max.x);
        query.SetQueryRect(rect);
        query.CollectCandidates(rect);
        std::vector<std::int32_t> found;
        for (const Candidate& c : query.Candidates()) {
            // One object can give several candidates in a row, so consecutive repeats are
            // collapsed before the order and membership checks.
            if (found.empty() || found.back() != c.objectIndex) found.push_back(c.objectIndex);
        }
        EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
        std::vector<std::int32_t> expected;
        for (std::int32_t o = 0; o < scene->objectCount; ++o) {
            const RenderObjectInfoEx& info = *scene->objects[static_cast<std::size_t>(o)]->info;
            // An object is expected when its screen rectangle overlaps the query rectangle and
            // some leaf of its tree, reached through overlapping nodes, lies under it.
            if (info.screenRect.IsEmpty() || !info.screenRect.Overlaps(rect)) continue;
            bool leafUnder = false;
            const ISectTree& tree = scene->objects[static_cast<std::size_t>(o)]->info->FaceTree();
            WalkTree(tree.nodes.data(), tree.nodes[0], [&](const ISectNode& n) {
                if (!n.box.Overlaps(rect)) return WalkStep::Skip;
                if (n.IsLeaf()) leafUnder = true;
                return WalkStep::Descend;
            });
            if (leafUnder) expected.push_back(o);
        }
        // Only completeness is checked: the query may return more objects than the brute force,
        // but not fewer.
        for (const std::int32_t o : expected)
            EXPECT_TRUE(std::binary_search(found.begin(), found.end(), o)) << o;
    }
}

// One-triangle objects side by side along a line across the view share the image rows (or
// columns) they lie in; the candidate objects of one of them are still found among its
// neighbours, not by testing the whole line.
TEST(FaceTreeQuery, ObjectsInALineTestOnlyTheirNeighbours) {
    // Row steps of 0.015 exceed the triangles' 0.01 width, and column steps of 0.01 exceed their
    // 0.008 height, all at depth 10, so the triangles are placed without overlapping in camera
    // space.
    constexpr int Count = 2000;
    const struct {
        const char* name;
        Point2 step;
    } lines[] = {{"row", {0.015f, 0.0f}}, {"column", {0.0f, 0.01f}}, {"diagonal", {0.015f, 0.01f}}};
    for (const auto& line : lines) {
        SCOPED_TRACE(line.name);
        std::vector<std::shared_ptr<RenderObject>> objects;
        for (int i = 0; i < Count; ++i) {
            const float x = (static_cast<float>(i) - Count / 2) * line.step.x;
            const float y = (static_cast<float>(i) - Count / 2) * line.step.y;
            objects.push_back(MakeObject({{x, y, -10}, {x + 0.01f, y, -10}, {x, y + 0.008f, -10}},
                                         {TreeFace(0, 1, 2, RenderFaceFlag::TwoSided)}));
        }
        auto scene = std::make_unique<Scene>();
        scene->Setup(MakeTreeView(), std::move(objects));
        FaceTreeQuery query(scene.get());
        // Each object's own screen rectangle is used as the query, so it always finds itself.
        for (std::int32_t o = 0; o < Count; ++o) {
            const Box2& rect = scene->objects[static_cast<std::size_t>(o)]->info->screenRect;
            query.SetQueryRect(rect);
            query.CollectCandidates(rect);
            std::vector<std::int32_t> found;
            for (const Candidate& c : query.Candidates())
                found.push_back(c.objectIndex);
            std::vector<std::int32_t> expected;
            // Only objects within two indices are compared. The exact, ordered equality means the
            // candidates are one per object and sorted.
            for (std::int32_t p = std::max(0, o - 2); p <= std::min(Count - 1, o + 2); ++p) {
                if (scene->objects[static_cast<std::size_t>(p)]->info->screenRect.Overlaps(rect))
                    expected.push_back(p);
            }
            ASSERT_EQ(found, expected) << o;
        }
        // The bound is 16 × 2000 = 32000, checked after all 2000 collections. Testing the whole
        // line each time would need on the order of 2000 tests per query.
        EXPECT_LE(query.RectTests(), 16 * Count);
    }
}

// ---------------------------------------------------------------------------------------
// Small scenes that show single rules.

// A two-sided square at depth z, made of two triangles, in front of a perspective camera;
// screen x 320 +- 80 * 5 / -z.
std::shared_ptr<RenderObject> Square(float z, std::uint16_t materialId = 0, float half = 1.0f) {
    // Triangles 0-1-2 and 0-2-3 share the diagonal 0-2. Following the screen rule above, a
    // half-size h spans 400h / −z pixels, so Square(−5) covers 240 to 400 on x.
    return MakeObject({{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}},
                      {TreeFace(0, 1, 2, RenderFaceFlag::TwoSided, materialId),
                       TreeFace(0, 2, 3, RenderFaceFlag::TwoSided, materialId)});
}

struct SmallScene {
    std::unique_ptr<Scene> scene;
    std::unique_ptr<FaceTreeQuery> query;

    explicit SmallScene(std::vector<std::shared_ptr<RenderObject>> objects,
                        const LineDetectionSettings* settings = nullptr) {
        scene = std::make_unique<Scene>();
        scene->Setup(MakeTreeView(), std::move(objects));
        if (settings != nullptr) {
            for (const auto& object : scene->objects)
                object->info->Update(scene.get(), settings);
        }
        query = std::make_unique<FaceTreeQuery>(scene.get());
        // A full-screen tile and a 20 × 20 rectangle around (320, 240), which contains Centre, so
        // the single-rule tests need no Narrow.
        query->SetQueryRect({{0, 0}, {640, 480}});
        query->CollectCandidates({{310, 230}, {330, 250}});
    }
};

const Point2 Centre{321, 243};  // inside one triangle of each square, off the diagonal

// GatherHits calls the face filter for the square's faces under the rectangle. Calling an empty
// std::function throws std::bad_function_call, and the throw reaches the caller.
TEST(FaceTreeQuery, EmptyFilterRaisesBadFunctionCall) {
    SmallScene s({Square(-5)});
    std::vector<FaceHit> hits;
    const std::function<bool(std::int32_t, std::int32_t, bool)> empty;
    EXPECT_THROW(s.query->GatherHits(
                     {{0, 0}, {640, 480}}, [](std::int32_t) { return true; }, empty, {}, hits),
                 std::bad_function_call);
}

// Neither SetQueryRect nor CollectCandidates is called, so there are no candidates and every
// method must give its empty answer: false, FloatMax, no hits.
TEST(FaceTreeQuery, NothingCollectedFindsNothing) {
    auto scene = std::make_unique<Scene>();
    scene->Setup(MakeTreeView(), {Square(-5)});
    FaceTreeQuery query(scene.get());
    LineDetectionSettings settings;
    const Point3 origin{}, dir{0, 0, -1}, end{0, 0, -50};
    EXPECT_TRUE(query.Candidates().empty());
    EXPECT_FALSE(query.IsOccluded(Centre, origin, end, {}, {}, nullptr, settings));
    EXPECT_FALSE(query.IsOccludedByOthers(Centre, origin, end, {}, {}, {}, settings));
    EXPECT_FALSE(query.IsMaskedAsHidden(Centre, origin, end, settings, 0, {}, {}));
    EXPECT_FALSE(query.HasFaceUnderPoint(Centre, dir, origin, {true}, {}, {}));
    EXPECT_EQ(query.NearestDepth(Centre, dir, origin, {true}, {}, {}), FloatMax);
    std::vector<FaceHit> hits;
    query.GatherHits(
        {{0, 0}, {640, 480}}, [](std::int32_t) { return true; },
        [](std::int32_t, std::int32_t, bool) { return true; }, {}, hits);
    EXPECT_TRUE(hits.empty());
    TexmapContext3D context(scene.get());
    EXPECT_FALSE(query.FindNearestHit(context, Centre, dir, origin, hits,
                                      [](std::int32_t, std::int32_t, bool) { return true; }, {}));
}

TEST(FaceTreeQuery, FaceThroughASegmentEndDoesNotHideIt) {
    SmallScene s({Square(-5)});
    LineDetectionSettings settings;
    Point3 origin, dir;
    ViewRay(s.scene->view, Centre, origin, dir);
    // The perspective ray starts at the camera origin, so the square's plane z = −5 is reached at
    // distance −5 / dir.z.
    const float onPlane = -5.0f / dir.z;
    struct Case {
        float distance;
        bool hidden;
    };
    for (const Case c :
         {Case{onPlane, false}, Case{onPlane * 1.01f, true}, Case{onPlane * 0.99f, false}}) {
        SCOPED_TRACE(c.distance);
        Point3 end = origin + c.distance * dir;
        // origin + t × dir may round off the plane, so z is set to −5 exactly to test the on-plane
        // case.
        if (c.distance == onPlane) end.z = -5.0f;  // exactly on the square's plane
        EXPECT_EQ(s.query->IsOccluded(Centre, origin, end, {}, {}, nullptr, settings), c.hidden);
        // The segment reversed must give the same answer: only a strict crossing hides it.
        EXPECT_EQ(s.query->IsOccluded(Centre, end, origin, {}, {}, nullptr, settings), c.hidden);
    }
}

TEST(FaceTreeQuery, ExcludedFacesNeverHideMaskOrHit) {
    // Object 0 goes to line set 1, which MakeFlagSettings makes mask other line sets, so the
    // slot-0 square masks lines of line set 0.
    LineDetectionSettings settings = MakeFlagSettings(1);
    settings.objectSettings[0].lineSetIndex = 1;  // masks the hidden lines of line set 0
    SmallScene s({Square(-5)}, &settings);
    Point3 origin, dir;
    ViewRay(s.scene->view, Centre, origin, dir);
    const Point3 end = origin + 50.0f * dir;
    const std::vector<FaceRef> both = {{0, 0}, {0, 1}};
    // The square hides and masks the probe when nothing is excluded. Excluding both triangles
    // removes every effect.
    EXPECT_TRUE(s.query->IsOccluded(Centre, origin, end, {}, {}, nullptr, settings));
    EXPECT_FALSE(s.query->IsOccluded(Centre, origin, end, both, {}, nullptr, settings));
    EXPECT_TRUE(s.query->IsMaskedAsHidden(Centre, origin, end, settings, 0, {}, {}));
    EXPECT_FALSE(s.query->IsMaskedAsHidden(Centre, origin, end, settings, 0, both, {}));
    EXPECT_FALSE(s.query->HasFaceUnderPoint(Centre, dir, origin, {true}, both, {}));
    EXPECT_EQ(s.query->NearestDepth(Centre, dir, origin, {true}, both, {}), FloatMax);
    std::vector<FaceHit> hits;
    s.query->GatherHits(
        {{0, 0}, {640, 480}}, [](std::int32_t) { return true; },
        [](std::int32_t, std::int32_t, bool) { return true; }, both, hits);
    EXPECT_TRUE(hits.empty());
}

TEST(FaceTreeQuery, MaskingOffTargetsLetTheTestedLineThrough) {
    // Object 0 (slot 1) hides lines except those of the objects its masking-off list names.
    // Object 1 is the tested line's object, with faces in slots 0 and 5.
    auto occluder = Square(-5, 1);
    auto line = MakeObject({{-1, -1, -9}, {1, -1, -9}, {0, 1, -9}},
                           {TreeFace(0, 1, 2, RenderFaceFlag::TwoSided, 0),
                            TreeFace(0, 2, 1, RenderFaceFlag::TwoSided, 5)});
    struct Case {
        const char* name;
        NodeMaskEntry entry;
        std::vector<FaceRef> lineFaces;
        bool hidden;
    };
    NodeMaskEntry whole;
    whole.wholeNode = true;
    NodeMaskEntry slot5;
    // The entries are indexed by material id modulo the entry count, so slot 5 selects entry 5 mod
    // 3 = 2.
    slot5.materialIds = {false, false, true};  // id 5 mod 3 = 2
    const Case cases[] = {
        {"whole node", whole, {{1, 0}}, false},
        {"no line faces", whole, {}, true},
        {"material of the line's face", slot5, {{1, 1}}, false},
        {"other material", slot5, {{1, 0}}, true},
        {"object beyond the list", whole, {{7, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineDetectionSettings settings;
        settings.objectSettings.resize(2);
        settings.objectSettings[0].maskingOffTargets.resize(2);
        // Entry 0 is for object 0 itself and is left empty; entry 1 applies to the line's object.
        settings.objectSettings[0].maskingOffTargets[1] = {NodeMaskEntry{}, c.entry};
        SmallScene s({occluder, line}, &settings);
        // The list must have set the MaskingOffTargets flag on the square's face, or the cases
        // would not test it.
        ASSERT_TRUE(s.scene->objects[0]->info->faceFlags.Get()[0] & FaceFlag::MaskingOffTargets);
        Point3 origin, dir;
        ViewRay(s.scene->view, Centre, origin, dir);
        const Point3 end = origin + 7.0f * dir;  // short of the line's own object at depth 9
        // The tested line's faces are passed as the exclusion list, which is also what IsOccluded
        // compares against the masking-off targets.
        EXPECT_EQ(s.query->IsOccluded(Centre, origin, end, c.lineFaces, {}, nullptr, settings),
                  c.hidden);
    }
}

TEST(FaceTreeQuery, MaskedAsHiddenAnswersFalseWithoutMaskingFaces) {
    LineDetectionSettings settings;
    settings.objectSettings.resize(1);
    settings.lineSetEdgeFlags.resize(1);
    // With default line-set flags no face gets MasksHidden, so nothing masks even line set 1.
    SmallScene s({Square(-5)}, &settings);
    Point3 origin, dir;
    ViewRay(s.scene->view, Centre, origin, dir);
    EXPECT_FALSE(
        s.query->IsMaskedAsHidden(Centre, origin, origin + 50.0f * dir, settings, 1, {}, {}));
    // The same face with masking on for its line set.
    settings.lineSetEdgeFlags[0].maskHiddenLinesOfOtherLinesets = true;
    settings.objectSettings[0].lineSetIndex = 0;
    // A new scene is needed because the face flags are fixed when Update runs, not read from the
    // settings later.
    SmallScene masking({Square(-5)}, &settings);
    // The face's line set 0 now masks other line sets, so line set 1 is masked and its own line
    // set 0 is not.
    EXPECT_TRUE(
        masking.query->IsMaskedAsHidden(Centre, origin, origin + 50.0f * dir, settings, 1, {}, {}));
    EXPECT_FALSE(
        masking.query->IsMaskedAsHidden(Centre, origin, origin + 50.0f * dir, settings, 0, {}, {}));
}

TEST(FaceTreeQuery, FindNearestHitIsRefusedOnlyByStrictlyNearerFaces) {
    // Object 0: the hit at depth 10. Object 1: a face at depth 6, 10 or 14.
    struct Case {
        float otherDepth;
        bool accepted;  // by the occluder filter
        bool found;
    };
    for (const Case c : {Case{-6, true, false}, Case{-6, false, true}, Case{-10, true, true},
                         Case{-14, true, true}}) {
        SCOPED_TRACE(::testing::Message() << c.otherDepth << " " << c.accepted);
        // The other square's half-size is 0.06 × depth, so its screen half-width is 400 × 0.06 =
        // 24 pixels at any depth. It always covers Centre, while the hit square at depth 10 spans
        // 40 pixels.
        SmallScene s({Square(-10), Square(c.otherDepth, 0, 0.6f * -c.otherDepth / 10.0f)});
        TexmapContext3D context(s.scene.get());
        std::vector<FaceHit> hits;
        const Box2 rect{{Centre.x - 0.5f, Centre.y - 0.5f}, {Centre.x + 0.5f, Centre.y + 0.5f}};
        s.query->GatherHits(
            rect, [](std::int32_t o) { return o == 0; },
            [](std::int32_t, std::int32_t, bool) { return true; }, {}, hits);
        ASSERT_FALSE(hits.empty());
        Point3 origin, dir;
        ViewRay(s.scene->view, Centre, origin, dir);
        const bool accepted = c.accepted;
        // The hit's own object always blocks, and the other object blocks only in accepted cases.
        // A nearer face that is refused by the filter therefore cannot block.
        auto occluder = [&](std::int32_t o, std::int32_t, bool) { return o == 0 || accepted; };
        EXPECT_EQ(s.query->FindNearestHit(context, Centre, dir, origin, hits, occluder, {}),
                  c.found);
        if (c.found) {
            EXPECT_EQ(context.objectIndex, 0);
            EXPECT_NEAR(context.point.z, -10.0f, 1e-4f);
            // The barycentric weights of the hit point must sum to one.
            EXPECT_NEAR(context.bary.x + context.bary.y + context.bary.z, 1.0f, 1e-5f);
        }
    }
}

TEST(FaceTreeQuery, ClipPlanesHideCrossingsOutsideThem) {
    // Squares at depth 5 and 10; a plane keeping z <= -7 leaves only the far one.
    SmallScene s({Square(-5), Square(-10, 0, 2)});
    // Per the test's comment, keeps points with z at or beyond −7, so crossings at the near
    // square's depth 5 are clipped.
    const std::vector<ClipPlane> planes = {{0, 0, -1, -7}};
    LineDetectionSettings settings;
    Point3 origin, dir;
    ViewRay(s.scene->view, Centre, origin, dir);
    const float near = s.query->NearestDepth(Centre, dir, origin, {true, true}, {}, {});
    const float far = s.query->NearestDepth(Centre, dir, origin, {true, true}, {}, planes);
    EXPECT_NEAR((origin + near * dir).z, -5.0f, 1e-4f);
    EXPECT_NEAR((origin + far * dir).z, -10.0f, 1e-4f);
    // Object 0 alone is the clipped near square; with object 1 alone, the far square remains under
    // the point.
    EXPECT_FALSE(s.query->HasFaceUnderPoint(Centre, dir, origin, {true}, {}, planes));
    EXPECT_TRUE(s.query->HasFaceUnderPoint(Centre, dir, origin, {false, true}, {}, planes));
    // A segment ending at depth 8 crosses only the near square, which the plane clips.
    const Point3 end = origin + (-8.0f / dir.z) * dir;
    EXPECT_TRUE(s.query->IsOccluded(Centre, origin, end, {}, {}, nullptr, settings));
    EXPECT_FALSE(s.query->IsOccluded(Centre, origin, end, {}, planes, nullptr, settings));
}

TEST(FaceTreeQuery, HintStartsTheSearchAndFollowsTheOccluder) {
    Rig rig = MakeRig(41, 2000, ProjectionPerspective, false);
    FaceTreeQuery query(rig.scene.get());
    query.SetQueryRect({{0, 0}, {640, 480}});
    query.CollectCandidates({{200, 150}, {440, 330}});
    // The 240 × 180 rectangle must give several candidates, so the hint starts differ.
    const auto count = static_cast<std::int32_t>(query.Candidates().size());
    ASSERT_GT(count, 4);
    Rng rng(5);
    int moved = 0;
    for (int i = 0; i < 300; ++i) {
        const Point2 s{rng.Uniform(200, 440), rng.Uniform(150, 330)};
        Point3 origin, dir;
        ViewRay(rig.scene->view, s, origin, dir);
        const Point3 end = origin + 60.0f * dir;
        const bool expected = query.IsOccluded(s, origin, end, {}, {}, nullptr, rig.settings);
        // The middle and last indices are valid starts, while −1 and count are out of range. Each
        // must give the no-hint answer.
        for (std::int32_t start : {0, count / 2, count - 1, -1, count}) {
            std::int32_t hint = start;
            ASSERT_EQ(query.IsOccluded(s, origin, end, {}, {}, &hint, rig.settings), expected);
            if (hint != start) {
                ++moved;
                // The new hint alone hides the segment.
                FaceTreeQuery single(rig.scene.get());
                single.SetQueryRect({{0, 0}, {640, 480}});
                single.CollectCandidates({{200, 150}, {440, 330}});
                std::int32_t again = hint;
                EXPECT_TRUE(single.IsOccluded(s, origin, end, {}, {}, &again, rig.settings));
                EXPECT_EQ(again, hint);
            }
        }
    }
    // Ensures that hint updates actually happened.
    EXPECT_GT(moved, 50);
}

TEST(FaceTreeQuery, MakeFaceRecordSplitsFacesCutByTheNearPlane) {
    // One corner in front of the near plane (z > -1): two triangles that together cover
    // the visible part of the face and agree with its face box.
    auto object = MakeObject(
        {{0, 0, -0.5f}, {2, 0, -4}, {0, 2, -4}, {0, 0, 0.5f}, {1, 0, 1}, {0, 1, 1}},
        {TreeFace(0, 1, 2, RenderFaceFlag::TwoSided), TreeFace(3, 4, 5, RenderFaceFlag::TwoSided)});
    auto scene = std::make_unique<Scene>();
    scene->Setup(MakeTreeView(), {object});
    FaceTreeQuery query(scene.get());
    const FaceRayRecord cut = query.MakeFaceRecord(0, 0);
    // A face with one corner cut off becomes a quadrilateral on screen, recorded as two triangles.
    EXPECT_EQ(cut.split, 1);
    EXPECT_NE(cut.first, cut.second);
    Box2 both = cut.first.box;
    both.Extend(cut.second.box);
    const Box2& faceBox = object->info->faceBounds.Get().faceBoxes[0];
    EXPECT_NEAR(both.min.x, faceBox.min.x, 1e-3f);
    EXPECT_NEAR(both.max.x, faceBox.max.x, 1e-3f);
    EXPECT_NEAR(both.min.y, faceBox.min.y, 1e-3f);
    EXPECT_NEAR(both.max.y, faceBox.max.y, 1e-3f);
    // Their signed areas sum to more than zero, so the split did not collapse into degenerate
    // triangles.
    const float area = Cross(cut.first.p1 - cut.first.p0, cut.first.p2 - cut.first.p0) +
                       Cross(cut.second.p1 - cut.second.p0, cut.second.p2 - cut.second.p0);
    EXPECT_GT(area, 0.0f);
    // Points of the visible part hit the face's plane, at or behind the near plane.
    Rng rng(3);
    int inside = 0;
    for (int i = 0; i < 200; ++i) {
        // Samples over the union box; points outside both triangles are skipped by IntersectFace
        // returning false.
        const Point2 s{rng.Uniform(both.min.x, both.max.x), rng.Uniform(both.min.y, both.max.y)};
        Point3 point, dir;
        if (!query.IntersectFace(cut, s, point, dir)) continue;
        ++inside;
        EXPECT_LE(point.z, -1.0f + 1e-4f);
        // The hit lies on the face's plane through corners[0] and projects back to the sampled
        // screen point.
        EXPECT_NEAR(Dot(cut.normal, point - cut.corners[0]), 0.0f, 1e-4f);
        const Point2 back = ProjectPoint(scene->view, point);
        EXPECT_NEAR(back.x, s.x, 1e-2f);
        EXPECT_NEAR(back.y, s.y, 1e-2f);
    }
    EXPECT_GT(inside, 20);
    // All three corners in front of the near plane: nothing to intersect.
    const FaceRayRecord gone = query.MakeFaceRecord(0, 1);
    // With nothing visible there is no triangle to record, and the empty box makes IntersectFace
    // refuse every point.
    EXPECT_EQ(gone.split, 0);
    EXPECT_TRUE(gone.first.box.IsEmpty());
    Point3 point, dir;
    EXPECT_FALSE(query.IntersectFace(gone, Centre, point, dir));
}

TEST(FaceTreeQuery, IntersectFaceUsesTheViewRay) {
    for (const std::int32_t projection : {ProjectionPerspective, ProjectionOrthographic}) {
        SCOPED_TRACE(projection);
        auto scene = std::make_unique<Scene>();
        scene->Setup(MakeTreeView(projection), {Square(-5, 0, 3)});
        FaceTreeQuery query(scene.get());
        const FaceRayRecord record = query.MakeFaceRecord(0, 0);
        // The centroid of the first triangle is inside it in both projections, so IntersectFace
        // must succeed there.
        const Point2 s = (record.first.p0 + record.first.p1 + record.first.p2) * (1.0f / 3.0f);
        Point3 point, dir;
        ASSERT_TRUE(query.IntersectFace(record, s, point, dir));
        EXPECT_NEAR(point.z, -5.0f, 1e-4f);
        const Point2 back = ProjectPoint(scene->view, point);
        EXPECT_NEAR(back.x, s.x, 1e-3f);
        EXPECT_NEAR(back.y, s.y, 1e-3f);
        // The returned direction is normalized, as ViewRay's perspective direction is.
        EXPECT_NEAR(Dot(dir, dir), 1.0f, 1e-5f);
        // (−50, −50) is off the screen and outside the square's record.
        EXPECT_FALSE(query.IntersectFace(record, {-50, -50}, point, dir));
    }
}

TEST(FaceTreeQuery, BadInputGivesCleanAnswers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Covers faces with NaN and infinite corners, a face behind the camera, one off screen, an
    // empty object, a null object, a face of 1e30 extent and a zero-area sliver.
    auto withNan =
        MakeObject({{nan, 0, -5}, {1, 0, -5}, {0, 1, -5}, {0, 0, -5}, {2, 0, -5}, {0, inf, -5}},
                   {TreeFace(0, 1, 2, 1), TreeFace(3, 4, 5, 1)});
    auto outside = MakeObject({{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, {TreeFace(0, 1, 2, 1)});  // behind
    auto farAway =
        MakeObject({{500, 500, -5}, {501, 500, -5}, {500, 501, -5}}, {TreeFace(0, 1, 2, 1)});
    auto empty = MakeObject({}, {});
    auto huge = MakeObject({{-1e30f, -1e30f, -5}, {1e30f, -1e30f, -5}, {0, 1e30f, -5}},
                           {TreeFace(0, 1, 2, 1)});
    auto sliver = MakeObject({{0, 0, -5}, {1, 0, -5}, {2, 0, -5}}, {TreeFace(0, 1, 2, 1)});
    auto scene = std::make_unique<Scene>();
    scene->Setup(MakeTreeView(), {withNan, outside, farAway, empty, nullptr, huge, sliver});
    LineDetectionSettings settings;
    FaceTreeQuery query(scene.get());
    query.SetQueryRect({{-1e9f, -1e9f}, {1e9f, 1e9f}});
    const ObjectMask all(7, true);
    Rng rng(9);
    // Probes reach 100 pixels past each screen edge. IsOccluded and HasFaceUnderPoint only need to
    // return; their answers are not checked.
    for (int i = 0; i < 200; ++i) {
        const Point2 s{rng.Uniform(-100, 740), rng.Uniform(-100, 580)};
        query.CollectCandidates({{s.x - 1, s.y - 1}, {s.x + 1, s.y + 1}});
        Point3 origin, dir;
        ViewRay(scene->view, s, origin, dir);
        const float depth = query.NearestDepth(s, dir, origin, all, {}, {});
        ASSERT_FALSE(std::isnan(depth));
        // A found depth must give a finite point, never NaN or infinity leaking from the bad
        // faces.
        ASSERT_TRUE(depth == FloatMax || std::isfinite(origin.z + depth * dir.z));
        query.IsOccluded(s, origin, origin + 100.0f * dir, {}, {}, nullptr, settings);
        query.HasFaceUnderPoint(s, dir, origin, all, {}, {});
    }
    // Object indices −1, 7 and 8 lie outside the seven objects, and face indices −1 and 5 lie
    // outside most objects. Any record that still intersects must give a finite point.
    for (std::int32_t o = -1; o <= 8; ++o) {
        for (std::int32_t f : {-1, 0, 1, 5}) {
            const FaceRayRecord record = query.MakeFaceRecord(o, f);
            Point3 point, dir;
            if (query.IntersectFace(record, {320, 240}, point, dir)) {
                EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y) &&
                            std::isfinite(point.z));
            }
        }
    }
    // A scene without objects, and no scene.
    Scene none;
    none.Setup(MakeTreeView(), {});
    FaceTreeQuery nothing(&none);
    nothing.SetQueryRect({{0, 0}, {640, 480}});
    nothing.CollectCandidates({{0, 0}, {640, 480}});
    EXPECT_TRUE(nothing.Candidates().empty());
    EXPECT_TRUE(nothing.MakeFaceRecord(0, 0).first.box.IsEmpty());
}

TEST(FaceTreeQuery, DeepTreesAreWalkedToTheBottom) {
    SceneView view = MakeTreeView(ProjectionOrthographic);
    // Scale 1 and centre 0 make screen coordinates follow camera x and y directly, so the 1e-25
    // faces stay around the origin.
    view.scale = {1, 1};
    view.center = {0, 0};
    Scene scene;
    scene.Setup(view, {NestedObject(280)});
    FaceTreeQuery query(&scene);
    query.SetQueryRect({{-1, -1}, {1, 1}});
    // The collecting rectangle is ±1e-30, smaller than even the smallest face.
    query.CollectCandidates({{-1e-30f, -1e-30f}, {1e-30f, 1e-30f}});
    // Every face holds the centre on its long edge.
    const Point2 s{0, 0};
    const ObjectMask all = {true};
    EXPECT_TRUE(query.HasFaceUnderPoint(s, {0, 0, -1}, {0, 0, -1}, all, {}, {}));
    std::vector<FaceHit> hits;
    query.GatherHits(
        {s, s}, [](std::int32_t) { return true; },
        [](std::int32_t, std::int32_t, bool) { return true; }, {}, hits);
    // Every one of the 280 faces must be reached, however deep its leaf sits.
    EXPECT_EQ(hits.size(), 280u);
}

TEST(LineSetOfFace, SlotsPastTheTableWrapAround) {
    LineDetectionSettings settings;
    settings.objectSettings.resize(2);
    settings.objectSettings[0].lineSetIndex = 4;
    settings.objectSettings[1].lineSetIndex = 4;
    settings.objectSettings[1].materialLineSets = {0, 1, 2};
    struct Case {
        std::int32_t object;
        std::uint16_t slot;
        std::int32_t expected;
    };
    // Object 0 has no material table, so any slot gives its line set 4. Object 1 wraps slots by
    // the table size 3: slot 5 gives 5 mod 3 = 2 and slot 3 gives 0. Object 2 has no settings and
    // gives −1.
    for (const Case c :
         {Case{0, 7, 4}, Case{1, 1, 1}, Case{1, 5, 2}, Case{1, 3, 0}, Case{2, 0, -1}}) {
        SCOPED_TRACE(::testing::Message() << c.object << " " << c.slot);
        EXPECT_EQ(LineSetOfFace(settings, c.object, TreeFace(0, 1, 2, 0, c.slot)), c.expected);
    }
}

}  // namespace
}  // namespace Lnt4Lib
