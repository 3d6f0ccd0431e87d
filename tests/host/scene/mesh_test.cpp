#include "host/scene/mesh.h"

#include <gtest/gtest.h>

#include <set>

#include "host/scene/adj_edge_list.h"
#include "host/scene/mesh_normals.h"
#include "host/scene/mn_mesh.h"
#include "host/scene/viewport.h"

namespace {

// Two triangles sharing the edge 1-2: (0, 1, 2) and (2, 1, 3), folded along it.
Mesh TwoTriangles(DWORD smoothA = 1, DWORD smoothB = 1) {
    Mesh m;
    m.setNumVerts(4);
    m.verts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
    m.setNumFaces(2);
    m.faces[0].setVerts(0, 1, 2);
    m.faces[1].setVerts(2, 1, 3);
    m.faces[0].setSmGroup(smoothA);
    m.faces[1].setSmGroup(smoothB);
    return m;
}

TEST(Face, EdgeIndexFindsEitherDirection) {
    Face f;
    f.setVerts(4, 7, 9);
    struct Case {
        DWORD a, b;
        int edge;
    };
    for (const Case& c : {Case{4, 7, 0}, Case{7, 4, 0}, Case{7, 9, 1}, Case{9, 4, 2},
                          Case{4, 4, -1}, Case{4, 5, -1}}) {
        SCOPED_TRACE(testing::Message() << c.a << "-" << c.b);
        EXPECT_EQ(f.GetEdgeIndex(c.a, c.b), c.edge);
    }
}

TEST(Face, MaterialIdAndEdgeBitsShareTheFlagsWithoutClashing) {
    Face f;
    f.setEdgeVisFlags(true, false, true);
    f.setMatID(0xFFFF);
    EXPECT_EQ(f.getMatID(), 0xFFFF);
    EXPECT_TRUE(f.getEdgeVis(0));
    EXPECT_FALSE(f.getEdgeVis(1));
    EXPECT_TRUE(f.getEdgeVis(2));
    EXPECT_FALSE(f.getEdgeVis(3));
    f.setMatID(2);
    EXPECT_EQ(f.flags & EDGE_ALL, EDGE_A | EDGE_C);
    Mesh m = TwoTriangles();
    m.setFaceMtlIndex(1, 42);
    EXPECT_EQ(m.getFaceMtlIndex(1), 42);
    EXPECT_EQ(m.getFaceMtlIndex(5), 0);  // outside the mesh
}

TEST(MeshMaps, HiddenAndUnusedChannelsAreUnsupported) {
    Mesh m = TwoTriangles();
    for (int mp : {-2, -1, 0, 1, 5, 99, 100, -3}) {
        SCOPED_TRACE(mp);
        EXPECT_FALSE(m.mapSupport(mp));
        EXPECT_EQ(m.mapVerts(mp), nullptr);
        EXPECT_EQ(m.mapFaces(mp), nullptr);
        EXPECT_EQ(m.getNumMapVerts(mp), 0);
    }
    m.setMapSupport(-1);
    EXPECT_TRUE(m.mapSupport(-1));
    m.setMapSupport(100);  // out of range: ignored
    EXPECT_FALSE(m.mapSupport(100));
}

TEST(MeshMaps, SupportGivesOneMapFacePerFaceAndCountsResetWithoutKeep) {
    Mesh m = TwoTriangles();
    m.setMapSupport(98);
    EXPECT_TRUE(m.mapSupport(98));
    EXPECT_EQ(m.getNumMaps(), 99);
    EXPECT_EQ(m.getNumMapFaces(98), 2);
    EXPECT_EQ(m.mapVerts(98), nullptr);  // no vertices yet

    m.setNumMapVerts(98, 6);
    m.mapVerts(98)[0] = {0.75f, 0.75f, 0.75f};
    m.mapFaces(98)[1].setTVerts(3, 4, 5);
    m.setNumMapVerts(98, 6, TRUE);
    EXPECT_EQ(m.mapVerts(98)[0], UVVert(0.75f, 0.75f, 0.75f));
    m.setNumMapVerts(98, 6);  // without keep the old vertices go
    EXPECT_EQ(m.mapVerts(98)[0], UVVert());

    m.setNumFaces(3, TRUE);  // supported channels follow the face count
    EXPECT_EQ(m.getNumMapFaces(98), 3);
    EXPECT_EQ(m.mapFaces(98)[1], TVFace(3, 4, 5));

    m.setMapSupport(98, FALSE);
    EXPECT_FALSE(m.mapSupport(98));
    EXPECT_EQ(m.getNumMapVerts(98), 0);
}

// Channel records are made as channels come into use: one handed out stays where it is as
// higher channels appear, keeps its data through a channel count that keeps it, and a copy
// owns its own.
TEST(MeshMaps, RecordsStayPutAndCopiesOwnTheirChannels) {
    Mesh m = TwoTriangles();
    m.setMapSupport(1);
    MeshMap* one = m.Map(1);
    m.setNumMapVerts(1, 3);
    m.mapVerts(1)[2] = {0.5f, 0.25f, 0.0f};
    m.setMapSupport(-2);
    m.setMapSupport(60);
    EXPECT_EQ(m.Map(1), one);
    EXPECT_EQ(one->tv[2], UVVert(0.5f, 0.25f, 0.0f));

    Mesh copy(m);
    copy.mapVerts(1)[2] = {1.0f, 1.0f, 1.0f};
    EXPECT_EQ(m.mapVerts(1)[2], UVVert(0.5f, 0.25f, 0.0f)) << "the copy shares a channel";
    const Mesh moved(std::move(copy));
    EXPECT_TRUE(moved.mapSupport(60));
    EXPECT_EQ(moved.getNumMapVerts(1), 3);

    m.setNumMaps(2, TRUE);
    EXPECT_FALSE(m.mapSupport(60));
    EXPECT_EQ(m.Map(1), one);
    EXPECT_EQ(m.getNumMapVerts(1), 3);
    m.setNumMaps(2, FALSE);
    EXPECT_FALSE(m.mapSupport(1));
    EXPECT_TRUE(one->tv.empty()) << "cleared in place";
    EXPECT_TRUE(m.mapSupport(-2)) << "hidden channels are not counted";
    m.setMapSupport(1);
    EXPECT_EQ(m.getNumMapFaces(1), 2);
}

TEST(MeshData, SoftSelectionWeightsFollowTheVertexCount) {
    Mesh m = TwoTriangles();
    EXPECT_FALSE(m.vDataSupport(VDATA_SELECT));
    EXPECT_EQ(m.vertexFloat(VDATA_SELECT), nullptr);
    m.setVDataSupport(VDATA_SELECT);
    ASSERT_NE(m.vertexFloat(VDATA_SELECT), nullptr);
    m.vertexFloat(VDATA_SELECT)[3] = 0.6f;
    m.setNumVerts(5, TRUE);
    EXPECT_FLOAT_EQ(m.vertexFloat(VDATA_SELECT)[3], 0.6f);
    EXPECT_FLOAT_EQ(m.vertexFloat(VDATA_SELECT)[4], 0.0f);
    m.setVDataSupport(VDATA_SELECT, FALSE);
    EXPECT_FALSE(m.vDataSupport(VDATA_SELECT));
}

TEST(MeshSelection, SelectionsAreSizedByTheMeshAndLevelIsNeverZero) {
    Mesh m = TwoTriangles();
    EXPECT_EQ(m.vertSel.GetSize(), 4);
    EXPECT_EQ(m.faceSel.GetSize(), 2);
    EXPECT_EQ(m.edgeSel.GetSize(), 6);  // edge e of face f is bit 3f + e
    m.edgeSel.Set(3 * 1 + 2);
    EXPECT_EQ(m.edgeSel[5], 1);
    EXPECT_EQ(m.edgeSel[6], 0);  // outside reads clear
    EXPECT_EQ(m.selLevel, MESH_OBJECT);
    m.SetSelLevel(MESH_EDGE);
    m.SetSelLevel(0);
    EXPECT_EQ(m.selLevel, MESH_EDGE);
}

TEST(AdjEdgeList, SharedEdgeHasBothFacesAndOpenEdgesOne) {
    Mesh m = TwoTriangles();
    AdjEdgeList adj(m);
    ASSERT_EQ(adj.edges.size(), 5u);
    int shared = adj.FindEdge(2, 1);
    ASSERT_GE(shared, 0);
    const MEdge& e = adj.edges[static_cast<std::size_t>(shared)];
    EXPECT_EQ(std::set<DWORD>({e.f[0], e.f[1]}), std::set<DWORD>({0, 1}));
    EXPECT_EQ(e.EdgeIndex(m.faces.data(), 0), 1);  // face 0's edge from corner 1 to 2
    EXPECT_EQ(e.EdgeIndex(m.faces.data(), 1), 0);  // face 1's edge from corner 0 to 1
    const MEdge& open = adj.edges[static_cast<std::size_t>(adj.FindEdge(0, 1))];
    EXPECT_EQ(open.f[1], UNDEFINED);
    EXPECT_EQ(adj.FindEdge(0, 3), -1);
}

TEST(AdjEdgeList, FacesWithVerticesOutsideTheMeshAddNoEdges) {
    Mesh m = TwoTriangles();
    m.faces[1].setVerts(2, 1, 40);
    AdjEdgeList adj(m);
    EXPECT_EQ(adj.edges.size(), 3u);
}

TEST(MeshNormalSpec, SmoothingGroupsDecideWhichCornersShareNormals) {
    struct Case {
        const char* name;
        DWORD a, b;
        int normals;
    };
    for (const Case& c :
         {Case{"one group", 1, 1, 4}, Case{"two groups", 1, 2, 6}, Case{"faceted", 0, 0, 6}}) {
        SCOPED_TRACE(c.name);
        Mesh m = TwoTriangles(c.a, c.b);
        m.SpecifyNormals();
        MeshNormalSpec* spec = m.GetSpecifiedNormals();
        spec->CheckNormals();
        EXPECT_EQ(spec->GetNumFaces(), 2);
        EXPECT_EQ(spec->GetNumNormals(), c.normals);
        EXPECT_TRUE(spec->GetFlag(MESH_NORMAL_NORMALS_BUILT));
        bool shared = spec->GetNormalIndex(0, 1) == spec->GetNormalIndex(1, 1);
        EXPECT_EQ(shared, c.normals == 4);
    }
}

TEST(MeshNormalSpec, SharedNormalAveragesItsFacesAndFlatFaceKeepsItsOwn) {
    Mesh m = TwoTriangles(0, 0);
    m.SpecifyNormals();
    MeshNormalSpec* spec = m.GetSpecifiedNormals();
    spec->CheckNormals();
    Point3 n = spec->GetNormal(0, 0);
    EXPECT_NEAR(n.z, 1.0f, 1e-6f);  // face 0 lies in the XY plane
    Mesh s = TwoTriangles(1, 1);
    s.SpecifyNormals();
    s.GetSpecifiedNormals()->CheckNormals();
    Point3 avg = s.GetSpecifiedNormals()->GetNormal(0, 1);
    EXPECT_NEAR(Length(avg), 1.0f, 1e-6f);
    EXPECT_GT(avg.z, 0.0f);
    EXPECT_LT(avg.z, 1.0f);  // leans toward the folded face
}

TEST(MeshNormalSpec, SpecifiedCornersAndExplicitNormalsSurviveCheckNormals) {
    Mesh m = TwoTriangles(1, 1);
    m.SpecifyNormals();
    MeshNormalSpec* spec = m.GetSpecifiedNormals();
    spec->SetNumFaces(2);
    spec->SetNumNormals(1);
    spec->Normal(0) = {1, 0, 0};
    spec->SetNormalExplicit(0);
    spec->Face(0).SetNormalID(0, 0);
    spec->Face(0).SetSpecified(0);
    spec->CheckNormals();
    EXPECT_EQ(spec->GetNormal(0, 0), Point3(1, 0, 0));
    EXPECT_TRUE(spec->Face(0).GetSpecified(0));
    EXPECT_FALSE(spec->Face(0).GetSpecified(1));
    EXPECT_NE(spec->GetNormalIndex(0, 1), 0);
    EXPECT_THROW(spec->Normal(99), std::out_of_range);

    spec->SetFlag(MESH_NORMAL_MODIFIER_SUPPORT);
    spec->ClearAndFree();
    EXPECT_EQ(spec->GetNumNormals(), 0);
    EXPECT_EQ(spec->GetFlags(), 0u);
}

TEST(MeshNormalSpec, CopiedMeshOwnsItsOwnSpecification) {
    Mesh m = TwoTriangles();
    m.SpecifyNormals();
    m.GetSpecifiedNormals()->CheckNormals();
    Mesh copy = m;
    EXPECT_EQ(copy.GetSpecifiedNormals()->GetParent(), &copy);
    m.ClearSpecifiedNormals();
    EXPECT_EQ(copy.GetSpecifiedNormals()->GetNumNormals(), 4);
}

// A quad (0, 1, 2, 3) and a triangle (1, 4, 2) sharing the edge 1-2.
MNMesh QuadAndTriangle() {
    MNMesh mm;
    for (Point3 p :
         {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0), Point3(2, 0.5f, 0)})
        mm.NewVert(p);
    int quad[4] = {0, 1, 2, 3};
    int tri[3] = {1, 4, 2};
    mm.NewFace(4, quad, 1, 3);
    mm.NewFace(3, tri, 2, 5);
    mm.FillInMesh();
    return mm;
}

