/*
 * Answers visibility questions for points along screen-space line segments by walking per-object
 * face trees: whether faces occlude or mask a segment, whether any face lies under a point, and
 * the nearest ray depth. SetQueryRect fixes a larger rectangle whose candidate objects are
 * gathered, through a rectangle tree once enough objects are placed, and sorted into copy sets of
 * objects with bit-identical query data; recent copy sets are kept in a small ring for reuse.
 * CollectCandidates then narrows to one segment's rectangle and either lists tree nodes from one
 * object per set, or, when enough distinct objects sit in a depth tree, leaves questions to that
 * tree. Listed candidates with identical geometry are grouped so one negative test skips a whole
 * run, and ray-ordered, per-copy and masked lists are built on demand and cached until the next
 * collection. Objects whose walks test many faces get pencils built; the walks skip pencil faces,
 * which are asked once per question afterwards.
 */
#include "engine/face_tree_query.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/render_object_info_ex.h"
#include "engine/scene.h"

namespace Lnt4Lib {
namespace {

// Whether the face's plane (through v with normal n) separates p0 and p1 strictly; also
// gives the plane's value c and the ends' values a and b.
bool PlaneSeparates(const Point3& n, const Point3& v, const Point3& p0, const Point3& p1, float& c,
                    float& a, float& b) {
    // c is the plane's offset along n, a and b the ends' offsets; the test is strict, so an end
    // lying exactly on the plane never separates. Example: n = (0, 0, 1), v.z = -5, p0.z = -2,
    // p1.z = -8 give c = -5, a = -2, b = -8, and a > c > b returns true.
    c = Dot(n, v);
    a = Dot(n, p0);
    b = Dot(n, p1);
    return (a > c && b < c) || (a < c && b > c);
}

// The geometric half of the occluder test at tree position p: s lies in the face's screen
// triangle and its plane separates p0 and p1.
bool HidesAt(const ObjectQueryRecord& r, std::int32_t p, Point2 s, const Point3& p0,
             const Point3& p1) {
    // Reads only a position's screen record, its face's normal and its first camera-space corner;
    // exclusions, clip planes, margin and masking settings are left to the callers. A false here
    // therefore rules the position out for every later test, while a true still needs
    // PositionHides or MaskerTest.
    const ISectTree& tree = *r.tree;
    // Positions index the tree's own arrays; faceIndices maps a position to the object's face
    // index f, which indexes normals, faces and flags.
    const std::int32_t f = tree.faceIndices[static_cast<std::size_t>(p)];
    float c, a, b;
    return ContainsPoint(tree.faceRecords[static_cast<std::size_t>(p)], s) &&
           PlaneSeparates(r.faceNormals[f], r.cameraVertices[r.faces[f].v[0]], p0, p1, c, a, b);
}

// Closed overlap of the node's depth range with [low, high]: touching ends count, so a node
// spanning z 2..5 overlaps a segment spanning 5..9.
bool DepthOverlaps(const ISectNode& node, float low, float high) {
    return node.zMax >= low && node.zMin <= high;
}

// The pencils' plane bounds hold for segments from the camera origin.
bool FromOrigin(const Point3& p) {
    // Exact comparisons; negative zero also compares equal to zero, any other value does not.
    return p.x == 0.0f && p.y == 0.0f && p.z == 0.0f;
}

}  // namespace

// Gives -1 for an object index outside the settings, the object's single line set when it has no
// per-material table, and otherwise the table entry for the face's material.
std::int32_t LineSetOfFace(const LineDetectionSettings& settings, std::int32_t objectIndex,
                           const RenderFace& face) {
    if (objectIndex < 0 ||
        static_cast<std::size_t>(objectIndex) >= settings.objectSettings.size()) {
        return -1;
    }
    const ObjectDetectionSettings& s =
        settings.objectSettings[static_cast<std::size_t>(objectIndex)];
    if (s.materialLineSets.empty()) return s.lineSetIndex;
    std::size_t slot = face.materialId;
    // Material ids past the table wrap: with 3 entries, id 7 takes slot 1, while ids below 3 are
    // used as they are.
    if (slot >= s.materialLineSets.size()) slot %= s.materialLineSets.size();
    return s.materialLineSets[slot];
}

// The records borrow the scene's objects through get(); the scene keeps them. A null scene leaves
// no records, so every later loop over objects does nothing.
FaceTreeQuery::FaceTreeQuery(const Scene* scene) : scene(scene) {
    if (scene == nullptr) return;
    objects.resize(scene->objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Each record's objectIndex equals its position in objects; the rest of the file indexes
        // objects by that value.
        objects[i].objectIndex = static_cast<std::int32_t>(i);
        objects[i].object = scene->objects[i].get();
    }
}

// Compares the rectangle bit for bit with memcmp, so 0 and -0 differ while equal NaN patterns
// match; the early return also needs copy sets built at the current preparedCount. Otherwise only
// the rectangle is stored and collection is marked stale; UseCopySetsOfQueryRectOnce does the work
// when a segment first needs it.
void FaceTreeQuery::SetQueryRect(const Box2& rect) {
    // The candidates stay as they are until collected again.
    if (objectsCollected && std::memcmp(&rect, &queryRect, sizeof(Box2)) == 0 &&
        copySets.preparedAt == preparedCount) {
        return;
    }
    queryRect = rect;
    objectsCollected = false;
}

// Copy sets are cached in copySets plus the ring keptCopySets of KeptCopySets entries; an entry is
// current when it was built for these rectangle bits at the present preparedCount. A current kept
// entry is swapped into copySets, so callers always read copySets.
void FaceTreeQuery::UseCopySetsOfQueryRect() {
    // The candidate objects and their copy sets depend only on the rectangle and on which
    // objects are prepared.
    auto current = [&](const CopySets& sets) {
        return sets.preparedAt == preparedCount &&
               std::memcmp(&sets.rect, &queryRect, sizeof(Box2)) == 0;
    };
    CopySets* found = current(copySets) ? &copySets : nullptr;
    // Only the first current entry is swapped in; later matches are passed over because found is
    // already set.
    for (CopySets& kept : keptCopySets) {
        if (found == nullptr && current(kept)) {
            std::swap(copySets, kept);
            found = &copySets;
        }
    }
    if (found != nullptr) return;
    // On a miss the present sets go into the ring at nextKept, and the entry that slot held comes
    // back to be overwritten by the rebuild; nextKept cycles through the ring slot by slot.
    std::swap(copySets, keptCopySets[nextKept]);
    nextKept = (nextKept + 1) % KeptCopySets;
    // The candidate objects must be gathered first, because BuildCopySets sorts exactly
    // candidateObjects into sets.
    CollectCandidateObjects();
    BuildCopySets();
}

namespace {

// Scenes with fewer objects test them all.
constexpr std::size_t TreeMinObjects = 64;

// Whether a prepared object's face bounds reach beyond its screen rectangle.
bool BoundsLeaveScreenRect(const ObjectQueryRecord& r) {
    // Unprepared objects and empty face bounds never count as leaving. Containment is closed:
    // bounds touching the rectangle's edges stay inside.
    const Box2& rect = r.object->info->screenRect;
    return r.prepared && !r.bounds.IsEmpty() &&
           !(rect.min.x <= r.bounds.min.x && rect.min.y <= r.bounds.min.y &&
             r.bounds.max.x <= rect.max.x && r.bounds.max.y <= rect.max.y);
}

// Any NaN or infinite corner fails, which sends the object to the everywhere list instead of the
// rectangle tree.
bool IsFinite(const Box2& box) {
    return std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.max.x) &&
           std::isfinite(box.max.y);
}

template <typename T>
bool SameArrays(const T* a, const T* b, std::size_t count) {
    // Byte comparison of count elements; a count of zero returns true before memcmp, so empty
    // arrays, whose data pointers may be null, are never passed to it.
    return count == 0 || std::memcmp(a, b, count * sizeof(T)) == 0;
}

// Everything a question reads of a prepared object but its index: the tree, the faces and
// their camera-space data, and the boxes that place it. Bits, not values, so that copies
// answer every test alike.
bool SameQueryData(const ObjectQueryRecord& a, const ObjectQueryRecord& b) {
    // Cheap size and box checks come first, so most distinct objects are rejected before any array
    // is read. The vertex count is taken from a's object and b's must match it, so the camera
    // vertex arrays compared below have equal length.
    const ISectTree& ta = *a.tree;
    const ISectTree& tb = *b.tree;
    const std::size_t faceCount = a.object->faces.size();
    const std::size_t vertexCount = a.object->info->cameraVertices.Get().size();
    if (faceCount != b.object->faces.size() ||
        vertexCount != b.object->info->cameraVertices.Get().size() ||
        ta.nodes.size() != tb.nodes.size() || ta.faceIndices.size() != tb.faceIndices.size() ||
        ta.faceRecords.size() != tb.faceRecords.size() || !SameBits(a.bounds, b.bounds) ||
        !SameBits(a.object->info->screenRect, b.object->info->screenRect)) {
        return false;
    }
    // Nodes are compared field by field, the float fields by their bits; any differing field in
    // any node rejects the pair.
    for (std::size_t i = 0; i < ta.nodes.size(); ++i) {
        const ISectNode& n = ta.nodes[i];
        const ISectNode& m = tb.nodes[i];
        if (!SameBits(n.box, m.box) || !SameBits(n.zMin, m.zMin) || !SameBits(n.zMax, m.zMax) ||
            n.first != m.first || n.last != m.last || n.occluderStart != m.occluderStart ||
            n.isectEnd != m.isectEnd || n.flags != m.flags) {
            return false;
        }
    }
    if (!SameArrays(ta.faceIndices.data(), tb.faceIndices.data(), ta.faceIndices.size()) ||
        !SameArrays(ta.faceRecords.data(), tb.faceRecords.data(), ta.faceRecords.size()) ||
        !SameArrays(a.faceNormals, b.faceNormals, faceCount) ||
        !SameArrays(a.faceFlags, b.faceFlags, faceCount) ||
        !SameArrays(a.cameraVertices, b.cameraVertices, vertexCount)) {
        return false;
    }
    // Faces go through their own operator==, after the cheaper array checks.
    for (std::size_t f = 0; f < faceCount; ++f) {
        if (!(a.faces[f] == b.faces[f])) return false;
    }
    return true;
}

}  // namespace

// Does nothing on a prepared record. Caches raw pointers into the info's arrays and the object's
// faces so walks index them directly, takes the face bounds, and keeps a tree that BuildCopySets
// may already have fetched.
void FaceTreeQuery::PrepareObject(ObjectQueryRecord& r) {
    if (r.prepared) return;
    RenderObjectInfoEx& info = *r.object->info;
    r.cameraVertices = info.cameraVertices.Get().data();
    r.faceNormals = info.faceNormals.Get().data();
    r.screenVertices = info.screenVertices.Get().data();
    r.faceFlags = info.faceFlags.Get().data();
    r.faces = r.object->faces.data();
    r.bounds = info.faceBounds.Get().bounds;
    // BuildCopySets fetches the tree early to test its root, so it is only fetched here when still
    // missing.
    if (r.tree == nullptr) r.tree = &info.FaceTree();
    r.kinds = info.faceKinds.Get().data();
    r.prepared = true;
    // Every preparation moves preparedCount, which SetQueryRect, UseCopySetsOfQueryRect and
    // UseDepthTree compare against, so copy sets built before it are no longer current.
    ++preparedCount;
    // Runs last: the shape search hashes and compares the tree, bounds and arrays set above.
    FindShape(r);
    // From now on the object is tested with its face bounds; the tree places it by its
    // screen rectangle, so bounds reaching beyond that need the object tested everywhere.
    if (places.built && BoundsLeaveScreenRect(r)) places.everywhere.push_back(r.objectIndex);
}

