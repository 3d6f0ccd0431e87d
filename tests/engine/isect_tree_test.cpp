/*
 * Tests the intersection tree that Scene setup builds for each object. The tests cover which faces
 * enter the tree, how a range of faces splits into child nodes and leaves, and how a leaf orders
 * its faces into groups by their masking and intersection flags. They also check the screen record
 * stored beside each face index. TreeOf reads an object's cached tree, CheckTree rebuilds every
 * node's bounds, flags and records from the object's faces, and HashTree pins the exact output.
 * VisitSelfPairs and VisitCrossPairs are compared with a brute-force loop over all leaves using
 * VolumesOverlap. New settings reach a tree only through a later info->Update call.
 */
#include "engine/isect_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "engine/testkit/scene_maker.h"
#include "tests/engine/face_tree_fixtures.h"

namespace Lnt4Lib {
namespace {

using namespace TestScenes;

// Returns the tree held in the object's info cache by reference, so the scene must outlive the
// result; object defaults to the first one.
const ISectTree& TreeOf(const Scene& scene, int object = 0) {
    return scene.objects[static_cast<std::size_t>(object)]->info->faceTree.Get();
}

// Setup builds every object's tree, so the trees can be read as soon as this returns.
std::unique_ptr<Scene> MakeTreeScene(std::vector<std::shared_ptr<RenderObject>> objects,
                                     std::int32_t projection = ProjectionPerspective) {
    auto scene = std::make_unique<Scene>();
    scene->Setup(MakeTreeView(projection), std::move(objects));
    return scene;
}

// Even an object with no faces in its tree gets one root leaf. It has an empty box, the inverted z
// range FloatMax..-FloatMax that the first min/max would replace, positions 0..0 and occluderStart
// -1.
void ExpectEmptyRoot(const ISectTree& tree) {
    ASSERT_EQ(tree.nodes.size(), 1u);
    const ISectNode& root = tree.nodes[0];
    EXPECT_TRUE(root.box.IsEmpty());
    EXPECT_EQ(root.zMin, FloatMax);
    EXPECT_EQ(root.zMax, -FloatMax);
    EXPECT_EQ(root.first, 0);
    EXPECT_EQ(root.last, 0);
    EXPECT_EQ(root.occluderStart, -1);
    EXPECT_TRUE(tree.faceIndices.empty());
}

int Depth(const ISectTree& tree, std::size_t node) {
    int depth = 0;
    const ISectNode& n = tree.nodes[node];
    if (n.IsLeaf()) return 0;
    for (std::int32_t c = n.first; c < n.last; ++c)
        depth = std::max(depth, 1 + Depth(tree, static_cast<std::size_t>(c)));
    return depth;
}

TEST(ISectTree, ObjectsWithoutVisibleFacesGetTheEmptyRoot) {
    // Faces facing away (one-sided), with equal indices, or wholly in front of the near plane.
    const std::vector<Point3> vertices = {{0, 0, -5}, {0, 1, -5}, {1, 0, -5},
                                          {0, 0, 2},  {1, 0, 2},  {0, 1, 2}};
    auto culled = MakeObject(vertices, {TreeFace(0, 1, 2)});
    auto degenerate = MakeObject(vertices, {TreeFace(0, 0, 2), TreeFace(1, 2, 2)});
    auto nearClipped = MakeObject(vertices, {TreeFace(3, 4, 5)});
    // The reverse winding of the culled face, so only the hidden flag keeps this one out of the
    // tree.
    auto hidden = MakeObject(vertices, {TreeFace(0, 2, 1)});
    hidden->hidden = true;
    auto empty = MakeObject({}, {});
    auto scene = MakeTreeScene({culled, degenerate, nearClipped, hidden, empty});
    for (int o = 0; o < scene->objectCount; ++o) {
        SCOPED_TRACE(o);
        ExpectEmptyRoot(TreeOf(*scene, o));
        // A root leaf with no faces yields no self pair at all, unlike the one-leaf tree in the
        // next test.
        ChunkArray<LeafPair> pairs;
        VisitSelfPairs(TreeOf(*scene, o), pairs);
        EXPECT_TRUE(pairs.Empty());
    }
}

// Two faces stay in the root leaf, which holds positions 0..2.
TEST(ISectTree, TwoFacesMakeOneRootLeaf) {
    auto object =
        MakeObject({{0, 0, -5}, {1, 0, -5}, {0, 1, -5}, {3, 3, -5}, {4, 3, -5}, {3, 4, -5}},
                   {TreeFace(0, 1, 2), TreeFace(3, 4, 5)});
    auto scene = MakeTreeScene({object});
    const ISectTree& tree = TreeOf(*scene);
    ASSERT_EQ(tree.nodes.size(), 1u);
    EXPECT_TRUE(tree.nodes[0].IsLeaf());
    EXPECT_EQ(tree.nodes[0].last, 2);
    ChunkArray<LeafPair> pairs;
    VisitSelfPairs(tree, pairs);
    ASSERT_EQ(pairs.Size(), 1u);
    // A leaf is paired with itself, which the brute-force search in the pair test also expects (i
    // == j).
    EXPECT_EQ(pairs[0], (LeafPair{0, 0}));
}

// Orthographic faces that all share one screen box cannot be split profitably. The
// triangle (0,0) (20,0) (0,20) and the same triangle with its first corner in front of the
// near plane both have the box [0,20] x [0,20].
std::shared_ptr<RenderObject> UnsplittableObject(int faceCount, int cutFace) {
    std::vector<Point3> vertices;
    std::vector<RenderFace> faces;
    for (int f = 0; f < faceCount; ++f) {
        const auto base = static_cast<std::uint32_t>(vertices.size());
        // Only the first corner of face cutFace moves to z = 1, in front of the near plane;
        // cutFace -1 cuts no face.
        vertices.push_back({0, 0, f == cutFace ? 1.0f : -5.0f});
        vertices.push_back({20, 0, -5});
        vertices.push_back({0, 20, -5});
        faces.push_back(TreeFace(base, base + 1, base + 2));
    }
    return MakeObject(std::move(vertices), std::move(faces));
}

// With every box identical, the range is halved by position into two leaves at nodes 1 and 2 below
// the root. For 100 plain faces that gives 0..50 and 50..100.
TEST(ISectTree, UnsplittableRangeBecomesEvenLeaves) {
    struct Case {
        int faces;
        int cutFace;
        std::int32_t firstLeafEnd;
    };
    // A cut face adds a second triangle, so 99 faces still fill 100 positions. With face 49 cut,
    // the even split point 50 moves to 51 so both of its triangles share the first leaf; with face
    // 10 cut, it stays at 50.
    for (const Case c : {Case{100, -1, 50}, Case{99, 49, 51}, Case{99, 10, 50}}) {
        SCOPED_TRACE(c.cutFace);
        SceneView view = MakeTreeView(ProjectionOrthographic);
        // Unit scale and zero center keep screen x and y equal to camera x and y, so the root box
        // is exactly [0,20] x [0,20].
        view.scale = {1, 1};
        view.center = {0, 0};
        Scene scene;
        scene.Setup(view, {UnsplittableObject(c.faces, c.cutFace)});
        const ISectTree& tree = TreeOf(scene);
        ASSERT_EQ(tree.faceIndices.size(), 100u);
        ASSERT_EQ(tree.nodes.size(), 3u);
        EXPECT_EQ(tree.nodes[0].first, 1);
        EXPECT_EQ(tree.nodes[0].last, 3);
        EXPECT_EQ(tree.nodes[1].first, 0);
        EXPECT_EQ(tree.nodes[1].last, c.firstLeafEnd);
        EXPECT_EQ(tree.nodes[2].first, c.firstLeafEnd);
        EXPECT_EQ(tree.nodes[2].last, 100);
        EXPECT_EQ(tree.nodes[0].box, (Box2{{0, 0}, {20, 20}}));
    }
}

TEST(ISectTree, SmallFacesSplitWithoutWideFaces) {
    // Four clusters of small faces in the four quadrants, listed interleaved: no face is
    // wide, so bin 8 stays empty, and the split must still happen.
    std::vector<Point3> vertices;
    std::vector<RenderFace> faces;
    for (int f = 0; f < 200; ++f) {
        // f % 2 picks the x side and (f / 2) % 2 the y side, so consecutive faces cycle through
        // all four quadrants. The f % 7 and f % 5 offsets keep the boxes from coinciding.
        const float x = (f % 2 ? 3.0f : -3.0f) + 0.01f * static_cast<float>(f % 7);
        const float y = ((f / 2) % 2 ? 3.0f : -3.0f) + 0.01f * static_cast<float>(f % 5);
        const auto base = static_cast<std::uint32_t>(vertices.size());
        vertices.push_back({x, y, -10});
        vertices.push_back({x + 0.2f, y, -10});
        vertices.push_back({x, y + 0.2f, -10});
        // TwoSided keeps each face in the tree whatever the winding base, base + 2, base + 1 makes
        // of it.
        faces.push_back(TreeFace(base, base + 2, base + 1, RenderFaceFlag::TwoSided));
    }
    auto scene = MakeTreeScene({MakeObject(std::move(vertices), std::move(faces))});
    const ISectTree& tree = TreeOf(*scene);
    const ISectNode& root = tree.nodes[0];
    ASSERT_FALSE(root.IsLeaf());
    ASSERT_EQ(root.last - root.first, 4);
    for (std::int32_t c = root.first; c < root.last; ++c) {
        const Box2& box = tree.nodes[static_cast<std::size_t>(c)].box;
        // Each child covers one quadrant only.
        EXPECT_TRUE(box.max.x < 320 || box.min.x > 320);
        EXPECT_TRUE(box.max.y < 240 || box.min.y > 240);
    }
}

TEST(ISectTree, LeafGroupsFollowTheFaceFlags) {
    // Slot 0 plain, 1 intersections off, 2 masking off, 3 both off. Faces 4 and 5 are cut
    // by the near plane: 4 hides lines (its second triangle goes to D), 5 has masking off
    // (its second triangle is dropped).
    const std::vector<Point3> vertices = {{0, 0, -5},    {1, 0, -5}, {0, 1, -5},
                                          {0, 0, -0.5f}, {1, 0, -5}, {0, 1, -5}};
    // The fifth argument picks the settings slot, so faces 0 to 3 use slots 3, 2, 1 and 0, face 4
    // uses plain slot 0 and face 5 slot 2.
    auto object = MakeObject(
        vertices, {TreeFace(0, 1, 2, 1, 3), TreeFace(0, 1, 2, 1, 2), TreeFace(0, 1, 2, 1, 1),
                   TreeFace(0, 1, 2, 1, 0), TreeFace(3, 4, 5, 1, 0), TreeFace(3, 4, 5, 1, 2)});
    auto scene = MakeTreeScene({object});
    LineDetectionSettings settings;
    ObjectDetectionSettings s;
    s.isectDisabled = {false, true, false, true};
    s.maskingDisabled = {false, false, true, true};
    settings.objectSettings.push_back(s);
    // Update rebuilds the tree with these settings; the tree from Setup was built without them.
    object->info->Update(scene.get(), &settings);
    const ISectTree& tree = TreeOf(*scene);
    ASSERT_EQ(tree.nodes.size(), 1u);
    const ISectNode& leaf = tree.nodes[0];
    ASSERT_TRUE(leaf.IsLeaf());
    // A: 1, 5; B: 3, 4; C: 2; D: 4 (face 0 with both off is in no leaf).
    const std::vector<std::int32_t> expected = {1, 5, 3, 4, 2, 4};
    const std::vector<std::int32_t> actual(tree.faceIndices.begin() + leaf.first,
                                           tree.faceIndices.begin() + leaf.last);
    EXPECT_EQ(actual, expected);
    // Positions 0..2 are group A (masking off), 2..4 group B, 4 group C (intersections off) and 5
    // group D, which gives occluderStart 2 and isectEnd 4.
    EXPECT_EQ(leaf.occluderStart, 2);
    EXPECT_EQ(leaf.isectEnd, 4);
    // Positions 3 and 5 both hold face 4, but each stores one of the two triangles the near plane
    // cuts it into.
    EXPECT_NE(tree.faceRecords[3], tree.faceRecords[5]);  // first and second triangle of 4
    // Leaf flags are the OR of the faces' flag bytes, so both bits show although no face kept here
    // has both: face 1 brings one and face 2 the other.
    EXPECT_EQ(leaf.flags & (FaceFlag::IsectDisabled | FaceFlag::MaskingDisabled),
              FaceFlag::IsectDisabled | FaceFlag::MaskingDisabled);
}

// A single slot-0 face. Disabling both masking and intersections removes it, and re-enabling
// masking alone brings it back, each time through a new Update.
TEST(ISectTree, UpdateRebuildsTheTreeForNewSettings) {
    auto object = MakeObject({{0, 0, -5}, {1, 0, -5}, {0, 1, -5}}, {TreeFace(0, 1, 2, 1, 0)});
    auto scene = MakeTreeScene({object});
    EXPECT_EQ(TreeOf(*scene).faceIndices.size(), 1u);
    LineDetectionSettings settings;
    ObjectDetectionSettings s;
    s.isectDisabled = {true};
    s.maskingDisabled = {true};
    settings.objectSettings.push_back(s);
    object->info->Update(scene.get(), &settings);
    EXPECT_TRUE(TreeOf(*scene).faceIndices.empty());
    settings.objectSettings[0].maskingDisabled = {false};
    object->info->Update(scene.get(), &settings);
    EXPECT_EQ(TreeOf(*scene).faceIndices.size(), 1u);
}

TEST(FaceScreenRecord, CornersAlwaysTurnTheSameWay) {
    // Front faces, two-sided back faces, near-cut faces, mirrored objects and both camera
    // handednesses: every record has a non-negative signed area and holds its centroid.
    struct Case {
        std::int32_t projection;
        float scaleX;
        bool mirrored;
    };
    // A negative scale.x flips screen handedness, and mirrored objects flip it again, so every
    // combination of the two is covered.
    for (const Case c :
         {Case{ProjectionPerspective, -400, false}, Case{ProjectionPerspective, 400, false},
          Case{ProjectionPerspective, -400, true}, Case{ProjectionOrthographic, -20, false},
          Case{ProjectionOrthographic, 20, true}}) {
        SCOPED_TRACE(c.scaleX);
        // The fixed seed makes the random objects the same on every run.
        Rng rng(7);
        auto scene = std::make_unique<Scene>();
        SceneView view = MakeTreeView(c.projection);
        view.scale.x = c.scaleX;
        std::vector<std::shared_ptr<RenderObject>> objects;
        for (int o = 0; o < 3; ++o)
            objects.push_back(MakeRandomObject(rng, 300, c.mirrored, c.projection));
        scene->Setup(view, std::move(objects));
        int checked = 0;
        for (const BruteRecord& r : OccluderRecords(*scene)) {
            const FaceScreenRecord& f = r.record;
            ASSERT_GE(Cross(f.p1 - f.p0, f.p2 - f.p0), 0.0f);
            const Point2 centroid = (f.p0 + f.p1 + f.p2) * (1.0f / 3.0f);
            // Only records with signed area above 1 get the centroid check. At least 100 per case
            // must qualify so the check cannot pass on nothing.
            if (Cross(f.p1 - f.p0, f.p2 - f.p0) > 1.0f) {
                EXPECT_TRUE(ContainsPoint(f, centroid));
                ++checked;
            }
        }
        EXPECT_GT(checked, 100);
    }
}

TEST(FaceScreenRecord, PointOnASharedEdgeIsInBoth) {
    // a and b split the square [0,2] x [0,2] along the diagonal from (2,0) to (0,2).
    FaceScreenRecord a{0, 0, {{0, 0}, {2, 2}}, {0, 0}, {2, 0}, {0, 2}};
    FaceScreenRecord b{0, 0, {{0, 0}, {2, 2}}, {2, 0}, {2, 2}, {0, 2}};
    // (1,1) lies on the shared diagonal and is reported by both, so edges count as inside and a
    // point on a boundary is never lost between two triangles.
    EXPECT_TRUE(ContainsPoint(a, {1, 1}));
    EXPECT_TRUE(ContainsPoint(b, {1, 1}));
    EXPECT_TRUE(ContainsPoint(a, {0, 0}));  // a corner
    EXPECT_FALSE(ContainsPoint(a, {1.5f, 1.5f}));
    EXPECT_FALSE(ContainsPoint(b, {0.5f, 0.5f}));
}

// The invariants of a built tree, checked against the object's faces directly.
void CheckTree(const Scene& scene, int objectIndex) {
    const RenderObject& object = *scene.objects[static_cast<std::size_t>(objectIndex)];
    const ISectTree& tree = TreeOf(scene, objectIndex);
    RenderObjectInfoEx& info = *object.info;
    const auto& flags = info.faceFlags.Get();
    const auto& boxes = info.faceBounds.Get().faceBoxes;
    // Passed to MakeFaceScreenRecords below so the rebuilt records can be compared with the stored
    // ones field for field.
    const bool flip = FaceRecordFlip(scene.view, object);

    // Every node but the root is the child of exactly one inner node that comes before it.
    std::vector<int> parents(tree.nodes.size(), 0);
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        const ISectNode& node = tree.nodes[i];
        if (node.IsLeaf()) continue;
        ASSERT_LT(node.first, node.last);
        for (std::int32_t c = node.first; c < node.last; ++c) {
            // Children must come after their parent, which also rules out cycles in the node
            // array.
            ASSERT_GT(static_cast<std::size_t>(c), i);
            ASSERT_LT(static_cast<std::size_t>(c), tree.nodes.size());
            ++parents[static_cast<std::size_t>(c)];
        }
    }
    for (std::size_t i = 1; i < tree.nodes.size(); ++i)
        ASSERT_EQ(parents[i], 1) << "node " << i;
    // Depth counts edges, so the longest root-to-leaf path must have fewer than MaxTreeDepth of
    // them.
    ASSERT_LT(Depth(tree, 0), MaxTreeDepth);

