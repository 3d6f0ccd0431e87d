#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "frame/module_seams.h"
#include "host/pb2/iparam_block2.h"
#include "host/render/render_instance.h"
#include "host/scene/inode.h"
#include "host/scene/mesh_normals.h"
#include "host/scene/modifier_stack.h"
#include "host/scene/poly_object.h"
#include "host/scene/scene.h"
#include "host/scene/tri_object.h"
#include "host/scenefile/chunk_io.h"
#include "host/testkit/test_meshes.h"
#include "modifiers/lnt4_normcpy_mod.h"
#include "modifiers/normal_copy.h"
#include "tests/frame/plugin_test_env.h"

namespace normcpy_mod_test {
namespace {

// A smooth 3 x 3 grid whose centre is raised: its normals lean away from the bump.
Mesh Bumped() {
    Mesh mesh = *hostkit::MakeGridPlane(10.0f, 3);
    for (Face& f : mesh.faces)
        f.setSmGroup(1);
    for (int i : {5, 6, 9, 10})
        mesh.verts[static_cast<std::size_t>(i)].z = 6.0f;
    return mesh;
}

// The same structure, flat.
Mesh Flat() {
    Mesh mesh = *hostkit::MakeGridPlane(10.0f, 3);
    for (Face& f : mesh.faces)
        f.setSmGroup(1);
    return mesh;
}

MeshNormalSpec BuiltNormals(Mesh& mesh) {
    MeshNormalSpec spec;
    spec.SetParent(&mesh);
    spec.CheckNormals();
    spec.SetParent(nullptr);
    return spec;
}

void ExpectNear(const Point3& a, const Point3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// Every corner of the destination gets the source's normal of the same corner, blended by
// the amount; the map channel holds the copied normal of every corner.
TEST(NormalCopy, CopiesBlendsAndWritesTheChannel) {
    Mesh source = Bumped();
    MeshNormalSpec from = BuiltNormals(source);
    for (float blend : {1.0f, 0.5f}) {
        SCOPED_TRACE(blend);
        Mesh dest = Flat();
        dest.SpecifyNormals();
        MeshNormalSpec* to = dest.GetSpecifiedNormals();
        to->CheckNormals();
        std::vector<int> map;
        NormalCopySettings settings{
            .geomBlend = blend, .mapchBlend = 1.0f, .mapchEnable = true, .channel = 99};
        ASSERT_TRUE(CopyTriNormalsToTri(dest, from, *to, map, settings));
        const UVVert* tv = dest.mapVerts(99);
        const TVFace* tf = dest.mapFaces(99);
        ASSERT_TRUE(tv && tf);
        for (int f = 0; f < dest.getNumFaces(); ++f)
            for (int k = 0; k < 3; ++k) {
                const Point3 n = from.GetNormal(f, k);
                const Point3 flat(0, 0, 1);
                ExpectNear(to->GetNormal(f, k), flat + (n - flat) * blend);
                ExpectNear(tv[tf[f].t[k]], n);
                EXPECT_TRUE(to->Face(f).GetSpecified(k));
            }
        EXPECT_TRUE(to->GetNormalExplicit(0));
    }
}

// Structures that differ: another normal count, or corners that share a normal in one
// mesh and not in the other.
TEST(NormalCopy, RefusesOtherStructures) {
    Mesh source = Bumped();
    source.faces[0].setSmGroup(2);  // its corners get normals of their own
    MeshNormalSpec from = BuiltNormals(source);
    Mesh dest = Flat();
    dest.SpecifyNormals();
    MeshNormalSpec* to = dest.GetSpecifiedNormals();
    to->CheckNormals();
    std::vector<int> map;
    const Point3 before = to->GetNormal(0, 0);
    EXPECT_FALSE(CopyTriNormalsToTri(dest, from, *to, map, {}));
    EXPECT_EQ(to->GetNormal(0, 0), before);

    Mesh bigger = *hostkit::MakeGridPlane(10.0f, 4);
    MeshNormalSpec other = BuiltNormals(bigger);
    EXPECT_FALSE(CopyTriNormalsToTri(dest, other, *to, map, {}));

    // As many normals, but each corner takes the next corner's: a normal the destination
    // shares around a vertex meets several source normals.
    Mesh turned = Bumped();
    MeshNormalSpec rotated = BuiltNormals(turned);
    for (int f = 0; f < rotated.GetNumFaces(); ++f) {
        MeshNormalFace& face = rotated.Face(f);
        const int first = face.GetNormalID(0);
        face.SetNormalID(0, face.GetNormalID(1));
        face.SetNormalID(1, face.GetNormalID(2));
        face.SetNormalID(2, first);
    }
    EXPECT_FALSE(CopyTriNormalsToTri(dest, rotated, *to, map, {}));
    EXPECT_EQ(to->GetNormal(0, 0), before);
}

// A polygon source and a triangle destination: corners in linear order, face degrees may
// differ.
TEST(NormalCopy, CopiesAcrossMeshKinds) {
    Mesh bumped = Bumped();
    PolyObject poly;
    poly.GetMesh().SetFromTri(bumped);
    MNMesh& polyMesh = poly.GetMesh();
    polyMesh.SpecifyNormals();
    MNNormalSpec& from = *polyMesh.GetSpecifiedNormals();
    from.CheckNormals();
    Mesh dest = Flat();
    dest.SpecifyNormals();
    MeshNormalSpec* to = dest.GetSpecifiedNormals();
    to->CheckNormals();
    std::vector<int> map;
    ASSERT_TRUE(CopyPolyNormalsToTri(dest, from, *to, map, {}));
    const MeshNormalSpec expected = BuiltNormals(bumped);
    for (int f = 0; f < dest.getNumFaces(); ++f)
        for (int k = 0; k < 3; ++k)
            ExpectNear(to->GetNormal(f, k), expected.GetNormal(f, k));
}

// Through the host: a flat object with the modifier renders with the source's normals,
// and reports whether the copy is possible.
class NormalCopyOnANode : public ::testing::Test {
protected:
    void SetUp() override {
        auto* src = CreateNewTriObject();
        src->GetMesh() = Bumped();
        sourceNode = host::CreateNode(L"Source");
        sourceNode->SetObjectRef(src);
        auto* dst = CreateNewTriObject();
        dst->GetMesh() = Flat();
        node = host::CreateNode(L"Flat");
        node->SetObjectRef(dst);
        mod = static_cast<Modifier*>(GetLnt4NormcpyModDesc()->Create(FALSE));
        ASSERT_TRUE(host::AddModifier(node, mod));
    }
    void TearDown() override { host::ResetScene(); }

    NormcpyStatus Status() {
        ModContext* mc = nullptr;
        if (!host::FindModifier(node, mod, nullptr, &mc) || !mc) return NormcpyStatus::NotEvaluated;
        auto* data = dynamic_cast<LocalDisplayData*>(mc->localData);
        return data ? data->status : NormcpyStatus::NotEvaluated;
    }

    INode* sourceNode = nullptr;
    INode* node = nullptr;
    Modifier* mod = nullptr;
};

TEST_F(NormalCopyOnANode, TheRenderTakesTheSourcesNormals) {
    node->EvalWorldState(0);
    EXPECT_EQ(Status(), NormcpyStatus::NoSource);

    mod->GetParamBlock(0)->SetValue(normcpy_object, 0, static_cast<ReferenceTarget*>(sourceNode));
    ObjectState os = node->EvalWorldState(0);
    EXPECT_EQ(Status(), NormcpyStatus::Possible);
    auto* tri = dynamic_cast<TriObject*>(os.obj);
    ASSERT_NE(tri, nullptr);
    RenderInstance instance;
    instance.SetOwnedMesh(std::make_unique<Mesh>(tri->GetMesh()));
    instance.BuildNormals();
    Mesh bumped = Bumped();
    const MeshNormalSpec expected = BuiltNormals(bumped);
    for (int f = 0; f < bumped.getNumFaces(); ++f)
        for (int k = 0; k < 3; ++k)
            ExpectNear(instance.GetFaceVertNormal(f, k), Normalize(expected.GetNormal(f, k)));

    // A source of another structure is refused and reported.
    auto* other = CreateNewTriObject();
    other->GetMesh() = *hostkit::MakeGridPlane(10.0f, 5);
    auto* otherNode = host::CreateNode(L"Other");
    otherNode->SetObjectRef(other);
    mod->GetParamBlock(0)->SetValue(normcpy_object, 0, static_cast<ReferenceTarget*>(otherNode));
    node->EvalWorldState(0);
    EXPECT_EQ(Status(), NormcpyStatus::Mismatch);
}

// The geometry blend moves only the object's normals and the map-channel blend only the
// channel: each output leans from the flat normal toward the source's by its own amount.
TEST_F(NormalCopyOnANode, EachBlendAmountMovesOnlyItsOwnOutput) {
    IParamBlock2* block = mod->GetParamBlock(0);
    block->SetValue(normcpy_object, 0, static_cast<ReferenceTarget*>(sourceNode));
    block->SetValue(normcpy_mapchEnable, 0, TRUE);
    Mesh bumped = Bumped();
    const MeshNormalSpec source = BuiltNormals(bumped);
    const Point3 flat(0, 0, 1);
    struct Case {
        float geomBlend;   // percent
        float mapchBlend;  // percent
    };
    for (const Case& c : {Case{100, 100}, Case{30, 100}, Case{100, 60}, Case{30, 60}}) {
        SCOPED_TRACE(testing::Message()
                     << "geometry " << c.geomBlend << ", map channel " << c.mapchBlend);
        block->SetValue(normcpy_geomBlend, 0, c.geomBlend);
        block->SetValue(normcpy_mapchBlend, 0, c.mapchBlend);
        auto* tri = dynamic_cast<TriObject*>(node->EvalWorldState(0).obj);
        ASSERT_NE(tri, nullptr);
        Mesh& mesh = tri->GetMesh();
        const MeshNormalSpec* normals = mesh.GetSpecifiedNormals();
        const UVVert* tv = mesh.mapVerts(99);
        const TVFace* tf = mesh.mapFaces(99);
        ASSERT_TRUE(normals && tv && tf);
        for (int f = 0; f < mesh.getNumFaces(); ++f)
            for (int k = 0; k < 3; ++k) {
                const Point3 n = source.GetNormal(f, k);
                ExpectNear(normals->GetNormal(f, k), flat + (n - flat) * (c.geomBlend * 0.01f));
                ExpectNear(tv[tf[f].t[k]], flat + (n - flat) * (c.mapchBlend * 0.01f));
            }
    }
}

// The modifier's data is one chunk of the host's modifier data; loading skips chunks it
// does not know and fails on a damaged one.
TEST(NormalCopyData, SavesOneChunkAndSkipsUnknownOnes) {
    auto* mod = static_cast<Modifier*>(GetLnt4NormcpyModDesc()->Create(FALSE));
    host::ChunkSave save;
    ASSERT_EQ(mod->Save(&save), IO_OK);
    host::ChunkLoad chunks(save.Bytes());
    ASSERT_EQ(chunks.OpenChunk(), IO_OK);
    EXPECT_EQ(chunks.CurChunkID(), NormcpyModDataChunk);
    chunks.CloseChunk();
    EXPECT_EQ(chunks.OpenChunk(), IO_END);

    host::ChunkSave later;
    later.BeginChunk(0x2000);
    WriteValue(&later, 7);
    later.EndChunk();
    std::vector<std::uint8_t> data = later.Bytes();
    data.insert(data.end(), save.Bytes().begin(), save.Bytes().end());
    host::ChunkLoad load(data);
    EXPECT_EQ(mod->Load(&load), IO_OK);

    data.resize(data.size() - 3);  // a header cut off
    host::ChunkLoad cut(data);
    EXPECT_EQ(mod->Load(&cut), IO_ERROR);
    mod->DeleteThis();
}

}  // namespace
}  // namespace normcpy_mod_test