// built is set first and stays set, so later preparations append to places.everywhere directly.
// Objects without info or with an empty screen rectangle are left out of both the tree and the
// everywhere list.
void FaceTreeQuery::BuildObjectTree() {
    places.built = true;
    std::vector<ObjectRectTree::Item> placed;
    for (const ObjectQueryRecord& r : objects) {
        if (r.object == nullptr || !r.object->info || r.object->info->screenRect.IsEmpty())
            continue;
        const Box2& rect = r.object->info->screenRect;
        // Non-finite rectangles, and prepared objects whose face bounds leave their rectangle, are
        // not placed in the tree; they are considered for every query rectangle instead.
        if (IsFinite(rect) && !BoundsLeaveScreenRect(r)) {
            placed.push_back({r.objectIndex, rect});
        } else {
            places.everywhere.push_back(r.objectIndex);
        }
    }
    // Below TreeMinObjects placed objects, for example 63, no tree is built and used stays false,
    // so CollectCandidateObjects scans every object; the everywhere list is still filled.
    if (placed.size() < TreeMinObjects) return;
    places.tree.Build(std::move(placed));
    places.used = true;
}

// Fills candidateObjects in ascending object index on both paths, and counts every rectangle test
// in rectTests, the tree's own included.
void FaceTreeQuery::CollectCandidateObjects() {
    candidateObjects.clear();
    auto consider = [&](ObjectQueryRecord& r) {
        ++rectTests;
        if (r.object == nullptr || !r.object->info) return;
        const Box2& screenRect = r.object->info->screenRect;
        if (screenRect.IsEmpty()) return;
        // A prepared object is placed by its face bounds, an unprepared one by its screen
        // rectangle; overlap with the query rectangle makes it a candidate.
        const Box2& box = r.prepared ? r.bounds : screenRect;
        if (!box.Overlaps(queryRect)) return;
        candidateObjects.push_back(r.objectIndex);
    };
    if (!places.built) BuildObjectTree();
    if (!places.used) {
        for (ObjectQueryRecord& r : objects)
            consider(r);
        return;
    }
    // The tree only narrows the objects tested; the test and the index order stay those of
    // the full scan. A prepared object's face bounds lie inside the screen rectangle the
    // tree holds (else it is listed everywhere), so the tree misses none that overlaps.
    // The objects listed everywhere, in order and once, kept while the list does not grow.
    if (places.everywhereSorted.size() != places.everywhere.size()) {
        places.everywhereSorted = places.everywhere;
        std::sort(places.everywhereSorted.begin(), places.everywhereSorted.end());
        // Example: everywhere {5, 3, 5} sorts and dedups to {3, 5}, then pads to {3, 5, max} so
        // the sizes match again; eEnd below stops at the first padding value.
        places.everywhereSorted.erase(
            std::unique(places.everywhereSorted.begin(), places.everywhereSorted.end()),
            places.everywhereSorted.end());
        // The size, not the content, tells a change: repeats must not hide one.
        places.everywhereSorted.resize(places.everywhere.size(), std::numeric_limits<int>::max());
    }
    std::vector<std::int32_t>& gathered = places.gathered;
    gathered.clear();
    // Visit reports each placed object whose rectangle meets queryRect and returns its own test
    // count; sorting gives the merge below its index order.
    rectTests += places.tree.Visit(queryRect, [&](std::int32_t o) { gathered.push_back(o); });
    std::sort(gathered.begin(), gathered.end());
    // Merged with the everywhere list, in index order, each object once.
    auto e = places.everywhereSorted.begin();
    // End of the real entries: padding is the largest int, so lower_bound finds where it starts.
    const auto eEnd =
        std::lower_bound(places.everywhereSorted.begin(), places.everywhereSorted.end(),
                         std::numeric_limits<int>::max());
    // An object placed in the tree can also be appended to everywhere when a later preparation
    // shows its bounds leaving its rectangle; last drops the second sighting, which arrives
    // adjacent because both lists are sorted.
    std::int32_t last = -1;
    auto next = [&](std::int32_t o) {
        if (o == last) return;
        last = o;
        consider(objects[static_cast<std::size_t>(o)]);
    };
    // Everywhere entries not above o come first, keeping the merged sequence ascending; the
    // remaining ones follow after the loop.
    for (const std::int32_t o : gathered) {
        for (; e != eEnd && *e <= o; ++e)
            next(*e);
        next(o);
    }
    for (; e != eEnd; ++e)
        next(*e);
}

// Resets every answer cached for the previous segment rectangle: the masks-hidden flag, ray
// orders, masked lists and per-copy lists. The list itself is built by ListCandidates, now or on
// demand.
void FaceTreeQuery::CollectCandidates(const Box2& rect) {
    anyMasksHiddenKnown = false;
    rayOrderKnown = false;
    maskedByRay.mask = nullptr;
    maskedByIndex.mask = nullptr;
    eachCopyKnown = false;
    eachCopyRayOrderKnown = false;
    candidateRect = rect;
    candidates.clear();
    candidatesListed = false;
    // With every object in the depth tree and no copies anywhere, a rectangle's objects are
    // sorted into copy sets only when some question needs the list.
    direct = depthPlaces.wholeScene;
    // When the whole scene is in the depth tree, nothing about the query rectangle is gathered
    // here; questions go to DepthTreeHides, and lists are built only when a method asks for them.
    if (direct) return;
    UseCopySetsOfQueryRectOnce();
    // UseDepthTree can only hold for copy sets without copies and with enough sets; when it fails
    // the candidates are listed now, since the question methods read candidates directly.
    direct = UseDepthTree();
    if (!direct) ListCandidates();
}

// objectsCollected guards the gathering for one query rectangle; SetQueryRect clears it when the
// rectangle or the prepared objects change.
void FaceTreeQuery::UseCopySetsOfQueryRectOnce() {
    if (objectsCollected) return;
    UseCopySetsOfQueryRect();
    objectsCollected = true;
}

void FaceTreeQuery::ListCandidates() {
    if (candidatesListed) return;
    // Marked before the work, so the nested calls below never list twice.
    candidatesListed = true;
    UseCopySetsOfQueryRectOnce();
    // One object of each set: its copies would give the same nodes.
    for (std::size_t set = 0; set < copySets.SetCount(); ++set) {
        // Members of a set are stored in ascending index, so memberStart[set] names its
        // lowest-indexed object; the candidate's copySet records the set so its copies can be
        // found later.
        ListObjectCandidates(copySets.members[static_cast<std::size_t>(copySets.memberStart[set])],
                             static_cast<std::int32_t>(set), candidates);
    }
    GroupCandidates();
    // listStamp moves on with each listing, so marks and walkable lists made for an earlier list
    // read as stale.
    if (++listStamp == 0) {
        // After a wrap no old mark may look current.
        for (PencilState& state : pencilStates)
            std::fill(state.candidateStamp.begin(), state.candidateStamp.end(), 0u);
        listStamp = 1;
    }
}

// Appends to out the candidate nodes of object o for candidateRect, each tagged with set. Nothing
// is added when the root box misses the rectangle.
void FaceTreeQuery::ListObjectCandidates(std::int32_t o, std::int32_t set,
                                         std::vector<Candidate>& out) {
    const Box2& rect = candidateRect;
    ObjectQueryRecord& r = objects[static_cast<std::size_t>(o)];
    const ISectNode* nodes = r.tree->nodes.data();
    if (!nodes[0].box.Overlaps(rect)) return;
    // Closed containment of both corners; a node box equal to the area counts as inside.
    auto inside = [](const Box2& area, const ISectNode& node) {
        return area.Contains(node.box.min) && area.Contains(node.box.max);
    };
    // Leaves that overlap the rectangle, whole subtrees inside it, or subtrees of few
    // distinct faces, which a walk answers at their top.
    auto collect = [&](const ISectNode& start, const Box2& area, auto&& report) {
        WalkTree(nodes, start, [&](const ISectNode& node) {
            if (!node.box.Overlaps(area)) return WalkStep::Skip;
            // Stops at a leaf, at a node wholly inside the area, or at a node with a kinds list;
            // otherwise descends.
            if (!node.IsLeaf() && !inside(area, node) && KindsOf(r, node) == nullptr) {
                return WalkStep::Descend;
            }
            report(node);
            return WalkStep::Skip;
        });
    };
    auto report = [&](const ISectNode& node) {
        // A candidate is wide when it is an inner node not wholly inside both rectangles, and the
        // flag travels with it to InCandidateArea in every walk. Example: a node inside rect but
        // crossing the query rectangle's edge is wide, while a leaf never is.
        const bool wide = !node.IsLeaf() && !(inside(rect, node) && inside(queryRect, node));
        out.push_back({&node, o, wide, set});
        ++listedCandidates;
    };
    // The collection against the query rectangle, then against rect below each node it
    // stops at, in one walk: boxes nest, so only nodes that overlap rect lead to a
    // candidate, and the walk stays near rect however many nodes the query rectangle holds.
    WalkTree(nodes, nodes[0], [&](const ISectNode& node) {
        // A node must meet both rectangles; the outer walk applies the query rectangle's stopping
        // rule and hands each node it stops at to collect, which applies rect's rule below it.
        if (!node.box.Overlaps(rect) || !node.box.Overlaps(queryRect)) return WalkStep::Skip;
        if (!node.IsLeaf() && !inside(queryRect, node) && KindsOf(r, node) == nullptr) {
            return WalkStep::Descend;
        }
        collect(node, rect, report);
        return WalkStep::Skip;
    });
}

namespace {

// Fewer candidate objects are listed: testing them one by one is as quick.
constexpr std::size_t DepthTreeMinObjects = 64;

}  // namespace