TEST(MNMesh, EdgesKnowTheirFacesAndEnds) {
    MNMesh mm = QuadAndTriangle();
    ASSERT_EQ(mm.ENum(), 6);
    const MNEdge& shared = mm.e[static_cast<std::size_t>(mm.f[0].edg[1])];
    EXPECT_EQ(std::set<int>({shared.v1, shared.v2}), std::set<int>({1, 2}));
    EXPECT_EQ(shared.f1, 0);
    EXPECT_EQ(shared.f2, 1);
    EXPECT_EQ(mm.e[static_cast<std::size_t>(mm.f[0].edg[0])].f2, -1);
    int bad[3] = {0, 1, 9};
    EXPECT_EQ(mm.NewFace(3, bad), -1);
    EXPECT_EQ(mm.NewFace(2, bad), -1);
}

TEST(MNMesh, FlaggedComponentsComeBackAsBitArrays) {
    MNMesh mm = QuadAndTriangle();
    mm.f[1].SetFlag(MN_SEL);
    mm.v[4].SetFlag(MN_SEL);
    mm.e[2].SetFlag(MN_SEL);
    BitArray faces, verts, edges;
    ASSERT_TRUE(mm.getFacesByFlag(faces, MN_SEL));
    ASSERT_TRUE(mm.getVerticesByFlag(verts, MN_SEL));
    ASSERT_TRUE(mm.getEdgesByFlag(edges, MN_SEL));
    EXPECT_EQ(faces.GetSize(), 2);
    EXPECT_EQ(faces[1], 1);
    EXPECT_EQ(faces.NumberSet(), 1);
    EXPECT_EQ(verts.NumberSet(), 1);
    EXPECT_EQ(verts[4], 1);
    EXPECT_EQ(edges.GetSize(), 6);
    EXPECT_EQ(edges[2], 1);
}