    // Count how often each face's first and second triangle appears across all leaves; the loop at
    // the end checks these counts per face.
    std::map<std::int32_t, int> firsts, seconds;
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        const ISectNode& node = tree.nodes[i];
        Box2 box;
        float zMin = FloatMax, zMax = -FloatMax;
        std::uint8_t orFlags = 0;
        // An inner node's box, z range and flags must equal the union of its children's exactly,
        // not merely contain it.
        if (!node.IsLeaf()) {
            for (std::int32_t c = node.first; c < node.last; ++c) {
                const ISectNode& child = tree.nodes[static_cast<std::size_t>(c)];
                box.Extend(child.box);
                zMin = std::min(zMin, child.zMin);
                zMax = std::max(zMax, child.zMax);
                orFlags |= child.flags;
            }
        } else {
            ASSERT_LE(node.last - node.first, MaxLeafPositions + 1);
            // Groups A, B, C and D sit in that order: first <= occluderStart <= isectEnd <= last.
            ASSERT_LE(node.first, node.occluderStart);
            ASSERT_LE(node.occluderStart, node.isectEnd);
            ASSERT_LE(node.isectEnd, node.last);
            std::set<std::int32_t> seen;  // faces whose first triangle came earlier here
            for (std::int32_t p = node.first; p < node.last; ++p) {
                const std::int32_t f = tree.faceIndices[static_cast<std::size_t>(p)];
                const std::uint8_t byte = flags[static_cast<std::size_t>(f)];
                const bool masking = byte & FaceFlag::MaskingDisabled;
                const bool isect = byte & FaceFlag::IsectDisabled;
                // A face with both bits set must never be placed in a leaf.
                ASSERT_FALSE(masking && isect);
                FaceScreenRecord records[2];
                MakeFaceScreenRecords(scene.view, info.cameraVertices.Get().data(),
                                      info.screenVertices.Get().data(),
                                      object.faces[static_cast<std::size_t>(f)],
                                      NearClipCount(byte), (byte & FaceFlag::Back) != 0, flip,
                                      &boxes[static_cast<std::size_t>(f)], records[0], records[1]);
                const FaceScreenRecord& stored = tree.faceRecords[static_cast<std::size_t>(p)];
                // The insert fails on a face's second appearance in this leaf, which can only be
                // its second triangle.
                if (!seen.insert(f).second) {
                    // Group D: the second triangle of a cut face that hides lines.
                    ASSERT_GE(p, node.isectEnd);
                    ASSERT_EQ(NearClipCount(byte), 1);
                    ASSERT_FALSE(masking);
                    ASSERT_EQ(stored, records[1]);
                    ++seconds[f];
                    continue;
                }
                ++firsts[f];
                ASSERT_EQ(stored, records[0]);
                // Before occluderStart a face must have masking off, up to isectEnd it must have
                // neither bit, and after that intersections must be off.
                if (p < node.occluderStart) {
                    ASSERT_TRUE(masking);
                } else if (p < node.isectEnd) {
                    ASSERT_FALSE(masking || isect);
                } else {
                    ASSERT_TRUE(isect);
                }
                // Second triangles skip this through the continue above, so a leaf's box, z range
                // and flags come from first triangles only.
                box.Extend(stored.box);
                zMin = std::min(zMin, stored.zMin);
                zMax = std::max(zMax, stored.zMax);
                orFlags |= byte;
            }
        }
        // Exact float equality: the build must combine exactly the same values.
        ASSERT_EQ(node.box, box) << "node " << i;
        ASSERT_EQ(node.zMin, zMin);
        ASSERT_EQ(node.zMax, zMax);
        ASSERT_EQ(node.flags, orFlags);
    }
    // Each face that takes part is in exactly one leaf, with its second triangle beside it.
    for (std::size_t f = 0; f < object.faces.size(); ++f) {
        const std::uint8_t byte = flags[f];
        // A face belongs in the tree only if the object's screen rect is non-empty, its flag byte
        // lacks both bits of 0x30 and its face box is non-empty.
        const bool inTree =
            !info.screenRect.IsEmpty() && (byte & 0x30) != 0x30 && !boxes[f].IsEmpty();
        const auto key = static_cast<std::int32_t>(f);
        ASSERT_EQ(firsts.count(key), inTree ? 1u : 0u) << "face " << f;
        // A second triangle is expected only for a face with one near clip whose masking is on, as
        // with face 4 but not face 5 in the flag test.
        const bool second =
            inTree && NearClipCount(byte) == 1 && !(byte & FaceFlag::MaskingDisabled);
        ASSERT_EQ(seconds.count(key), second ? 1u : 0u) << "face " << f;
    }
}