// Decides whether questions for this segment go to the depth tree. Copy sets with copies, or with
// fewer than DepthTreeMinObjects sets, always list.
bool FaceTreeQuery::UseDepthTree() {
    CopySets& c = copySets;
    if (c.anyCopies || c.SetCount() < DepthTreeMinObjects) return false;
    // inTree holds one flag per object, sized lazily and cleared by each build.
    if (depthPlaces.inTree.size() != objects.size()) depthPlaces.inTree.assign(objects.size(), 0);
    if (!depthPlaces.wholeSceneTried) {
        // The first crowd of distinct objects: when the scene holds no copies at all, every
        // later rectangle can go without sorting its objects. Preparing them all costs what
        // the rectangles would have prepared of them anyway, once.
        depthPlaces.wholeSceneTried = true;
        bool copies = false;
        for (ObjectQueryRecord& r : objects) {
            if (r.object == nullptr || !r.object->info || r.object->info->screenRect.IsEmpty()) {
                continue;
            }
            // Each preparation increments preparedCount and runs FindShape; an object whose shape
            // is an earlier object's index is a copy.
            PrepareObject(r);
            copies = copies || r.shape != r.objectIndex;
        }
        // wholeScene also needs every root box finite, which BuildDepthTree reports; once it
        // holds, CollectCandidates sets direct for every later rectangle without calling this
        // function.
        depthPlaces.wholeScene = !copies && BuildDepthTree();
    }
    // The answer for these copy sets is cached against the build it was checked with; a rebuild
    // makes it stale.
    if (c.depthCheckedAt == depthPlaces.builtAt) return c.depthHeld;
    auto held = [&] {
        return std::all_of(c.members.begin(), c.members.end(), [&](std::int32_t o) {
            return depthPlaces.inTree[static_cast<std::size_t>(o)] != 0;
        });
    };
    // Rebuilt only when the prepared objects have doubled, so the builds cost about as
    // much as the last one; until then a rectangle with objects outside the tree lists.
    if (!held() && preparedCount >= 2 * depthPlaces.objectCount) BuildDepthTree();
    c.depthCheckedAt = depthPlaces.builtAt;
    c.depthHeld = held();
    return c.depthHeld;
}

// Rebuilds the depth tree from every prepared object with a tree and a non-empty screen rectangle,
// placing each by its root node's box, depth range and flags. Returns false when some root box is
// not finite; that object stays out of the tree.
bool FaceTreeQuery::BuildDepthTree() {
    bool all = true;
    std::vector<ObjectRectTree::Item> items;
    std::fill(depthPlaces.inTree.begin(), depthPlaces.inTree.end(), 0);
    for (const ObjectQueryRecord& r : objects) {
        if (!r.prepared || r.tree == nullptr || r.object->info->screenRect.IsEmpty()) continue;
        // A root without faces reaches no rectangle; one with boxes beyond any number keeps
        // its rectangles listing.
        const ISectNode& root = r.tree->nodes[0];
        if (root.box.IsEmpty()) continue;
        if (!IsFinite(root.box)) {
            all = false;
            continue;
        }
        items.push_back(
            {r.objectIndex, root.box, ObjectRectTree::NoKind, root.zMin, root.zMax, root.flags});
        depthPlaces.inTree[static_cast<std::size_t>(r.objectIndex)] = 1;
    }
    // objectCount feeds UseDepthTree's doubling rule; builtAt stamps the build with preparedCount.
    depthPlaces.objectCount = static_cast<std::int64_t>(items.size());
    depthPlaces.tree.Build(std::move(items));
    depthPlaces.builtAt = preparedCount;
    return all;
}

// Answers occluder and masker questions through the depth tree without a candidate list. test
// prunes by the aggregated box, depth range and flags of tree entries, and each object reached is
// walked from its root.
bool FaceTreeQuery::DepthTreeHides(Point2 s, const Point3& p0, const Point3& p1,
                                   std::span<const FaceRef> exclusions,
                                   std::span<const ClipPlane> planes,
                                   const LineDetectionSettings& settings,
                                   const ObjectMask* skipMask, float margin, bool masker,
                                   std::int32_t lineSet) {
    const float low = std::min(p0.z, p1.z);
    const float high = std::max(p0.z, p1.z);
    // The walks below test the same at every node of an object's tree, and boxes, depth
    // ranges and flags only grow towards the roots.
    auto test = [&](const Box2& box, float zMin, float zMax, std::uint8_t flags) {
        // The point must lie in the box, the depths overlap, and the box meet both rectangles, as
        // listing would have required; maskers also need the MasksHidden flag.
        return box.Contains(s) && zMax >= low && zMin <= high && box.Overlaps(candidateRect) &&
               box.Overlaps(queryRect) && (!masker || (flags & FaceFlag::MasksHidden) != 0);
    };
    return depthPlaces.tree.VisitWhere(test, [&](std::int32_t o) {
        // Objects in the skip mask are not asked.
        if (skipMask != nullptr && MaskHas(*skipMask, o)) return false;
        const ObjectQueryRecord& r = objects[static_cast<std::size_t>(o)];
        // The root walked as a wide candidate keeps to the nodes the list would hold.
        const Candidate root{r.tree->nodes.data(), o, true, 0};
        return masker ? MaskerTest(root, o, s, p0, p1, settings, lineSet, exclusions, planes)
                      : OccluderTest(root, o, s, p0, p1, exclusions, planes, settings, margin);
    });
}

namespace {

// Candidates below this many are not grouped: testing them one by one is as quick.
constexpr std::size_t MinGroupedCandidates = 32;

// Compares exactly the bits HidesAt reads for positions p and q: screen record, face normal and
// first camera-space corner. Two positions passing here give the same HidesAt answer for any point
// and segment.
bool SamePosition(const ObjectQueryRecord& a, std::int32_t p, const ObjectQueryRecord& b,
                  std::int32_t q) {
    const std::int32_t f = a.tree->faceIndices[static_cast<std::size_t>(p)];
    const std::int32_t g = b.tree->faceIndices[static_cast<std::size_t>(q)];
    return SameBits(a.tree->faceRecords[static_cast<std::size_t>(p)],
                    b.tree->faceRecords[static_cast<std::size_t>(q)]) &&
           SameBits(a.faceNormals[f], b.faceNormals[g]) &&
           SameBits(a.cameraVertices[a.faces[f].v[0]], b.cameraVertices[b.faces[g].v[0]]);
}

// The kinds array runs parallel to the tree's nodes, so the node's offset in nodes indexes it;
// node must belong to r's tree.
const NodeFaceKinds& NodeKinds(const ObjectQueryRecord& r, const ISectNode& node) {
    return r.kinds[&node - r.tree->nodes.data()];
}

}  // namespace

// Sets r.shape to the index of the first prepared object with identical query data, or to r's own
// index. Objects are bucketed in shapes by the key; a key match is only a hint, settled by
// SameQueryData against each earlier first of the bucket.
void FaceTreeQuery::FindShape(ObjectQueryRecord& r) {
    // A key of sizes and boxes only: objects that differ almost always differ there, so an
    // ordinary scene compares no arrays.
    const ISectTree& tree = *r.tree;
    std::uint64_t key = HashSeed;
    HashBits(key, r.object->faces.size());
    HashBits(key, tree.nodes.size());
    HashBits(key, tree.faceIndices.size());
    HashBits(key, r.bounds);
    HashBits(key, r.object->info->screenRect);
    HashBits(key, tree.nodes[0].box);
    HashBits(key, tree.nodes[0].zMin);
    HashBits(key, tree.nodes[0].zMax);
    // operator[] creates an empty bucket for a new key, so the loop below finds nothing and r
    // starts the bucket.
    std::vector<std::int32_t>& firsts = shapes[key];
    for (const std::int32_t first : firsts) {
        if (SameQueryData(objects[static_cast<std::size_t>(first)], r)) {
            r.shape = first;
            return;
        }
    }
    firsts.push_back(r.objectIndex);
    r.shape = r.objectIndex;
}

// Gives the set these copy sets hold for shape, or -1 when o is not among its members. shapeSets
// is only kept when copies exist, so without copies every lookup returns -1.
std::int32_t FaceTreeQuery::CopySets::SetOf(std::int32_t o, std::int32_t shape) const {
    const auto it =
        std::lower_bound(shapeSets.begin(), shapeSets.end(), std::pair{shape, std::int32_t{-1}});
    if (it == shapeSets.end() || it->first != shape) return -1;
    const auto set = static_cast<std::size_t>(it->second);
    const auto begin = members.begin() + memberStart[set];
    const auto end = members.begin() + memberStart[set + 1];
    // Members of one set lie in ascending index, which binary_search needs.
    return std::binary_search(begin, end, o) ? it->second : -1;
}

// Sorts the candidate objects whose trees meet the query rectangle into sets by shape, preparing
// each, in two passes over a counting array that becomes memberStart. Example: objects 2, 5, 7
// with shapes 2, 2, 7 give sets 0 and 1, counts [0, 2, 1], starts [0, 2, 3], members [2, 5, 7],
// and anyCopies true.
void FaceTreeQuery::BuildCopySets() {
    CopySets& c = copySets;
    c.rect = queryRect;
    c.members.clear();
    c.memberStart.assign(1, 0);
    c.shapeSets.clear();
    c.anyCopies = false;
    // setOfShape and shapeStamp are indexed by shape, which is an object index, and follow the
    // scene's size.
    if (setOfShape.size() != objects.size()) {
        setOfShape.assign(objects.size(), -1);
        shapeStamp.assign(objects.size(), 0);
        stamp = 0;
    }
    // An entry of setOfShape is valid only while its shapeStamp equals stamp, so each build starts
    // empty without clearing.
    if (++stamp == 0) {
        // After a wrap no old entry may look current.
        std::fill(shapeStamp.begin(), shapeStamp.end(), 0u);
        stamp = 1;
    }
    // Counted per set, then filled in index order.
    std::vector<std::int32_t>& count = c.memberStart;
    std::vector<std::int32_t>& setOfCandidate = setScratch;
    setOfCandidate.assign(candidateObjects.size(), -1);
    for (std::size_t i = 0; i < candidateObjects.size(); ++i) {
        ObjectQueryRecord& r = objects[static_cast<std::size_t>(candidateObjects[i])];
        // The tree is fetched without preparing, so the root test can skip the object; skipped
        // candidates keep set -1 and are left out of members.
        if (r.tree == nullptr) r.tree = &r.object->info->FaceTree();
        // An object whose tree misses the query rectangle has no candidate in it.
        if (!r.tree->nodes[0].box.Overlaps(queryRect)) continue;
        PrepareObject(r);
        const auto shape = static_cast<std::size_t>(r.shape);
        if (shapeStamp[shape] != stamp) {
            shapeStamp[shape] = stamp;
            // New sets are numbered in first-seen order; count starts with one slot, so its size
            // minus one is the next number.
            setOfShape[shape] = static_cast<std::int32_t>(count.size() - 1);
            c.shapeSets.emplace_back(r.shape, setOfShape[shape]);
            count.push_back(0);
        }
        setOfCandidate[i] = setOfShape[shape];
        // Counts go one slot ahead, so the running sum below turns count[set] into the set's
        // start.
        ++count[static_cast<std::size_t>(setOfCandidate[i]) + 1];
    }
    for (std::size_t k = 1; k < count.size(); ++k) {
        // Checked before adding, while count[k] is still the raw size of set k - 1.
        c.anyCopies = c.anyCopies || count[k] > 1;
        count[k] += count[k - 1];
    }
    // Only the probes of copy sets look objects up.
    if (c.anyCopies) {
        std::sort(c.shapeSets.begin(), c.shapeSets.end());
    } else {
        c.shapeSets.clear();
    }
    c.members.resize(static_cast<std::size_t>(count.back()));
    // maskScratch serves as one write cursor per set; it is the buffer CopiesInMask returns, so a
    // span from CopiesInMask does not survive a build.
    std::vector<std::int32_t>& fill = maskScratch;
    fill.assign(count.begin(), count.end() - 1);
    // Filling in candidate order keeps each set's members ascending, since candidateObjects is
    // ascending.
    for (std::size_t i = 0; i < candidateObjects.size(); ++i) {
        if (setOfCandidate[i] < 0) continue;
        c.members[static_cast<std::size_t>(fill[static_cast<std::size_t>(setOfCandidate[i])]++)] =
            candidateObjects[i];
    }
    // Taken after the preparations above, so the sets count as current for the preparations they
    // caused.
    c.preparedAt = preparedCount;
}