TEST(MNMesh, MapsGrowInitialiseAndReallocate) {
    MNMesh mm = QuadAndTriangle();
    EXPECT_EQ(mm.M(98), nullptr);
    mm.SetMapNum(99);
    ASSERT_NE(mm.M(98), nullptr);
    EXPECT_TRUE(mm.M(98)->GetFlag(MN_DEAD));
    mm.InitMap(98);
    MNMap* map = mm.M(98);
    EXPECT_FALSE(map->GetFlag(MN_DEAD));
    EXPECT_EQ(map->FNum(), 2);
    EXPECT_EQ(map->F(0)->deg, 4);
    map->VAlloc(7, false);
    map->setNumVerts(7);
    EXPECT_EQ(map->VNum(), 7);
    EXPECT_EQ(*map->V(0), UVVert());
    EXPECT_EQ(map->V(7), nullptr);
    EXPECT_NE(mm.M(-1), nullptr);  // hidden channels exist but are switched off
    EXPECT_TRUE(mm.M(-1)->GetFlag(MN_DEAD));
    EXPECT_EQ(mm.M(-3), nullptr);
}

TEST(MNMesh, PolygonNormalsShareWithinASmoothingGroup) {
    MNMesh mm = QuadAndTriangle();
    mm.f[1].smGroup = 1;
    mm.SpecifyNormals();
    MNNormalSpec* spec = mm.GetSpecifiedNormals();
    spec->CheckNormals();
    EXPECT_EQ(spec->GetNumFaces(), 2);
    EXPECT_EQ(spec->Face(0).GetDegree(), 4);
    EXPECT_EQ(spec->GetNumNormals(), 5);  // one per vertex: the faces are coplanar and smooth
    EXPECT_EQ(spec->GetNormalIndex(0, 1), spec->GetNormalIndex(1, 0));
    EXPECT_NEAR(spec->GetNormal(0, 0).z, 1.0f, 1e-6f);
    mm.ClearSpecifiedNormals();
    EXPECT_EQ(mm.GetSpecifiedNormals(), nullptr);
}