// FNV-1a over the values of every node, position and record, padding left out.
class TreeHash {
public:
    // Feeds the four bytes of v low byte first, each XORed in and then multiplied, so the result
    // does not depend on host byte order.
    void Add(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            hash = (hash ^ ((v >> (8 * i)) & 0xffu)) * 1099511628211ull;
        }
    }
    // Floats are hashed by bit pattern, so 0 and -0 differ and any change in rounding changes the
    // hash.
    void Add(float v) { Add(std::bit_cast<std::uint32_t>(v)); }
    void Add(Point2 p) {
        Add(p.x);
        Add(p.y);
    }
    void Add(const Box2& b) {
        Add(b.min);
        Add(b.max);
    }
    std::uint64_t hash = 14695981039346656037ull;
};

// Hashes all nodes, then all face indices, then all records, each in a fixed field order. Changing
// that order changes every known hash below.
std::uint64_t HashTree(const ISectTree& tree) {
    TreeHash h;
    for (const ISectNode& n : tree.nodes) {
        h.Add(n.zMin);
        h.Add(n.zMax);
        h.Add(n.box);
        for (std::int32_t v : {n.first, n.last, n.occluderStart, n.isectEnd, std::int32_t{n.flags}})
            h.Add(static_cast<std::uint32_t>(v));
    }
    for (std::int32_t f : tree.faceIndices)
        h.Add(static_cast<std::uint32_t>(f));
    for (const FaceScreenRecord& r : tree.faceRecords) {
        h.Add(r.zMin);
        h.Add(r.zMax);
        h.Add(r.box);
        h.Add(r.p0);
        h.Add(r.p1);
        h.Add(r.p2);
    }
    return h.hash;
}