// Expands the list so every copy gets its own candidates, for callers that must see each object.
// Without copies the list is returned as it is.
const std::vector<Candidate>& FaceTreeQuery::EachCopy() {
    ListCandidates();
    const CopySets& c = copySets;
    if (!c.anyCopies) return candidates;
    if (eachCopyKnown) return eachCopy;
    // Candidates of one set are adjacent; each object takes its set's nodes in its own tree,
    // object after object in index order.
    std::vector<std::int32_t> firstOfSet(c.SetCount(),
                                         static_cast<std::int32_t>(candidates.size()));
    // The backwards pass leaves each set's lowest candidate index; sets with no candidates keep
    // candidates.size(), so their inner loop adds nothing.
    for (std::size_t i = candidates.size(); i-- > 0;)
        firstOfSet[static_cast<std::size_t>(candidates[i].copySet)] = static_cast<std::int32_t>(i);
    std::vector<std::pair<std::int32_t, std::int32_t>> objectSets;  // object, set
    for (std::size_t set = 0; set < c.SetCount(); ++set) {
        for (auto m = c.memberStart[set]; m < c.memberStart[set + 1]; ++m)
            objectSets.emplace_back(c.members[static_cast<std::size_t>(m)],
                                    static_cast<std::int32_t>(set));
    }
    // Objects come out in ascending index, each followed by its set's candidates in list order.
    std::sort(objectSets.begin(), objectSets.end());
    eachCopy.clear();
    for (const auto& [o, set] : objectSets) {
        const ISectNode* nodes = objects[static_cast<std::size_t>(o)].tree->nodes.data();
        for (auto i = static_cast<std::size_t>(firstOfSet[static_cast<std::size_t>(set)]);
             i < candidates.size() && candidates[i].copySet == set; ++i) {
            const Candidate& first = candidates[i];
            const ISectNode* firstNodes =
                objects[static_cast<std::size_t>(first.objectIndex)].tree->nodes.data();
            // Copies have bit-identical node arrays, so the node at the same offset in the copy's
            // tree is the matching node. Example: a set candidate at node offset 9 of object 2
            // becomes node 9 of object 5.
            eachCopy.push_back({nodes + (first.node - firstNodes), o, first.wide, set});
        }
    }
    eachCopyKnown = true;
    return eachCopy;
}

// Without copies EachCopy is the list itself, so the plain ray order serves.
const std::vector<std::int32_t>& FaceTreeQuery::EachCopyRayOrder() {
    if (!copySets.anyCopies) return RayOrder();
    if (eachCopyRayOrderKnown) return eachCopyRayOrder;
    const std::vector<Candidate>& each = EachCopy();
    eachCopyRayOrder.resize(each.size());
    for (std::size_t i = 0; i < each.size(); ++i)
        eachCopyRayOrder[i] = static_cast<std::int32_t>(i);
    // The order the candidates of every copy would have been walked in.
    std::sort(eachCopyRayOrder.begin(), eachCopyRayOrder.end(),
              [&each](std::int32_t a, std::int32_t b) {
                  const float za = each[static_cast<std::size_t>(a)].node->zMax;
                  const float zb = each[static_cast<std::size_t>(b)].node->zMax;
                  // Largest zMax first, ties by position: the same total order RayOrder uses.
                  return za > zb || (za == zb && a < b);
              });
    eachCopyRayOrderKnown = true;
    return eachCopyRayOrder;
}

// Groups candidates that GroupMayHide's test treats alike, so it can answer a whole group from its
// leader. An empty groupOf means no grouping, and FirstOccluder then tests each candidate.
void FaceTreeQuery::GroupCandidates() {
    CandidateGroups& g = groups;
    g.groupOf.clear();
    if (candidates.size() < MinGroupedCandidates) return;
    // Two candidates share a group when every test of the occluder walk reads the same bits:
    // the node's box, depth range and wideness, and the geometry of its distinct faces.
    g.keys.clear();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        const ObjectQueryRecord& r = objects[static_cast<std::size_t>(c.objectIndex)];
        const NodeFaceKinds& kinds = NodeKinds(r, *c.node);
        // Nodes without a kinds list are not hashed; each gets a group of its own further down.
        if (kinds.count < 0) continue;
        // The node's own bits are hashed once with its kinds; every query asks again.
        std::uint64_t hash = kinds.hash;
        HashBits(hash, c.wide);
        g.keys.emplace_back(hash, static_cast<std::int32_t>(i));
    }
    // Sorting (hash, index) pairs makes equal hashes adjacent and, inside a block, ascending by
    // index, so each group's leader is its lowest candidate.
    std::sort(g.keys.begin(), g.keys.end());
    // Confirms a hash match: wideness, kinds count, box and depth bits, then each kind's position
    // geometry in order. Equal hashes alone never group two candidates.
    auto same = [&](std::int32_t a, std::int32_t b) {
        const Candidate& ca = candidates[static_cast<std::size_t>(a)];
        const Candidate& cb = candidates[static_cast<std::size_t>(b)];
        const ObjectQueryRecord& ra = objects[static_cast<std::size_t>(ca.objectIndex)];
        const ObjectQueryRecord& rb = objects[static_cast<std::size_t>(cb.objectIndex)];
        const NodeFaceKinds& ka = NodeKinds(ra, *ca.node);
        const NodeFaceKinds& kb = NodeKinds(rb, *cb.node);
        if (ca.wide != cb.wide || ka.count != kb.count || !SameBits(ca.node->box, cb.node->box) ||
            !SameBits(ca.node->zMin, cb.node->zMin) || !SameBits(ca.node->zMax, cb.node->zMax)) {
            return false;
        }
        for (std::int32_t k = 0; k < ka.count; ++k) {
            const auto kk = static_cast<std::size_t>(k);
            if (!SamePosition(ra, ka.positions[kk], rb, kb.positions[kk])) return false;
        }
        return true;
    };
    g.groupOf.assign(candidates.size(), -1);
    g.leader.clear();
    std::vector<std::int32_t> groupSize;
    for (std::size_t block = 0; block < g.keys.size();) {
        std::size_t blockEnd = block;
        while (blockEnd < g.keys.size() && g.keys[blockEnd].first == g.keys[block].first)
            ++blockEnd;
        // Only leaders created in this block are compared, since candidates with different hashes
        // never share a group.
        const std::size_t firstGroup = g.leader.size();
        for (std::size_t k = block; k < blockEnd; ++k) {
            const std::int32_t i = g.keys[k].second;
            std::size_t group = firstGroup;
            while (group < g.leader.size() && !same(g.leader[group], i))
                ++group;
            if (group == g.leader.size()) g.leader.push_back(i);
            g.groupOf[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(group);
        }
        block = blockEnd;
    }
    // Candidates left out of hashing become singleton groups.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (g.groupOf[i] >= 0) continue;
        g.groupOf[i] = static_cast<std::int32_t>(g.leader.size());
        g.leader.push_back(static_cast<std::int32_t>(i));
    }
    // Grouping only pays when some group has two members.
    if (g.leader.size() == candidates.size()) {
        g.groupOf.clear();  // no copies: nothing to skip
        return;
    }
    const std::size_t count = candidates.size();
    g.runBegin.resize(count);
    g.runEnd.resize(count);
    // runBegin and runEnd bound the run of adjacent candidates sharing i's group, runEnd
    // exclusive. Example: groups [0, 0, 1, 0] give runBegin [0, 0, 2, 3] and runEnd [2, 2, 3, 4].
    for (std::size_t i = 0; i < count; ++i) {
        const bool continues = i > 0 && g.groupOf[i - 1] == g.groupOf[i];
        g.runBegin[i] = continues ? g.runBegin[i - 1] : static_cast<std::int32_t>(i);
    }
    for (std::size_t i = count; i-- > 0;) {
        const bool continues = i + 1 < count && g.groupOf[i + 1] == g.groupOf[i];
        g.runEnd[i] = continues ? g.runEnd[i + 1] : static_cast<std::int32_t>(i + 1);
    }
    // IsOccluded and IsOccludedByOthers call StartQuestion before FirstOccluder, so a zero askedIn
    // never counts as asked.
    g.askedIn.assign(g.leader.size(), 0);
    g.mayHide.assign(g.leader.size(), 0);
    g.question = 0;
}

// Answers, once per question and group, whether the group's leader could hide the segment at s. A
// false is shared by every member because they hold the same bits; a true only sends the candidate
// on to its full test.
bool FaceTreeQuery::GroupMayHide(std::int32_t candidate, Point2 s, const Point3& p0,
                                 const Point3& p1) {
    CandidateGroups& g = groups;
    const auto group = static_cast<std::size_t>(g.groupOf[static_cast<std::size_t>(candidate)]);
    if (g.askedIn[group] == g.question) return g.mayHide[group] != 0;
    const Candidate& c = candidates[static_cast<std::size_t>(g.leader[group])];
    const ObjectQueryRecord& r = objects[static_cast<std::size_t>(c.objectIndex)];
    const ISectNode& node = *c.node;
    bool may = false;
    if (node.box.Contains(s) && DepthOverlaps(node, std::min(p0.z, p1.z), std::max(p0.z, p1.z)) &&
        InCandidateArea(c, node)) {
        // Every face below the node has the geometry of one of its listed kinds.
        const NodeFaceKinds& kinds = NodeKinds(r, node);
        // Without a kinds list nothing can be ruled out here, so the answer is true.
        may = kinds.count < 0;
        for (std::int32_t k = 0; !may && k < kinds.count; ++k)
            may = HidesAt(r, kinds.positions[static_cast<std::size_t>(k)], s, p0, p1);
    }
    g.askedIn[group] = g.question;
    g.mayHide[group] = may ? 1 : 0;
    return may;
}