// Each distinct (vertex, normal) pair of the corners draws once, along the normal by the
// display length, through the window's transform; the box holds what is drawn.
TEST(NormalDisplay, EachVertexNormalDrawsOnceAlongTheDisplayLength) {
    struct Case {
        const char* name;
        DWORD a, b;
        std::size_t segments;
    };
    const Matrix3 tm = TransMatrix(Point3(0, 0, 5));
    for (const Case& c : {Case{"one group", 1, 1, 4}, Case{"two groups", 1, 2, 6}}) {
        SCOPED_TRACE(c.name);
        Mesh m = TwoTriangles(c.a, c.b);
        m.SpecifyNormals();
        MeshNormalSpec* spec = m.GetSpecifiedNormals();
        spec->CheckNormals();
        EXPECT_EQ(spec->GetDisplayLength(), 10.0f);
        spec->SetDisplayLength(3.0f);
        ViewExp viewport;
        GraphicsWindow* gw = viewport.getGW();
        gw->setTransform(tm);
        spec->Display(gw);
        const auto& lines = gw->DrawnLines();
        ASSERT_EQ(lines.size(), c.segments);
        Box3 drawn;
        for (const GraphicsWindow::Line& line : lines) {
            EXPECT_NEAR(Length(line.to - line.from), 3.0f, 1e-5f);
            EXPECT_EQ(line.color, Point3(0, 0, 1));
            drawn += line.from;
            drawn += line.to;
        }
        EXPECT_EQ(lines[0].from, Point3(0, 0, 5));  // vertex 0 first
        const Box3 box = spec->GetDisplayBox(&tm);
        EXPECT_EQ(box.pmin, drawn.pmin);
        EXPECT_EQ(box.pmax, drawn.pmax);
        spec->SetParent(nullptr);
        gw->ClearDrawnLines();
        spec->Display(gw);
        EXPECT_TRUE(gw->DrawnLines().empty());
        EXPECT_TRUE(spec->GetDisplayBox().IsEmpty());
    }

    MNMesh mm = QuadAndTriangle();
    mm.f[1].smGroup = 1;
    mm.SpecifyNormals();
    MNNormalSpec* poly = mm.GetSpecifiedNormals();
    poly->CheckNormals();
    poly->SetDisplayLength(2.0f);
    ViewExp viewport;
    poly->Display(viewport.getGW());
    ASSERT_EQ(viewport.getGW()->DrawnLines().size(), 5u);
    EXPECT_EQ(viewport.getGW()->DrawnLines()[4].to, Point3(2, 0.5f, 2));
    EXPECT_EQ(poly->GetDisplayBox().pmax, Point3(2, 1, 2));
}