// The build is tuned for speed; these trees, hashed from a build known to be right, pin its
// output node for node and record for record.
TEST(ISectTree, BuildGivesTheKnownTrees) {
    auto scene = MakeRandomScene(7, 2, 20000, ProjectionPerspective);
    const LineDetectionSettings settings = MakeFlagSettings(2);
    // Only object 1 is rebuilt with flag settings, so the first two cases cover a tree built
    // without settings and one built with them.
    scene->objects[1]->info->Update(scene.get(), &settings);
    SceneMaker::TorusShape shape = SceneMaker::TorusOfAbout(200000);
    shape.faceFlags = RenderFaceFlag::TwoSided;
    Scene torus;
    torus.Setup(MakeTreeView(ProjectionPerspective),
                {SceneMaker::MakeTorus(shape, SceneMaker::Tilted({0, 0, -6}))});
    struct Case {
        const Scene* scene;
        int object;
        std::uint64_t gccHash;
        std::uint64_t clangHash;  // clang contracts the soup's vertex maths into other roundings
    };
    // The torus hash is the same under both compilers.
    for (const Case& c : {Case{scene.get(), 0, 14254068677177413121ull, 6265810486316636758ull},
                          Case{scene.get(), 1, 17047121678781569838ull, 2625592748792948937ull},
                          Case{&torus, 0, 17464387193822265296ull, 17464387193822265296ull}}) {
        SCOPED_TRACE(c.object);
        const ISectTree& tree = TreeOf(*c.scene, c.object);
        // More than 100 nodes ensures the hash covers real splits and not just a root leaf.
        ASSERT_GT(tree.nodes.size(), 100u);
#if defined(__clang__)
        EXPECT_EQ(HashTree(tree), c.clangHash);
#else
        EXPECT_EQ(HashTree(tree), c.gccHash);
#endif
    }
}