// Returns the first hiding candidate index in [first, last) walking forwards, or the last one
// walking backwards, or -1. With pencils built and p0 at the origin, pencil faces are skipped here
// and answered by PencilsHide.
std::int32_t FaceTreeQuery::FirstOccluder(std::int32_t first, std::int32_t last, bool backwards,
                                          Point2 s, const Point3& p0, const Point3& p1,
                                          std::span<const FaceRef> exclusions,
                                          std::span<const ClipPlane> planes,
                                          const LineDetectionSettings& settings,
                                          const ObjectMask* skipMask, float margin) {
    const bool grouped = !groups.groupOf.empty();
    // Pencil faces are asked once per question, after the walks.
    const bool pencilled = PencilsApply() && FromOrigin(p0) && pencilBuilds > 0;
    auto test = [&](std::int32_t i) {
        const Candidate& candidate = candidates[static_cast<std::size_t>(i)];
        // An object with pencils is walked for its own index only; its copies list is not read.
        const FacePencils* pencils = pencilled ? BuiltPencils(candidate.objectIndex) : nullptr;
        if (pencils != nullptr) {
            if (PencilOnly(candidate)) return false;
            if (skipMask != nullptr && MaskHas(*skipMask, candidate.objectIndex)) return false;
            return OccluderTest(candidate, candidate.objectIndex, s, p0, p1, exclusions, planes,
                                settings, margin, pencils);
        }
        const std::span<const std::int32_t> copies = Copies(candidate);
        // Copies share geometry, so a walk with no object and no exclusions first checks whether
        // any face at all lies in the way.
        if (copies.size() > 1 &&
            !OccluderTest(candidate, -1, s, p0, p1, {}, planes, settings, margin)) {
            return false;  // no copy's face lies in the way
        }
        for (const std::int32_t o : copies) {
            if (skipMask != nullptr && MaskHas(*skipMask, o)) continue;
            if (OccluderTest(candidate, o, s, p0, p1, exclusions, planes, settings, margin)) {
                return true;
            }
        }
        return false;
    };
    if (pencilled) {
        // Candidates whose walks meet only pencil faces are passed over without a look.
        const std::vector<std::int32_t>& w = WalkableCandidates();
        // The walkable list holds ascending indices, so lower_bound finds the range [first, last)
        // in it.
        const auto begin = std::lower_bound(w.begin(), w.end(), first);
        const auto end = std::lower_bound(begin, w.end(), last);
        auto tried = [&](std::int32_t i) {
            // Here a false group answer skips only this candidate; no run is jumped.
            return (!grouped || GroupMayHide(i, s, p0, p1)) && test(i);
        };
        if (!backwards) {
            for (auto it = begin; it != end; ++it) {
                if (tried(*it)) return *it;
            }
        } else {
            for (auto it = end; it != begin;) {
                --it;
                if (tried(*it)) return *it;
            }
        }
        return -1;
    }
    if (!backwards) {
        for (std::int32_t i = first; i < last;) {
            if (grouped && !GroupMayHide(i, s, p0, p1)) {
                // A group that cannot hide rules out its whole run. Example: in [0, 10), with
                // candidate 4's run [3, 7), the walk resumes at 7.
                i = std::min(groups.runEnd[static_cast<std::size_t>(i)], last);
                continue;
            }
            if (test(i)) return i;
            ++i;
        }
        return -1;
    }
    for (std::int32_t i = last - 1; i >= first;) {
        if (grouped && !GroupMayHide(i, s, p0, p1)) {
            // Backwards the walk resumes just below the run's start, clamped to first; with run
            // [3, 7) at i = 5 it resumes at 2.
            i = std::max(groups.runBegin[static_cast<std::size_t>(i)], first) - 1;
            continue;
        }
        if (test(i)) return i;
        --i;
    }
    return -1;
}

// Grows the segment's screen bounding box by margin on every side. Example: ends (10, 20) and (4,
// 30) with margin 2 give min (2, 18) and max (12, 32).
void FaceTreeQuery::CollectCandidatesNearSegment(float x0, float y0, float x1, float y1,
                                                 float margin) {
    Box2 rect;
    rect.min = {std::min(x0, x1) - margin, std::min(y0, y1) - margin};
    rect.max = {std::max(x0, x1) + margin, std::max(y0, y1) + margin};
    CollectCandidates(rect);
}

// The mask's members among the candidate's copies. For more than one copy the result lives in
// maskScratch and is overwritten by the next call or by BuildCopySets.
std::span<const std::int32_t> FaceTreeQuery::CopiesInMask(const Candidate& candidate,
                                                          const ObjectMask& mask) {
    const std::span<const std::int32_t> copies = Copies(candidate);
    if (copies.size() == 1) {
        return MaskHas(mask, copies[0]) ? copies : std::span<const std::int32_t>{};
    }
    maskScratch.clear();
    for (const std::int32_t o : copies) {
        if (MaskHas(mask, o)) maskScratch.push_back(o);
    }
    return maskScratch;
}

// Prepares the masked lists that NearestDepth and AnyFaceUnder use when given these very masks:
// maskedByRay for depthMask in ray order, and maskedByIndex for underMask in list order. Each
// entry carries the copies its walk acts for.
void FaceTreeQuery::FixProbeMasks(const ObjectMask* depthMask, const ObjectMask* underMask,
                                  std::span<const std::int32_t> maskObjects) {
    // With the mask's objects given, each large copy set learns its masked copies from
    // them, not by a search through all its copies.
    std::vector<std::pair<std::int32_t, std::int32_t>> setCopies;  // set, object
    // Unlisted candidates without copies: the mask's objects list their own nodes, in the
    // order the whole list would hold them (object by object in index order, one set each).
    std::vector<Candidate> own;
    std::vector<std::int32_t> ownOrder;
    // Only in direct mode, with mask objects known and some mask asked for, are the mask objects'
    // own nodes listed.
    if (direct && !maskObjects.empty() && (depthMask != nullptr || underMask != nullptr)) {
        std::vector<std::int32_t> sorted(maskObjects.begin(), maskObjects.end());
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        for (const std::int32_t o : sorted) {
            // Indices outside the scene are ignored; duplicates were removed above.
            if (o < 0 || static_cast<std::size_t>(o) >= objects.size()) continue;
            const ObjectQueryRecord& r = objects[static_cast<std::size_t>(o)];
            // A candidate object of the query rectangle, as its collection would find it.
            if (!r.prepared || r.tree == nullptr || r.object->info->screenRect.IsEmpty() ||
                !r.bounds.Overlaps(queryRect) || !r.tree->nodes[0].box.Overlaps(queryRect)) {
                continue;
            }
            // Copy sets only serve the whole list; these entries carry their own copies.
            ListObjectCandidates(o, 0, own);
        }
    }
    auto build = [&](MaskedList& list, const ObjectMask* mask, bool rayOrdered) {
        list.mask = mask;
        // Resets the pencil build count the list's walkable indices were made for, so AnyFaceUnder
        // compares it against pencilBuilds afresh.
        list.walkableBuilds = -1;
        list.entries.clear();
        list.copies.clear();
        list.copyStart.assign(1, 0);
        // A null mask leaves an empty list with a null mask pointer, which never equals the
        // address of a mask passed by reference.
        if (mask == nullptr) return;
        if (direct && !maskObjects.empty()) {
            ownOrder.resize(own.size());
            for (std::size_t i = 0; i < own.size(); ++i)
                ownOrder[i] = static_cast<std::int32_t>(i);
            // The ray order of the whole list keeps ties in list order.
            if (rayOrdered) {
                std::stable_sort(ownOrder.begin(), ownOrder.end(),
                                 [&own](std::int32_t a, std::int32_t b) {
                                     return own[static_cast<std::size_t>(a)].node->zMax >
                                            own[static_cast<std::size_t>(b)].node->zMax;
                                 });
            }
            for (const std::int32_t i : ownOrder) {
                const Candidate& candidate = own[static_cast<std::size_t>(i)];
                // Each own entry acts only for its own object.
                if (!MaskHas(*mask, candidate.objectIndex)) continue;
                list.entries.push_back(candidate);
                list.copies.push_back(candidate.objectIndex);
                list.copyStart.push_back(static_cast<std::int32_t>(list.copies.size()));
            }
            return;
        }
        ListCandidates();
        const CopySets& c = copySets;
        setCopies.clear();
        // setCopies pairs each masked member of a set with that set, sorted, so a candidate finds
        // its masked copies without scanning the whole set.
        if (c.anyCopies && !maskObjects.empty()) {
            for (const std::int32_t o : maskObjects) {
                const auto oi = static_cast<std::size_t>(o);
                if (!MaskHas(*mask, o) || !objects[oi].prepared) continue;
                const std::int32_t set = c.SetOf(o, objects[oi].shape);
                if (set >= 0) setCopies.emplace_back(set, o);
            }
            std::sort(setCopies.begin(), setCopies.end());
            setCopies.erase(std::unique(setCopies.begin(), setCopies.end()), setCopies.end());
        }
        auto add = [&](std::int32_t i) {
            const Candidate& candidate = candidates[static_cast<std::size_t>(i)];
            const std::span<const std::int32_t> copies = Copies(candidate);
            // Single copies, or the lack of mask objects to look up from, are filtered against the
            // mask directly.
            if (copies.size() == 1 || maskObjects.empty()) {
                for (const std::int32_t o : copies) {
                    if (MaskHas(*mask, o)) list.copies.push_back(o);
                }
            } else {
                auto it = std::lower_bound(setCopies.begin(), setCopies.end(),
                                           std::pair{candidate.copySet, std::int32_t{-1}});
                for (; it != setCopies.end() && it->first == candidate.copySet; ++it)
                    list.copies.push_back(it->second);
            }
            // A candidate none of whose copies is in the mask gets no entry.
            if (static_cast<std::int32_t>(list.copies.size()) == list.copyStart.back()) return;
            list.entries.push_back(candidate);
            list.copyStart.push_back(static_cast<std::int32_t>(list.copies.size()));
        };
        if (rayOrdered) {
            for (const std::int32_t i : RayOrder())
                add(i);
        } else {
            for (std::int32_t i = 0; i < static_cast<std::int32_t>(candidates.size()); ++i)
                add(i);
        }
    };
    build(maskedByRay, depthMask, true);
    build(maskedByIndex, underMask, false);
}

// Indices of candidates sorted by descending zMax; cached until the next collection.
const std::vector<std::int32_t>& FaceTreeQuery::RayOrder() {
    ListCandidates();
    if (rayOrderKnown) return rayOrder;
    rayOrder.resize(candidates.size());
    for (std::size_t i = 0; i < rayOrder.size(); ++i)
        rayOrder[i] = static_cast<std::int32_t>(i);
    // A total order (ties by index), so the walk order is the same on every run.
    std::sort(rayOrder.begin(), rayOrder.end(), [this](std::int32_t a, std::int32_t b) {
        const float za = candidates[static_cast<std::size_t>(a)].node->zMax;
        const float zb = candidates[static_cast<std::size_t>(b)].node->zMax;
        return za > zb || (za == zb && a < b);
    });
    rayOrderKnown = true;
    return rayOrder;
}

// Smallest accepted ray distance over the mask's candidates, or FloatMax when none is accepted.
// The prepared maskedByRay list is used only when it was built for this very mask object, compared
// by address; any other mask walks the full ray order and filters copies here.
float FaceTreeQuery::NearestDepth(Point2 s, const Point3& dir, const Point3& origin,
                                  const ObjectMask& mask, std::span<const FaceRef> exclusions,
                                  std::span<const ClipPlane> planes) {
    float best = FloatMax;
    const bool listed = maskedByRay.mask == &mask;
    const std::vector<std::int32_t>* order = listed ? nullptr : &RayOrder();
    const std::size_t steps = listed ? maskedByRay.entries.size() : order->size();
    for (std::size_t k = 0; k < steps; ++k) {
        const Candidate& candidate =
            listed ? maskedByRay.entries[k] : candidates[static_cast<std::size_t>((*order)[k])];
        const std::span<const std::int32_t> copies =
            listed ? maskedByRay.CopiesAt(k) : CopiesInMask(candidate, mask);
        // Candidates with no copy in the mask cannot give a distance.
        if (copies.empty()) continue;
        const ObjectQueryRecord& r = objects[static_cast<std::size_t>(candidate.objectIndex)];
        // The least distance over the copies: a face counts when one copy keeps it.
        RayWalk(r, candidate, s, dir, origin, best, [&](std::int32_t f, float t) {
            // Infinite distances were refused already; -FloatMax stays a finite answer.
            return t <= best && !IsClippedAt(dir, origin, t, planes) &&
                   AnyCopyKeeps(copies, exclusions, f);
        });
    }
    return best;
}