// Lines remember whether they were drawn lit.
TEST(NormalDisplay, DrawnLinesKeepTheirRenderLimits) {
    ViewExp viewport;
    GraphicsWindow* gw = viewport.getGW();
    Point3 ends[2] = {Point3(0, 0, 0), Point3(1, 0, 0)};
    gw->polyline(2, ends, nullptr, nullptr, 0, nullptr);
    gw->setRndLimits(gw->getRndLimits() & ~GW_ILLUM);
    gw->polyline(2, ends, nullptr, nullptr, 0, nullptr);
    ASSERT_EQ(gw->DrawnLines().size(), 2u);
    EXPECT_NE(gw->DrawnLines()[0].limits & GW_ILLUM, 0u);
    EXPECT_EQ(gw->DrawnLines()[1].limits & GW_ILLUM, 0u);
}

TEST(MeshConversion, PolygonsFanIntoTrianglesWithHiddenDiagonals) {
    MNMesh mm = QuadAndTriangle();
    mm.SetMapNum(2);
    mm.InitMap(1);
    mm.f[0].SetFlag(MN_SEL);
    mm.selLevel = MNM_SL_FACE;
    Mesh mesh;
    mm.OutToTri(mesh);
    ASSERT_EQ(mesh.getNumFaces(), 3);
    EXPECT_EQ(mesh.faces[0].getEdgeVis(0), true);
    EXPECT_EQ(mesh.faces[0].getEdgeVis(2), false);  // the diagonal 2-0
    EXPECT_EQ(mesh.faces[1].getEdgeVis(0), false);
    EXPECT_EQ(mesh.faces[1].getEdgeVis(1), true);
    for (int f : {0, 1}) {
        EXPECT_EQ(mesh.getFaceMtlIndex(f), 3);
        EXPECT_EQ(mesh.faces[static_cast<std::size_t>(f)].smGroup, 1u);
        EXPECT_EQ(mesh.faceSel[f], 1);
    }
    EXPECT_EQ(mesh.getFaceMtlIndex(2), 5);
    EXPECT_EQ(mesh.selLevel, MESH_FACE);
    ASSERT_TRUE(mesh.mapSupport(1));
    EXPECT_EQ(mesh.mapFaces(1)[1], TVFace(0, 2, 3));

    MNMesh back;
    back.SetFromTri(mesh);
    EXPECT_EQ(back.FNum(), 3);
    EXPECT_EQ(back.VNum(), 5);
    EXPECT_EQ(back.selLevel, MNM_SL_FACE);
    EXPECT_TRUE(back.f[2].material == 5);
    ASSERT_NE(back.M(1), nullptr);
    EXPECT_EQ(back.M(1)->F(1)->tv, std::vector<int>({0, 2, 3}));
}

}  // namespace