struct RandomCase {
    std::uint64_t seed;
    int faces;
    std::int32_t projection;
    bool withSettings;
};

// The cases range from 5 to 20000 faces, cover both projections and run with and without flag
// settings.
const RandomCase RandomCases[] = {
    {1, 5, ProjectionPerspective, false},     {2, 64, ProjectionPerspective, true},
    {3, 300, ProjectionOrthographic, true},   {4, 2000, ProjectionPerspective, true},
    {5, 20000, ProjectionPerspective, false}, {6, 5000, ProjectionOrthographic, false},
};

TEST(ISectTree, RandomMeshesKeepTheTreeInvariants) {
    for (const RandomCase& c : RandomCases) {
        SCOPED_TRACE(::testing::Message() << "seed " << c.seed << " faces " << c.faces);
        auto scene = MakeRandomScene(c.seed, 3, c.faces, c.projection);
        const LineDetectionSettings settings = MakeFlagSettings(3);
        // Without settings the trees from Setup are checked; with settings each object's tree is
        // rebuilt by Update first.
        if (c.withSettings) {
            for (const auto& object : scene->objects)
                object->info->Update(scene.get(), &settings);
        }
        for (int o = 0; o < 3; ++o) {
            SCOPED_TRACE(o);
            CheckTree(*scene, o);
        }
    }
}