// Whether any exclusion face is a target in table's slot for materialId. The slot wraps by the
// table's size, so the table must not be empty, which both callers check first. Example: 4 slots
// and material 6 read slot 2.
bool FaceTreeQuery::ListsTarget(const std::vector<std::vector<NodeMaskEntry>>& table,
                                std::uint16_t materialId,
                                std::span<const FaceRef> exclusions) const {
    const std::vector<NodeMaskEntry>& list = table[materialId % table.size()];
    for (const FaceRef& ref : exclusions) {
        // The slot is indexed by the excluded face's object; refs beyond it are skipped.
        if (ref.objectIndex < 0 || static_cast<std::size_t>(ref.objectIndex) >= list.size()) {
            continue;
        }
        const NodeMaskEntry& entry = list[static_cast<std::size_t>(ref.objectIndex)];
        // wholeNode makes every face of that object a target.
        if (entry.wholeNode) return true;
        if (entry.materialIds.empty() || ref.objectIndex >= scene->objectCount) continue;
        const RenderObject& other = *scene->objects[static_cast<std::size_t>(ref.objectIndex)];
        if (ref.faceIndex < 0 || static_cast<std::size_t>(ref.faceIndex) >= other.faces.size()) {
            continue;
        }
        const std::uint16_t otherId =
            other.faces[static_cast<std::size_t>(ref.faceIndex)].materialId;
        // Otherwise the excluded face's material, wrapped by the flag array's size, picks the
        // flag.
        if (entry.materialIds[otherId % entry.materialIds.size()]) return true;
    }
    return false;
}

// Full occluder test of one position for object o: inside the screen record, plane strictly
// between the ends, p1 farther than margin from the plane, not excluded, not clipped, and not
// switched off by masking targets.
bool FaceTreeQuery::PositionHides(const ObjectQueryRecord& r, std::int32_t o, std::int32_t p,
                                  Point2 s, const Point3& p0, const Point3& p1,
                                  std::span<const FaceRef> exclusions,
                                  std::span<const ClipPlane> planes,
                                  const LineDetectionSettings& settings, float margin) const {
    const ISectTree& tree = *r.tree;
    if (!ContainsPoint(tree.faceRecords[static_cast<std::size_t>(p)], s)) return false;
    const std::int32_t f = tree.faceIndices[static_cast<std::size_t>(p)];
    const RenderFace& face = r.faces[f];
    float c, a, b;
    if (!PlaneSeparates(r.faceNormals[f], r.cameraVertices[face.v[0]], p0, p1, c, a, b) ||
        !(std::fabs(b - c) > margin)) {
        return false;
    }
    if (IsExcluded(exclusions, o, f) || IsSegmentPointClipped(p0, p1, c, a, b, planes)) {
        return false;
    }
    // Faces without the MaskingOffTargets flag hide as soon as the tests above hold.
    if ((r.faceFlags[f] & FaceFlag::MaskingOffTargets) == 0) return true;
    // Masking is off when one of the tested line's faces is a target of this slot.
    const ObjectDetectionSettings* objectSettings =
        o >= 0 && static_cast<std::size_t>(o) < settings.objectSettings.size()
            ? &settings.objectSettings[static_cast<std::size_t>(o)]
            : nullptr;
    // Without settings for o, a target table or exclusions, masking stays on.
    return objectSettings == nullptr || objectSettings->maskingOffTargets.empty() ||
           exclusions.empty() ||
           !ListsTarget(objectSettings->maskingOffTargets, face.materialId, exclusions);
}

// Walks candidate.node's subtree for a face that hides the segment at s for object o, returning
// whether one was found. Nodes are pruned by screen box, depth range, candidate area and
// NoKindHits over HidesAt; pencil-only nodes and pencil positions are left to PencilsHide.
bool FaceTreeQuery::OccluderTest(const Candidate& candidate, std::int32_t o, Point2 s,
                                 const Point3& p0, const Point3& p1,
                                 std::span<const FaceRef> exclusions,
                                 std::span<const ClipPlane> planes,
                                 const LineDetectionSettings& settings, float margin,
                                 const FacePencils* pencils) {
    ++candidateWalks;
    const ObjectQueryRecord& r = objects[static_cast<std::size_t>(candidate.objectIndex)];
    const float low = std::min(p0.z, p1.z);
    const float high = std::max(p0.z, p1.z);
    const ISectTree& tree = *r.tree;
    const ISectNode* nodes = tree.nodes.data();
    auto separates = [&](std::int32_t p) { return HidesAt(r, p, s, p0, p1); };
    std::int64_t walked = 0;
    const bool found = WalkTree(nodes, *candidate.node, [&](const ISectNode& node) {
        if (pencils != nullptr && pencils->PencilOnly(static_cast<std::int32_t>(&node - nodes))) {
            return WalkStep::Skip;
        }
        if (!node.box.Contains(s) || !DepthOverlaps(node, low, high) ||
            !InCandidateArea(candidate, node) || NoKindHits(r, node, separates)) {
            return WalkStep::Skip;
        }
        if (!node.IsLeaf()) return WalkStep::Descend;
        // Leaf positions from occluderStart to last are the ones an occluder walk tests.
        for (std::int32_t p = node.occluderStart; p < node.last; ++p) {
            if (pencils != nullptr && pencils->InPencil(p)) continue;
            ++walked;
            if (PositionHides(r, o, p, s, p0, p1, exclusions, planes, settings, margin)) {
                return WalkStep::Stop;
            }
        }
        return WalkStep::Skip;
    });
    faceTests += walked;
    // Only walks without pencils count toward building them.
    if (pencils == nullptr) CountWalked(candidate.objectIndex, walked);
    return found;
}

namespace {

// Objects whose walks have tested this many times their positions (and a few more) get
// their pencils looked for: the search costs about one such pass.
constexpr std::int64_t PencilWalkFactor = 8;
// Example: an object of 1000 positions gets its pencils looked for after 8 * 1000 + 4096 = 12096
// tested positions.
constexpr std::int64_t PencilWalkExtra = 4096;

}  // namespace

// Adds an object's tested positions and, once past the threshold, searches it for pencils exactly
// once: state.built is set whether or not pencils are found.
void FaceTreeQuery::CountWalked(std::int32_t objectIndex, std::int64_t walked) {
    if (!PencilsApply()) return;
    // pencilStates follows the scene's size on first use.
    if (pencilStates.size() != objects.size()) pencilStates.resize(objects.size());
    PencilState& state = pencilStates[static_cast<std::size_t>(objectIndex)];
    if (state.built) return;
    state.walked += walked;
    const ObjectQueryRecord& r = objects[static_cast<std::size_t>(objectIndex)];
    const auto positions = static_cast<std::int64_t>(r.tree->faceIndices.size());
    if (state.walked < PencilWalkFactor * positions + PencilWalkExtra) return;
    state.built = true;
    // A pencil's faces share two corners; an object where no vertex has that many faces
    // (nearly every mesh) is not searched further.
    std::vector<std::int32_t> uses(r.object->info->cameraVertices.Get().size(), 0);
    std::int32_t most = 0;
    for (const std::int32_t f : r.tree->faceIndices) {
        for (const std::uint32_t v : r.faces[f].v) {
            // Each position adds one use per corner, so a face listed at several positions counts
            // more than once; corner indices past the vertex array are ignored.
            if (v < uses.size()) most = std::max(most, ++uses[v]);
        }
    }
    // Fewer than FacePencils::MinFaces uses at every vertex rules pencils out without building.
    if (most < FacePencils::MinFaces) return;
    auto pencils = std::make_unique<FacePencils>(*r.tree, r.faces, r.faceNormals, r.cameraVertices,
                                                 r.screenVertices);
    if (pencils->Empty()) return;
    state.pencils = std::move(pencils);
    // pencilBuilds only moves when pencils are kept, which stales the marks and walkable lists
    // compared against it.
    ++pencilBuilds;
}

// Maps, for each listed candidate of an object with pencils, its node to its candidate index
// stamped with listStamp, and lists those objects once each. Redone only when the list or the
// pencil builds changed.
void FaceTreeQuery::MarkPencilCandidates() {
    if (markedStamp == listStamp && markedBuilds == pencilBuilds) return;
    markedStamp = listStamp;
    markedBuilds = pencilBuilds;
    pencilObjects.clear();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& candidate = candidates[i];
        if (BuiltPencils(candidate.objectIndex) == nullptr) continue;
        PencilState& state = pencilStates[static_cast<std::size_t>(candidate.objectIndex)];
        const std::size_t nodeCount =
            objects[static_cast<std::size_t>(candidate.objectIndex)].tree->nodes.size();
        // Arrays are sized to the object's node count on first use; stale marks are told apart by
        // stamp, not cleared.
        if (state.candidateAt.size() != nodeCount) {
            state.candidateAt.assign(nodeCount, -1);
            state.candidateStamp.assign(nodeCount, 0u);
        }
        const auto node = static_cast<std::size_t>(
            candidate.node -
            objects[static_cast<std::size_t>(candidate.objectIndex)].tree->nodes.data());
        state.candidateAt[node] = static_cast<std::int32_t>(i);
        state.candidateStamp[node] = listStamp;
        // An object's candidates come one after another.
        if (pencilObjects.empty() || pencilObjects.back() != candidate.objectIndex) {
            pencilObjects.push_back(candidate.objectIndex);
        }
    }
}

// Indices into entries whose walks meet more than pencil faces, ascending, as FirstOccluder's
// lower_bound needs.
void FaceTreeQuery::ListWalkable(std::span<const Candidate> entries,
                                 std::vector<std::int32_t>& out) const {
    out.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!PencilOnly(entries[i])) out.push_back(static_cast<std::int32_t>(i));
    }
}

// Cached against listStamp and pencilBuilds, so a new list or a new pencil build recomputes it.
const std::vector<std::int32_t>& FaceTreeQuery::WalkableCandidates() {
    if (walkableStamp != listStamp || walkableBuilds != pencilBuilds) {
        ListWalkable(candidates, walkable);
        walkableStamp = listStamp;
        walkableBuilds = pencilBuilds;
    }
    return walkable;
}

