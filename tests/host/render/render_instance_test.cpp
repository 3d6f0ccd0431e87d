#include "host/render/render_instance.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/render/host_render_context.h"
#include "host/scene/mesh_normals.h"
#include "host/scene/simple_object.h"
#include "render_test_scene.h"

namespace {

void ExpectNear(const Point3& a, const Point3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(RenderInstance, CornerNormalsSmoothOnlyAcrossSharedGroups) {
    // Two triangles folded 90 degrees along the edge (0,0,0)-(0,1,0).
    auto mesh = std::make_unique<Mesh>();
    mesh->setNumVerts(4);
    mesh->setVert(0, Point3(0, 0, 0));
    mesh->setVert(1, Point3(0, 1, 0));
    mesh->setVert(2, Point3(-1, 0, 0));  // flat face, normal +Z
    mesh->setVert(3, Point3(0, 0, -1));  // upright face, normal +X
    mesh->setNumFaces(2);
    mesh->faces[0].setVerts(0, 1, 2);
    mesh->faces[1].setVerts(0, 3, 1);
    struct Case {
        DWORD group0, group1;
        Point3 sharedCorner;  // face 0, corner 0
    };
    const float h = 0.70710678f;
    for (const Case& c :
         {Case{1, 1, Point3(h, 0, h)}, Case{1, 2, Point3(0, 0, 1)}, Case{0, 0, Point3(0, 0, 1)}}) {
        SCOPED_TRACE(testing::Message() << c.group0 << "/" << c.group1);
        mesh->faces[0].setSmGroup(c.group0);
        mesh->faces[1].setSmGroup(c.group1);
        RenderInstance inst;
        inst.SetOwnedMesh(std::make_unique<Mesh>(*mesh));
        inst.BuildNormals();
        ExpectNear(inst.GetFaceVertNormal(0, 0), c.sharedCorner, 1e-5f);
        ExpectNear(inst.GetFaceVertNormal(0, 2), Point3(0, 0, 1), 1e-5f);  // not shared
    }
    RenderInstance inst;
    EXPECT_EQ(inst.GetFaceVertNormal(0, 0), Point3()) << "no mesh";
    inst.SetOwnedMesh(std::move(mesh));
    inst.BuildNormals();
    EXPECT_EQ(inst.GetFaceVertNormal(2, 0), Point3());
    EXPECT_EQ(inst.GetFaceVertNormal(0, 3), Point3());
}

TEST(RenderInstance, FacesOfOneSmoothingGroupShareTheirVertexNormalsExactly) {
    // Line detection compares the normals of two faces at a shared vertex exactly, so a
    // smooth surface must not show rounding differences between its faces.
    RenderInstance inst;
    inst.SetOwnedMesh(std::make_unique<Mesh>(host::BuildSphereMesh(30.0f, 32, 16)));
    inst.SetTransforms(RotateZMatrix(0.3f), Inverse(TransMatrix(Point3(0, -200, 40))));
    inst.BuildNormals();
    const Mesh& mesh = *inst.mesh;
    std::vector<std::vector<Point3>> normalsAt(static_cast<std::size_t>(mesh.getNumVerts()));
    for (int f = 0; f < mesh.getNumFaces(); ++f)
        for (int k = 0; k < 3; ++k)
            normalsAt[mesh.faces[f].v[k]].push_back(inst.GetFaceVertNormal(f, k));
    for (const std::vector<Point3>& normals : normalsAt) {
        ASSERT_FALSE(normals.empty());
        for (const Point3& n : normals)
            EXPECT_EQ(n, normals.front());
    }
}

TEST(RenderInstance, CornerNormalsAreTheSameOnAnyNumberOfThreads) {
    // Over 4 x 16384 faces, so the faces are split in chunks and the faces around each vertex
    // are gathered by up to 5 ranges; mixed smoothing groups and some specified normals take
    // every path of a corner. Faces that name a vertex twice or one outside the mesh are
    // gathered as one thread would.
    Mesh mesh = host::BuildSphereMesh(30.0f, 260, 130);
    for (int f = 0; f < mesh.getNumFaces(); ++f)
        mesh.faces[static_cast<std::size_t>(f)].setSmGroup(f % 7 == 0 ? 0 : 1u << (f / 500 % 3));
    for (int f = 40000; f < mesh.getNumFaces(); f += 997) {
        Face& face = mesh.faces[static_cast<std::size_t>(f)];
        face.v[f % 2 == 0 ? 1 : 2] = f % 3 == 0 ? face.v[0] : 1u << 30;
    }
    mesh.SpecifyNormals();
    MeshNormalSpec* spec = mesh.GetSpecifiedNormals();
    spec->SetNumNormals(1);
    spec->Normal(0) = Point3(0, 0, 2);
    spec->SetNumFaces(mesh.getNumFaces());
    for (int f = 0; f < mesh.getNumFaces(); f += 11)
        spec->SetNormalIndex(f, f % 3, 0);
    ASSERT_GT(mesh.getNumFaces(), 4 * 16384);
    RenderInstance single;
    single.SetSharedMesh(&mesh);
    single.BuildNormals(1);
    for (int workers : {2, 3, 8}) {
        RenderInstance inst;
        inst.SetSharedMesh(&mesh);
        inst.BuildNormals(workers);
        for (int f = 0; f < mesh.getNumFaces(); ++f)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(inst.GetFaceVertNormal(f, k), single.GetFaceVertNormal(f, k))
                    << workers << " workers, face " << f << " corner " << k;
    }
    EXPECT_EQ(single.GetFaceVertNormal(0, 0), Point3(0, 0, 1)) << "specified";
}

TEST(RenderInstance, SpecifiedNormalsWinOverSmoothingGroups) {
    auto mesh = std::make_unique<Mesh>();
    mesh->setNumVerts(3);
    mesh->setVert(1, Point3(1, 0, 0));
    mesh->setVert(2, Point3(0, 1, 0));
    mesh->setNumFaces(1);
    mesh->faces[0].setVerts(0, 1, 2);
    mesh->faces[0].setSmGroup(1);
    mesh->SpecifyNormals();
    MeshNormalSpec* spec = mesh->GetSpecifiedNormals();
    spec->SetNumNormals(2);
    spec->Normal(0) = Point3(0, 2, 0);  // normalised on the way
    spec->Normal(1) = Point3();         // unusable: the face's own normal stands in
    spec->SetNumFaces(1);
    spec->SetNormalIndex(0, 0, 0);
    spec->SetNormalIndex(0, 1, 1);
    RenderInstance inst;
    inst.SetOwnedMesh(std::move(mesh));
    inst.BuildNormals();
    EXPECT_EQ(inst.GetFaceVertNormal(0, 0), Point3(0, 1, 0));
    EXPECT_EQ(inst.GetFaceVertNormal(0, 1), Point3(0, 0, 1));
    EXPECT_EQ(inst.GetFaceVertNormal(0, 2), Point3(0, 0, 1));  // no index
}

TEST(RenderInstance, TransformsStayConsistentUnderNonUniformScale) {
    RenderInstance inst;
    inst.SetOwnedMesh(rendertest::MakeBox(Point3(-1, -1, -1), Point3(1, 1, 1)));
    Matrix3 objToWorld =
        ScaleMatrix(Point3(4, 1, 1)) * RotateZMatrix(0.5f) * TransMatrix(Point3(5, 0, 0));
    Matrix3 worldToCam = Inverse(TransMatrix(Point3(0, 0, 50)));
    inst.SetTransforms(objToWorld, worldToCam);
    Point3 p(0.3f, -0.7f, 0.2f);
    ExpectNear(p * inst.objToCam * inst.camToObj, p, 1e-4f);
    ExpectNear(p * inst.objToWorld, p * objToWorld, 1e-5f);
    // A normal stays perpendicular to a surface direction after the transform.
    Point3 tangent(1, 1, 0);  // lies in the plane with normal (1, -1, 0)
    Point3 normal(1, -1, 0);
    Point3 t = inst.objToCam.VectorTransform(tangent);
    Point3 n = inst.normalObjToCam.VectorTransform(normal);
    EXPECT_NEAR(DotProd(t, n), 0.0f, 1e-4f);
    EXPECT_EQ(inst.normalObjToCam.GetTrans(), Point3());
    ExpectNear(inst.obBox.pmin, Point3(-1, -1, -1), 0.0f);
    EXPECT_GT(inst.radsq, 16.0f) << "the sphere holds the stretched box";
}

TEST(RenderInstance, CornerNormalsAreAnsweredInCameraSpace) {
    // The engine takes the corner normals as camera-space unit vectors.
    RenderInstance inst;
    inst.SetOwnedMesh(rendertest::MakeBox(Point3(-1, -1, -1), Point3(1, 1, 1)));
    inst.BuildNormals();
    const Point3 objectSpace = inst.GetFaceVertNormal(0, 0);
    inst.SetTransforms(ScaleMatrix(Point3(3, 3, 3)) * RotateZMatrix(1.5707964f),
                       Inverse(TransMatrix(Point3(0, 0, 50))));
    const Point3 expected = Normalize(RotateZMatrix(1.5707964f).VectorTransform(objectSpace));
    ExpectNear(inst.GetFaceVertNormal(0, 0), expected, 1e-5f);
    EXPECT_NEAR(Length(inst.GetFaceVertNormal(0, 0)), 1.0f, 1e-5f);
}

TEST(HostRenderContext, MapToScreenMatchesTheCameraScales) {
    host::HostRenderContext ctx;
    host::CameraSetup camera;
    camera.fov = 1.5707964f;  // 90 degrees: the image is as wide as the depth
    ctx.SetCamera(camera, 200, 100);
    EXPECT_NEAR(ctx.xscale, -100.0f, 1e-3f);
    EXPECT_NEAR(ctx.yscale, 100.0f, 1e-3f);
    Point2 right = ctx.MapToScreen(Point3(10, 0, -10));
    EXPECT_NEAR(right.x, 200.0f, 1e-3f) << "the right edge";
    Point2 up = ctx.MapToScreen(Point3(0, 5, -10));
    EXPECT_NEAR(up.y, 0.0f, 1e-3f) << "up is row 0";
    // On the camera's plane: the centre stays the centre, anything else is far out on its
    // own side, and nothing is infinite.
    Point2 centre = ctx.MapToScreen(Point3(0, 0, 0));
    EXPECT_NEAR(centre.x, 100.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 50.0f, 1e-3f);
    Point2 rightOnPlane = ctx.MapToScreen(Point3(10, -5, 0));
    EXPECT_TRUE(std::isfinite(rightOnPlane.x) && std::isfinite(rightOnPlane.y));
    EXPECT_GT(rightOnPlane.x, 200.0f);
    EXPECT_GT(rightOnPlane.y, 100.0f) << "below the bottom row";

    camera.parallel = true;
    camera.orthoWidth = 40.0f;
    ctx.SetCamera(camera, 200, 100);
    EXPECT_NEAR(ctx.GetViewParams()->zoom, 0.1f, 1e-6f);
    Point2 p = ctx.MapToScreen(Point3(20, 0, -99));
    EXPECT_NEAR(p.x, 200.0f, 1e-3f);

    // The context is a value: a saved copy puts every field back.
    RenderGlobalContext saved = ctx;
    ctx.devWidth = 7;
    ctx.xscale = 1.0f;
    static_cast<RenderGlobalContext&>(ctx) = saved;
    EXPECT_EQ(ctx.devWidth, 200);
    EXPECT_EQ(ctx.NumRenderInstances(), 0);
}

}  // namespace