TEST(ISectTree, NestedFacesStayWithinTheDepthLimit) {
    SceneView view = MakeTreeView(ProjectionOrthographic);
    view.scale = {1, 1};
    view.center = {0, 0};
    Scene scene;
    scene.Setup(view, {NestedObject(280)});
    CheckTree(scene, 0);
    // The nesting drives the tree to depth MaxTreeDepth - 1, the deepest that CheckTree accepts.
    EXPECT_EQ(Depth(TreeOf(scene), 0), MaxTreeDepth - 1);
}

// Builds the set while flagging repeats, because comparing sets alone would hide a pair reported
// twice.
std::set<std::pair<std::int32_t, std::int32_t>> ToSet(const ChunkArray<LeafPair>& pairs) {
    std::set<std::pair<std::int32_t, std::int32_t>> result;
    for (const LeafPair& p : pairs)
        EXPECT_TRUE(result.insert({p.a, p.b}).second) << "duplicate pair";
    return result;
}

TEST(ISectTree, PairSearchesFindEveryOverlappingLeafPair) {
    for (const RandomCase& c : RandomCases) {
        SCOPED_TRACE(c.seed);
        auto scene = MakeRandomScene(c.seed, 2, c.faces, c.projection);
        const ISectTree& t1 = TreeOf(*scene, 0);
        const ISectTree& t2 = TreeOf(*scene, 1);
        std::set<std::pair<std::int32_t, std::int32_t>> self, cross;
        for (std::size_t i = 0; i < t1.nodes.size(); ++i) {
            if (!t1.nodes[i].IsLeaf()) continue;
            const auto a = static_cast<std::int32_t>(i);
            // Starting at j = i lists each leaf with itself and every later overlapping leaf once,
            // lower index first. VisitSelfPairs must report the same pairs in that order.
            for (std::size_t j = i; j < t1.nodes.size(); ++j) {
                if (t1.nodes[j].IsLeaf() && (i == j || VolumesOverlap(t1.nodes[i], t1.nodes[j]))) {
                    self.insert({a, static_cast<std::int32_t>(j)});
                }
            }
            // Cross pairs have no order rule: every leaf of t1 is tried against every leaf of t2.
            for (std::size_t j = 0; j < t2.nodes.size(); ++j) {
                if (t2.nodes[j].IsLeaf() && VolumesOverlap(t1.nodes[i], t2.nodes[j])) {
                    cross.insert({a, static_cast<std::int32_t>(j)});
                }
            }
        }
        ChunkArray<LeafPair> selfPairs, crossPairs;
        VisitSelfPairs(t1, selfPairs);
        VisitCrossPairs(t1, t2, crossPairs);
        EXPECT_EQ(ToSet(selfPairs), self);
        EXPECT_EQ(ToSet(crossPairs), cross);
        // Leaves in node order; each leaf's own pair first.
        for (std::size_t k = 1; k < selfPairs.Size(); ++k)
            EXPECT_LE(selfPairs[k - 1].a, selfPairs[k].a);
    }
}

// Bounds are closed. Boxes meeting only at the corner (1,1) with z ranges meeting at -1 overlap.
// Moving b's zMin to -0.5 leaves a z gap of 0.5, so the pair no longer overlaps although the boxes
// still touch.
TEST(ISectTree, VolumesTouchingAtABoundOverlap) {
    ISectNode a, b;
    a.box = {{0, 0}, {1, 1}};
    b.box = {{1, 1}, {2, 2}};
    a.zMin = -2;
    a.zMax = -1;
    b.zMin = -1;
    b.zMax = 0;
    EXPECT_TRUE(VolumesOverlap(a, b));
    b.zMin = -0.5f;
    EXPECT_FALSE(VolumesOverlap(a, b));
}

}  // namespace
}  // namespace Lnt4Lib