// Index of the listed candidate whose walk would reach position p's leaf, or -1. The first climb
// finds the marked node above the leaf; the second checks enters on every node from the leaf up to
// it, as a walk from that candidate would need each to pass.
template <typename Enters>
std::int32_t FaceTreeQuery::CandidateReaching(std::int32_t objectIndex, const FacePencils& pencils,
                                              std::int32_t p, Enters&& enters) const {
    const PencilState& state = pencilStates[static_cast<std::size_t>(objectIndex)];
    const ISectNode* nodes = objects[static_cast<std::size_t>(objectIndex)].tree->nodes.data();
    // Listed candidates do not nest: the first marked node above the leaf is the one.
    std::int32_t top = -1;
    for (std::int32_t x = pencils.LeafOf(p); x >= 0; x = pencils.Parent(x)) {
        const auto k = static_cast<std::size_t>(x);
        if (state.candidateStamp[k] == listStamp) {
            top = x;
            break;
        }
    }
    if (top < 0) return -1;
    const std::int32_t i = state.candidateAt[static_cast<std::size_t>(top)];
    const Candidate& candidate = candidates[static_cast<std::size_t>(i)];
    for (std::int32_t x = pencils.LeafOf(p);; x = pencils.Parent(x)) {
        // The loop ends at top, which lies on this path, so it never climbs past it.
        if (!enters(candidate, nodes[x])) return -1;
        if (x == top) return i;
    }
}

// Asks the pencil faces FirstOccluder skipped, object by object, under the same gate. A face
// counts only when a listed candidate's walk would reach it and PositionHides holds; that
// candidate becomes the hint, as a walked occluder would.
bool FaceTreeQuery::PencilsHide(Point2 s, const Point3& p0, const Point3& p1,
                                std::span<const FaceRef> exclusions,
                                std::span<const ClipPlane> planes,
                                const LineDetectionSettings& settings, const ObjectMask* skipMask,
                                float margin, std::int32_t* hint) {
    if (!PencilsApply() || !FromOrigin(p0) || pencilBuilds == 0) return false;
    MarkPencilCandidates();
    const float low = std::min(p0.z, p1.z);
    const float high = std::max(p0.z, p1.z);
    auto enters = [&](const Candidate& candidate, const ISectNode& node) {
        return node.box.Contains(s) && DepthOverlaps(node, low, high) &&
               InCandidateArea(candidate, node);
    };
    for (const std::int32_t o : pencilObjects) {
        if (skipMask != nullptr && MaskHas(*skipMask, o)) continue;
        const FacePencils& pencils = *BuiltPencils(o);
        const ObjectQueryRecord& r = objects[static_cast<std::size_t>(o)];
        std::int32_t holder = -1;
        // A pencil face answers as the walk would have: only where a walk reaches its leaf.
        const bool hidden = pencils.Visit(s, p1, true, [&](std::int32_t p) {
            ++faceTests;
            // A face under no listed candidate is refused.
            holder = CandidateReaching(o, pencils, p, enters);
            return holder >= 0 &&
                   PositionHides(r, o, p, s, p0, p1, exclusions, planes, settings, margin);
        });
        if (hidden) {
            if (hint != nullptr) *hint = holder;
            return true;
        }
    }
    return false;
}

// Pencil counterpart of AnyFaceUnder: objects in the mask have their pencil faces under s tested
// with PositionUnder, each acting for itself only. Unlike PencilsHide there is no depth range and
// no origin requirement.
bool FaceTreeQuery::PencilsUnder(Point2 s, const Point3& dir, const Point3& origin,
                                 const ObjectMask& mask, std::span<const FaceRef> exclusions,
                                 std::span<const ClipPlane> planes, bool needDistance) {
    if (!PencilsApply() || pencilBuilds == 0) return false;
    ListCandidates();
    MarkPencilCandidates();
    auto enters = [&](const Candidate& candidate, const ISectNode& node) {
        return node.box.Contains(s) && InCandidateArea(candidate, node);
    };
    for (const std::int32_t o : pencilObjects) {
        if (!MaskHas(mask, o)) continue;
        const FacePencils& pencils = *BuiltPencils(o);
        const ObjectQueryRecord& r = objects[static_cast<std::size_t>(o)];
        // The object's only copy is itself.
        const std::int32_t copies[1] = {o};
        if (pencils.Visit(s, Point3{}, false, [&](std::int32_t p) {
                return CandidateReaching(o, pencils, p, enters) >= 0 &&
                       PositionUnder(r, p, copies, s, dir, origin, exclusions, planes,
                                     needDistance);
            })) {
            return true;
        }
    }
    return false;
}

// Whether any listed face, or pencil face, hides the segment at s. In direct mode the depth tree
// answers and the hint is neither read nor set.
bool FaceTreeQuery::IsOccluded(Point2 s, const Point3& p0, const Point3& p1,
                               std::span<const FaceRef> exclusions,
                               std::span<const ClipPlane> planes, std::int32_t* hint,
                               const LineDetectionSettings& settings, float margin) {
    // The hint names a listed candidate; the depth tree finds its few objects without one.
    if (direct) {
        return DepthTreeHides(s, p0, p1, exclusions, planes, settings, nullptr, margin, false, -1);
    }
    // Moves the question on, so group answers from an earlier point are not reused.
    StartQuestion();
    const auto count = static_cast<std::int32_t>(candidates.size());
    auto first = [&](std::int32_t from, std::int32_t to, bool backwards) {
        const std::int32_t i = FirstOccluder(from, to, backwards, s, p0, p1, exclusions, planes,
                                             settings, nullptr, margin);
        if (i >= 0 && hint != nullptr) *hint = i;
        return i >= 0;
    };
    auto pencilsHide = [&] {
        return PencilsHide(s, p0, p1, exclusions, planes, settings, nullptr, margin, hint);
    };
    // A missing or out-of-range hint searches the whole list forwards, then the pencils.
    if (hint == nullptr || *hint < 0 || *hint >= count) {
        return first(0, count, false) || pencilsHide();
    }
    // The last occluder first, then its object's other candidates outwards, then the rest.
    const std::int32_t h = *hint;
    if (first(h, h + 1, false)) return true;
    const std::int32_t o = candidates[static_cast<std::size_t>(h)].objectIndex;
    std::int32_t runStart = h;
    while (runStart > 0 && candidates[static_cast<std::size_t>(runStart - 1)].objectIndex == o)
        --runStart;
    std::int32_t runEnd = h + 1;
    while (runEnd < count && candidates[static_cast<std::size_t>(runEnd)].objectIndex == o)
        ++runEnd;
    // Example: 10 candidates, hint 4, the object's run 3..6: ask [4, 5), then 3 backwards, [5, 7),
    // [0, 3) and [7, 10), then the pencils; a hit rewrites the hint.
    return first(runStart, h, true) || first(h + 1, runEnd, false) || first(0, runStart, false) ||
           first(runEnd, count, false) || pencilsHide();
}

// Occlusion by objects outside mask only, with no margin and no hint.
bool FaceTreeQuery::IsOccludedByOthers(Point2 s, const Point3& p0, const Point3& p1,
                                       const ObjectMask& mask, std::span<const FaceRef> exclusions,
                                       std::span<const ClipPlane> planes,
                                       const LineDetectionSettings& settings) {
    if (direct) {
        return DepthTreeHides(s, p0, p1, exclusions, planes, settings, &mask, 0.0f, false, -1);
    }
    StartQuestion();
    return FirstOccluder(0, static_cast<std::int32_t>(candidates.size()), false, s, p0, p1,
                         exclusions, planes, settings, &mask) >= 0 ||
           PencilsHide(s, p0, p1, exclusions, planes, settings, &mask, 0.0f, nullptr);
}

// askedIn entries are current only while equal to question.
void FaceTreeQuery::StartQuestion() {
    if (++groups.question == 0) {
        // After a wrap no stored answer may look current.
        std::fill(groups.askedIn.begin(), groups.askedIn.end(), 0u);
        groups.question = 1;
    }
}

// Walks candidate.node's subtree for a MasksHidden face that hides the segment at s and masks the
// tested line set. Pruning matches OccluderTest plus the node's MasksHidden flag; no margin is
// applied.
bool FaceTreeQuery::MaskerTest(const Candidate& candidate, std::int32_t o, Point2 s,
                               const Point3& p0, const Point3& p1,
                               const LineDetectionSettings& settings, std::int32_t lineSet,
                               std::span<const FaceRef> exclusions,
                               std::span<const ClipPlane> planes) {
    ++candidateWalks;
    const ObjectQueryRecord& r = objects[static_cast<std::size_t>(candidate.objectIndex)];
    const ObjectDetectionSettings* objectSettings =
        o >= 0 && static_cast<std::size_t>(o) < settings.objectSettings.size()
            ? &settings.objectSettings[static_cast<std::size_t>(o)]
            : nullptr;
    const float low = std::min(p0.z, p1.z);
    const float high = std::max(p0.z, p1.z);
    const ISectTree& tree = *r.tree;
    auto separates = [&](std::int32_t p) { return HidesAt(r, p, s, p0, p1); };
    return WalkTree(tree.nodes.data(), *candidate.node, [&](const ISectNode& node) {
        if ((node.flags & FaceFlag::MasksHidden) == 0 || !node.box.Contains(s) ||
            !DepthOverlaps(node, low, high) || !InCandidateArea(candidate, node) ||
            NoKindHits(r, node, separates)) {
            return WalkStep::Skip;
        }
        if (!node.IsLeaf()) return WalkStep::Descend;
        // Counts the whole leaf range up front, faces skipped below included.
        faceTests += node.last - node.occluderStart;
        for (std::int32_t p = node.occluderStart; p < node.last; ++p) {
            const std::int32_t f = tree.faceIndices[static_cast<std::size_t>(p)];
            if ((r.faceFlags[f] & FaceFlag::MasksHidden) == 0) continue;
            if (!ContainsPoint(tree.faceRecords[static_cast<std::size_t>(p)], s)) continue;
            const RenderFace& face = r.faces[f];
            float c, a, b;
            if (!PlaneSeparates(r.faceNormals[f], r.cameraVertices[face.v[0]], p0, p1, c, a, b)) {
                continue;
            }
            if (IsExcluded(exclusions, o, f) || IsSegmentPointClipped(p0, p1, c, a, b, planes)) {
                continue;
            }
            // A face of another line set masks when that line set's edge flags ask to mask hidden
            // lines of other line sets; a face with line set -1 or out of range never masks this
            // way.
            const std::int32_t faceLineSet = LineSetOfFace(settings, o, face);
            if (faceLineSet >= 0 && faceLineSet != lineSet &&
                static_cast<std::size_t>(faceLineSet) < settings.lineSetEdgeFlags.size() &&
                settings.lineSetEdgeFlags[static_cast<std::size_t>(faceLineSet)]
                    .maskHiddenLinesOfOtherLinesets) {
                return WalkStep::Stop;
            }
            // Otherwise it masks when this object's targets list one of the tested line's faces.
            if (objectSettings != nullptr && !objectSettings->maskHiddenLinesTargets.empty() &&
                ListsTarget(objectSettings->maskHiddenLinesTargets, face.materialId, exclusions)) {
                return WalkStep::Stop;
            }
        }
        return WalkStep::Skip;
    });
}

// Whether a masking face hides the segment at s for line set lineSet. Outside direct mode it reads
// the list CollectCandidates built.
bool FaceTreeQuery::IsMaskedAsHidden(Point2 s, const Point3& p0, const Point3& p1,
                                     const LineDetectionSettings& settings, std::int32_t lineSet,
                                     std::span<const FaceRef> exclusions,
                                     std::span<const ClipPlane> planes) {
    if (direct) {
        return DepthTreeHides(s, p0, p1, exclusions, planes, settings, nullptr, 0.0f, true,
                              lineSet);
    }
    // Cached per collection, as CollectCandidates clears the flag; with no MasksHidden node among
    // the candidates no walk is made.
    if (!anyMasksHiddenKnown) {
        anyMasksHidden = std::any_of(candidates.begin(), candidates.end(), [](const Candidate& c) {
            return (c.node->flags & FaceFlag::MasksHidden) != 0;
        });
        anyMasksHiddenKnown = true;
    }
    if (!anyMasksHidden) return false;
    for (const Candidate& candidate : candidates) {
        const std::span<const std::int32_t> copies = Copies(candidate);
        // Copies share geometry, so one plain occluder walk without exclusions is asked first;
        // when it finds nothing, no copy's masker walk is made.
        if (copies.size() > 1 && !OccluderTest(candidate, -1, s, p0, p1, {}, planes, settings)) {
            continue;
        }
        for (const std::int32_t o : copies) {
            if (MaskerTest(candidate, o, s, p0, p1, settings, lineSet, exclusions, planes)) {
                return true;
            }
        }
    }
    return false;
}

// Any face under s for the mask, in list order; a distance is computed only when clip planes
// apply.
bool FaceTreeQuery::HasFaceUnderPoint(Point2 s, const Point3& dir, const Point3& origin,
                                      const ObjectMask& mask, std::span<const FaceRef> exclusions,
                                      std::span<const ClipPlane> planes) {
    return AnyFaceUnder(maskedByIndex, s, dir, origin, mask, exclusions, planes, false);
}

// Like HasFaceUnderPoint but in ray order, and every face must give a finite distance along the
// ray.
bool FaceTreeQuery::HasDepthHit(Point2 s, const Point3& dir, const Point3& origin,
                                const ObjectMask& mask, std::span<const FaceRef> exclusions,
                                std::span<const ClipPlane> planes) {
    return AnyFaceUnder(maskedByRay, s, dir, origin, mask, exclusions, planes, true);
}

// The masked list is used only when it was built for this mask's address; otherwise the full list
// is walked with copies filtered here. With pencils built, pencil-only entries are passed over and
// PencilsUnder answers for pencil faces last.
bool FaceTreeQuery::AnyFaceUnder(const MaskedList& list, Point2 s, const Point3& dir,
                                 const Point3& origin, const ObjectMask& mask,
                                 std::span<const FaceRef> exclusions,
                                 std::span<const ClipPlane> planes, bool needDistance) {
    const bool listed = list.mask == &mask;
    // In direct mode the list may not exist yet, so it is built here.
    if (!listed) ListCandidates();
    const std::size_t steps = listed ? list.entries.size() : candidates.size();
    const bool pencilled = PencilsApply() && pencilBuilds > 0;
    auto tried = [&](std::size_t k) {
        const Candidate& candidate = listed ? list.entries[k] : candidates[k];
        const std::span<const std::int32_t> copies =
            listed ? list.CopiesAt(k) : CopiesInMask(candidate, mask);
        return !copies.empty() &&
               FaceUnder(candidate, copies, s, dir, origin, exclusions, planes, needDistance,
                         pencilled ? BuiltPencils(candidate.objectIndex) : nullptr);
    };
    if (!pencilled) {
        for (std::size_t k = 0; k < steps; ++k) {
            if (tried(k)) return true;
        }
        return false;
    }
    // Entries whose walks meet only pencil faces are passed over; the pencils answer after.
    const std::vector<std::int32_t>* indices = &WalkableCandidates();
    if (listed) {
        // A list's walkable indices are rebuilt when its stored build count differs from
        // pencilBuilds; FixProbeMasks resets that count.
        if (list.walkableBuilds != pencilBuilds) {
            ListWalkable(list.entries, list.walkable);
            list.walkableBuilds = pencilBuilds;
        }
        indices = &list.walkable;
    }
    for (const std::int32_t k : *indices) {
        if (tried(static_cast<std::size_t>(k))) return true;
    }
    return PencilsUnder(s, dir, origin, mask, exclusions, planes, needDistance);
}

// Whether some listed copy lies outside mask, so objects other than the mask's could occlude. In
// direct mode the answer is always true.
bool FaceTreeQuery::OthersMayHide(const ObjectMask& mask) {
    // The depth tree's objects are many; a listed candidate shows its copies.
    if (direct) return true;
    for (const Candidate& candidate : candidates) {
        for (const std::int32_t o : Copies(candidate)) {
            if (!MaskHas(mask, o)) return true;
        }
    }
    return false;
}

// Whether position p of r lies under s for at least one copy that keeps the face against
// exclusions and, when needed, meets the ray at a finite unclipped distance.
bool FaceTreeQuery::PositionUnder(const ObjectQueryRecord& r, std::int32_t p,
                                  std::span<const std::int32_t> copies, Point2 s, const Point3& dir,
                                  const Point3& origin, std::span<const FaceRef> exclusions,
                                  std::span<const ClipPlane> planes, bool needDistance) const {
    const ISectTree& tree = *r.tree;
    if (!ContainsPoint(tree.faceRecords[static_cast<std::size_t>(p)], s)) return false;
    const std::int32_t f = tree.faceIndices[static_cast<std::size_t>(p)];
    if (!AnyCopyKeeps(copies, exclusions, f)) return false;
    // A face whose crossing with the ray is asked for counts only where the ray meets its
    // plane at a finite distance inside the clip planes.
    if (!needDistance && planes.empty()) return true;
    float t;
    return RayDistance(r, f, dir, origin, t) && !IsClippedAt(dir, origin, t, planes);
}

// Walks candidate.node's subtree for any position PositionUnder accepts. Unlike the occluder walk
// there is no depth-range pruning, and NoKindHits is given screen containment and the ray crossing
// but not the exclusions.
bool FaceTreeQuery::FaceUnder(const Candidate& candidate, std::span<const std::int32_t> copies,
                              Point2 s, const Point3& dir, const Point3& origin,
                              std::span<const FaceRef> exclusions,
                              std::span<const ClipPlane> planes, bool needDistance,
                              const FacePencils* pencils) {
    const ObjectQueryRecord& r = objects[static_cast<std::size_t>(candidate.objectIndex)];
    const ISectTree& tree = *r.tree;
    const ISectNode* nodes = tree.nodes.data();
    auto crossingCounts = [&](std::int32_t f) {
        if (!needDistance && planes.empty()) return true;
        float t;
        return RayDistance(r, f, dir, origin, t) && !IsClippedAt(dir, origin, t, planes);
    };
    auto under = [&](std::int32_t p) {
        return ContainsPoint(tree.faceRecords[static_cast<std::size_t>(p)], s) &&
               crossingCounts(tree.faceIndices[static_cast<std::size_t>(p)]);
    };
    std::int64_t walked = 0;
    const bool found = WalkTree(nodes, *candidate.node, [&](const ISectNode& node) {
        if (pencils != nullptr && pencils->PencilOnly(static_cast<std::int32_t>(&node - nodes))) {
            return WalkStep::Skip;
        }
        if (!node.box.Contains(s) || !InCandidateArea(candidate, node) ||
            NoKindHits(r, node, under)) {
            return WalkStep::Skip;
        }
        if (!node.IsLeaf()) return WalkStep::Descend;
        for (std::int32_t p = node.occluderStart; p < node.last; ++p) {
            if (pencils != nullptr && pencils->InPencil(p)) continue;
            ++walked;
            if (PositionUnder(r, p, copies, s, dir, origin, exclusions, planes, needDistance)) {
                return WalkStep::Stop;
            }
        }
        return WalkStep::Skip;
    });
    // Only walks without pencils count toward building them.
    if (pencils == nullptr) CountWalked(candidate.objectIndex, walked);
    return found;
}

// Builds what IntersectFace needs for one face, preparing the object first; a missing object,
// missing info or an out-of-range face gives a default record.
FaceRayRecord FaceTreeQuery::MakeFaceRecord(std::int32_t objectIndex, std::int32_t faceIndex) {
    FaceRayRecord record;
    if (objectIndex < 0 || static_cast<std::size_t>(objectIndex) >= objects.size()) return record;
    ObjectQueryRecord& r = objects[static_cast<std::size_t>(objectIndex)];
    if (r.object == nullptr || !r.object->info || faceIndex < 0 ||
        static_cast<std::size_t>(faceIndex) >= r.object->faces.size()) {
        return record;
    }
    PrepareObject(r);
    const RenderFace& face = r.faces[faceIndex];
    const std::uint8_t flags = r.faceFlags[faceIndex];
    // The near-clip count from the face flags shapes the screen records; split is 1 only for
    // exactly one near-clipped corner, and IntersectFace then also tries the second record.
    const int nearCount = NearClipCount(flags);
    MakeFaceScreenRecords(scene->view, r.cameraVertices, r.screenVertices, face, nearCount,
                          (flags & FaceFlag::Back) != 0, FaceRecordFlip(scene->view, *r.object),
                          nullptr, record.first, record.second);
    record.split = nearCount == 1 ? 1 : 0;
    // Camera-space corners and normal, read by IntersectFace's plane solve.
    for (std::size_t k = 0; k < 3; ++k)
        record.corners[k] = r.cameraVertices[face.v[k]];
    record.normal = r.faceNormals[faceIndex];
    return record;
}

// Intersects the view ray through screen point s with the face's plane, returning the point and
// the ray direction. False when s lies outside the face's screen records, the ray is parallel to
// the plane, or the point is not finite.
bool FaceTreeQuery::IntersectFace(const FaceRayRecord& record, Point2 s, Point3& point,
                                  Point3& direction) const {
    if (!ContainsPoint(record.first, s) &&
        !(record.split == 1 && ContainsPoint(record.second, s))) {
        return false;
    }
    const SceneView& view = scene->view;
    Point3 origin;
    // Orthographic rays all run along -z, from an origin under s at z = -1; perspective rays get a
    // unit direction through s.
    if (view.projection == ProjectionOrthographic) {
        direction = {0.0f, 0.0f, -1.0f};
        origin = {(s.x - view.center.x) / view.scale.x, (s.y - view.center.y) / view.scale.y,
                  -1.0f};
    } else {
        const float u = -(s.x - view.center.x) / view.scale.x;
        const float w = -(s.y - view.center.y) / view.scale.y;
        const float length = std::sqrt(u * u + w * w + 1.0f);
        // Example: s at view.center gives u = w = 0 and direction (0, 0, -1).
        direction = {u / length, w / length, -1.0f / length};
    }
    const float nd = Dot(record.normal, direction);
    // A ray parallel to the plane has no crossing.
    if (nd == 0.0f) return false;
    // Example: orthographic, normal (0, 0, 1), corner z = -10, origin z = -1: nd = -1, t = 9, and
    // the point lands at z = -10.
    const float t = Dot(record.normal, record.corners[0] - origin) / nd;
    point = origin + t * direction;
    // A ray almost parallel to the face, or a camera without scale, gives no usable point.
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

}  // namespace Lnt4Lib
