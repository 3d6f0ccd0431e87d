#include "engine/texmap_context_3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <memory>
#include <vector>

#include "engine/render_object.h"
#include "engine/render_object_info_ex.h"
#include "engine/scene.h"
#include "engine/testkit/scene_maker.h"

namespace Lnt4Lib {
namespace {

constexpr float TexmapTolerance = 1e-5f;  // weights, UVW, unit vectors
constexpr float DeltaTolerance = 1e-4f;   // per-pixel extents from 0.01-pixel probes

void ExpectNear(const Point3& actual, const Point3& expected, float tolerance = TexmapTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectNear(const Point2& actual, const Point2& expected, float tolerance = TexmapTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

Point3 Normalized(const Point3& p) {
    return p * (1.0f / std::sqrt(Dot(p, p)));
}

SceneView MakeTexmapView(std::int32_t projection) {
    SceneView view = SceneMaker::MakeView({.projection = projection});
    // Perspective: one camera unit at depth 10 is 40 pixels; orthographic: 40 pixels.
    if (projection == ProjectionOrthographic) view.scale = {40, -40};
    view.cameraToWorld.T = {0, 0, 5};
    view.worldToCamera.T = {0, 0, -5};
    return view;
}

// The quad (0, 0) to (2, 2) in object space, moved to camera space (-1, -1) to (1, 1) at
// depth 10, facing the camera. Channel 1 maps it onto UV (0, 0) to (1, 1); channel 2 has a
// map face for face 0 only; channel 0 is missing. Corner normals lean outwards.
std::shared_ptr<RenderObject> MakeQuad() {
    auto object = std::make_shared<RenderObject>();
    object->vertices = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    RenderFace f0;
    f0.v = {0, 1, 2};
    f0.materialId = 0xFFFF;
    RenderFace f1;
    f1.v = {0, 2, 3};
    f1.materialId = 3;
    object->faces = {f0, f1};
    const Point3 corner[4] = {Normalized({-0.3f, -0.3f, 1}), Normalized({0.3f, -0.3f, 1}),
                              Normalized({0.3f, 0.3f, 1}), Normalized({-0.3f, 0.3f, 1})};
    object->cornerNormals = {corner[0], corner[1], corner[2], corner[0], corner[2], corner[3]};
    object->objectToCamera.T = {-1, -1, -10};
    object->cameraToObject.T = {1, 1, 10};
    object->objectBox = {{0, 0, 0}, {2, 2, 0}};
    object->mapChannels.resize(MapChannelCount);
    auto uv = std::make_shared<UVMesh>();
    uv->vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    uv->faces = {{0, 1, 2}, {0, 2, 3}};
    object->mapChannels[1] = uv;
    auto partial = std::make_shared<UVMesh>();
    partial->vertices = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}};
    partial->faces = {{0, 1, 2}};
    object->mapChannels[2] = partial;
    return object;
}

struct QuadScene {
    explicit QuadScene(std::int32_t projection = ProjectionPerspective) {
        scene.Setup(MakeTexmapView(projection), {MakeQuad()});
    }
    Scene scene;
};

// Camera (0.5, -0.5, -10) on face 0, which is object (1.5, 0.5, 0) and pixel (340, 260).
constexpr Point3 QuadPoint{0.5f, -0.5f, -10.0f};
constexpr Point2 QuadPixel{340.0f, 260.0f};

TexmapContext3D PlaceOnQuad(const Scene& scene, std::int32_t face = 0) {
    TexmapContext3D context(&scene);
    context.objectIndex = 0;
    context.faceIndex = face;
    context.SetSurfacePoint(QuadPoint, QuadPixel);
    return context;
}

TEST(TexmapContext3D, SurfacePointOnTheQuad) {
    QuadScene quad;
    const TexmapContext3D context = PlaceOnQuad(quad.scene);
    ExpectNear(context.GetBarycentricCoords(), {0.25f, 0.5f, 0.25f});
    ExpectNear(context.GetPoint(), QuadPoint);
    ExpectNear(context.GetObjectPoint(), {1.5f, 0.5f, 0.0f});
    ExpectNear(context.GetUVW(1), {0.75f, 0.25f, 0.0f});
    ExpectNear(context.GetUVW(2), {0.75f, 0.25f, 1.0f});
    ExpectNear(context.GetScreenPosition(), QuadPixel);
    ExpectNear(context.GetScreenUV(), {340.0f / 640.0f, 1.0f - 260.0f / 480.0f});
    ExpectNear(context.GetScreenUVDelta(), {1.0f / 640.0f, 1.0f / 480.0f});
    ExpectNear(context.GetFaceNormal(), {0, 0, 1});
    ExpectNear(context.GetViewDirection(), Normalized(QuadPoint));
    ExpectNear(context.GetCameraPosition(), {0, 0, 0});
    EXPECT_FALSE(context.IsBackFace());
    EXPECT_EQ(context.GetMaterialID(), 0xFFFF);
    EXPECT_EQ(context.GetFaceIndex(), 0);
    EXPECT_EQ(context.GetObjectIndex(), 0);
    EXPECT_EQ(context.GetProjectionType(), ProjectionPerspective);
    EXPECT_EQ(context.GetObjectBox(), (Box3{{0, 0, 0}, {2, 2, 0}}));
    EXPECT_EQ(context.GetCameraToWorld(), quad.scene.view.cameraToWorld);
    EXPECT_EQ(context.GetWorldToCamera(), quad.scene.view.worldToCamera);
    EXPECT_EQ(context.GetObjectToCamera(), quad.scene.objects[0]->objectToCamera);
    EXPECT_EQ(context.GetCameraToObject(), quad.scene.objects[0]->cameraToObject);
    // 0.25 n0 + 0.5 n1 + 0.25 n2 of the leaning corner normals, normalised.
    const Point3* n = quad.scene.objects[0]->cornerNormals.data();
    ExpectNear(context.GetNormal(), Normalized(n[0] * 0.25f + n[1] * 0.5f + n[2] * 0.25f));
}

TEST(TexmapContext3D, MissingChannelsGiveZeroUVW) {
    QuadScene quad;
    struct Case {
        std::int32_t channel;
        std::int32_t face;
    };
    for (const Case& c :
         {Case{-1, 0}, Case{0, 0}, Case{MapChannelCount, 0}, Case{1000, 0}, Case{2, 1}}) {
        SCOPED_TRACE(c.channel);
        TexmapContext3D context = PlaceOnQuad(quad.scene, c.face);
        context.CalcDerivatives();
        EXPECT_EQ(context.GetUVW(c.channel), (Point3{}));
        EXPECT_EQ(context.GetUVWDelta(c.channel), (Point3{}));
    }
}

TEST(TexmapContext3D, BarycentricCoordsOnEachDominantAxis) {
    struct Case {
        const char* name;
        Point3 a, b, c, p;
        Point3 expected;
    };
    const Case cases[] = {
        {"z", {0, 0, -5}, {2, 0, -5}, {0, 2, -5}, {0.5f, 0.5f, -5}, {0.5f, 0.25f, 0.25f}},
        {"x", {3, 0, 0}, {3, 2, 0}, {3, 0, 2}, {3, 1, 1}, {0, 0.5f, 0.5f}},
        {"y", {0, 1, 0}, {2, 1, 0}, {0, 1, 2}, {1, 1, 0}, {0.5f, 0.5f, 0}},
        {"tilted", {0, 0, 0}, {4, 0, 1}, {0, 4, 2}, {1, 2, 1.25f}, {0.25f, 0.25f, 0.5f}},
        {"vertex b", {0, 0, -5}, {2, 0, -5}, {0, 2, -5}, {2, 0, -5}, {0, 1, 0}},
        {"outside", {0, 0, -5}, {2, 0, -5}, {0, 2, -5}, {2, 2, -5}, {-1, 1, 1}},
        {"collinear", {0, 0, -5}, {1, 1, -5}, {2, 2, -5}, {1, 1, -5}, {0, 0, 0}},
        {"one point", {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(TexmapContext3D::BarycentricCoords(c.p, c.a, c.b, c.c), c.expected);
    }
}

// One pixel spans 1/40 camera unit at depth 10 (perspective) and 1/40 unit anywhere
// (orthographic); channel 1 maps two camera units onto one UV unit.
TEST(TexmapContext3D, DerivativesOfTheFacingQuad) {
    for (const std::int32_t projection : {ProjectionPerspective, ProjectionOrthographic}) {
        SCOPED_TRACE(projection);
        QuadScene quad(projection);
        TexmapContext3D context(&quad.scene);
        context.objectIndex = 0;
        context.faceIndex = 0;
        // The pixel of QuadPoint under this camera.
        context.SetSurfacePoint(QuadPoint, ProjectPoint(quad.scene.view, QuadPoint));
        context.CalcDerivatives();
        Point3 dpdx, dpdy;
        context.GetPointDerivatives(dpdx, dpdy);
        ExpectNear(dpdx, {0.025f, 0, 0}, DeltaTolerance);
        ExpectNear(dpdy, {0, 0.025f, 0}, DeltaTolerance);
        ExpectNear(context.GetPointDelta(), {0.025f, 0.025f, 0}, DeltaTolerance);
        ExpectNear(context.GetObjectPointDelta(), {0.025f, 0.025f, 0}, DeltaTolerance);
        ExpectNear(context.GetUVWDelta(1), {0.0125f, 0.0125f, 0}, DeltaTolerance);
        // The probes lie a hundredth of a pixel around the point itself.
        for (std::size_t k = 0; k < 4; ++k) {
            ExpectNear(context.offsetObjectPoints[k], {1.5f, 0.5f, 0.0f}, 1e-3f);
            ExpectNear(context.offsetBary[k], context.bary, 1e-3f);
        }
    }
}

// The plane z = -10 + 0.5 x under the orthographic camera: one pixel in x moves 1/40 in
// x and 1/80 in z.
TEST(TexmapContext3D, DerivativesOfATiltedFace) {
    auto object = std::make_shared<RenderObject>();
    object->vertices = {{-1, -1, -10.5f}, {1, -1, -9.5f}, {0, 1, -10}};
    RenderFace face;
    face.v = {0, 1, 2};
    object->faces = {face};
    object->objectBox = {{-1, -1, -10.5f}, {1, 1, -9.5f}};
    Scene scene;
    scene.Setup(MakeTexmapView(ProjectionOrthographic), {object});
    TexmapContext3D context(&scene);
    context.objectIndex = 0;
    context.faceIndex = 0;
    const Point3 p{0, -0.5f, -10};
    context.SetSurfacePoint(p, ProjectPoint(scene.view, p));
    context.CalcDerivatives();
    Point3 dpdx, dpdy;
    context.GetPointDerivatives(dpdx, dpdy);
    ExpectNear(dpdx, {0.025f, 0, 0.0125f}, DeltaTolerance);
    ExpectNear(dpdy, {0, 0.025f, 0}, DeltaTolerance);
    ExpectNear(context.GetPointDelta(), {0.025f, 0.025f, 0.0125f}, DeltaTolerance);
    ExpectNear(context.GetViewDirection(), {0, 0, -1});
}

// The curvature is half the summed change of the normal across one pixel in x and in y.
// The corner normals of face 0 have equal lengths and interpolate along (0.3 x, 0.3 y, 1),
// camera x and y; at (0.5, -0.5) that vector m has |m|^2 = 1.045, and a move along x or
// along y turns m / |m| by sqrt(0.09 - 0.045^2 / 1.045) / |m| per camera unit. Both turn
// alike, and a pixel is a fortieth of a unit.
TEST(TexmapContext3D, CurvatureFollowsTheNormalField) {
    QuadScene quad;
    TexmapContext3D context = PlaceOnQuad(quad.scene);
    context.CalcDerivatives();
    const double turnPerUnit = std::sqrt(0.09 - 0.045 * 0.045 / 1.045) / std::sqrt(1.045);
    const auto expected = static_cast<float>(turnPerUnit / 40.0);  // 0.0072574
    EXPECT_NEAR(context.GetCurvature(), expected, expected * 0.01f);

    // Equal corner normals: a flat field.
    quad.scene.objects[0]->cornerNormals.assign(6, {0, 0, 1});
    EXPECT_NEAR(context.GetCurvature(), 0.0f, TexmapTolerance);
}

TEST(TexmapContext3D, WithoutDerivativesEveryDeltaIsZero) {
    QuadScene quad;
    TexmapContext3D context = PlaceOnQuad(quad.scene);
    EXPECT_FALSE(context.derivativesValid);
    Point3 dpdx{1, 1, 1}, dpdy{1, 1, 1};
    context.GetPointDerivatives(dpdx, dpdy);
    EXPECT_EQ(dpdx, (Point3{}));
    EXPECT_EQ(dpdy, (Point3{}));
    EXPECT_EQ(context.GetCurvature(), 0.0f);
    EXPECT_EQ(context.GetPointDelta(), (Point3{}));
    EXPECT_EQ(context.GetObjectPointDelta(), (Point3{}));
    EXPECT_EQ(context.GetUVWDelta(1), (Point3{}));
    // Moving the point keeps derivatives that were computed before.
    context.CalcDerivatives();
    context.SetSurfacePoint(QuadPoint, QuadPixel);
    EXPECT_TRUE(context.derivativesValid);
}

TEST(TexmapContext3D, NormalFallbacks) {
    QuadScene quad;
    RenderObject& object = *quad.scene.objects[0];
    TexmapContext3D context = PlaceOnQuad(quad.scene);
    context.bary = {0.5f, 0.5f, 0};
    object.cornerNormals[0] = {1, 0, 0};
    object.cornerNormals[1] = {-1, 0, 0};
    ExpectNear(context.GetNormal(), {1, 0, 0});  // the corners cancel out
    object.cornerNormals.resize(5);              // face 1 lacks its third corner
    context.faceIndex = 1;
    EXPECT_EQ(context.GetNormal(), (Point3{}));
    context.faceIndex = 0;
    object.cornerNormals.clear();
    EXPECT_EQ(context.GetNormal(), (Point3{}));
}

TEST(TexmapContext3D, ViewDirection) {
    QuadScene perspective;
    TexmapContext3D context(&perspective.scene);
    context.point = {0, 0, 0};
    ExpectNear(context.GetViewDirection(), {1, 0, 0});
    context.point = {3, 0, -4};
    ExpectNear(context.GetViewDirection(), {0.6f, 0, -0.8f});
    QuadScene orthographic(ProjectionOrthographic);
    TexmapContext3D flat(&orthographic.scene);
    flat.point = {3, 0, -4};
    EXPECT_EQ(flat.GetViewDirection(), (Point3{0, 0, -1}));
}

TEST(TexmapContext3D, ImageSizeBelowOnePixelGivesZeroScale) {
    struct Case {
        std::int32_t width, height;
        Point2 expectedDelta;
        Point2 expectedUV;  // at pixel (100, 120)
    };
    for (const Case& c : {Case{640, 480, {1 / 640.0f, 1 / 480.0f}, {100 / 640.0f, 0.75f}},
                          Case{0, 480, {0, 1 / 480.0f}, {0, 0.75f}},
                          Case{640, -3, {1 / 640.0f, 0}, {100 / 640.0f, 1}}}) {
        SCOPED_TRACE(c.width);
        SceneView view = MakeTexmapView(ProjectionPerspective);
        view.width = c.width;
        view.height = c.height;
        Scene scene;
        scene.Setup(view, {});
        TexmapContext3D context(&scene);
        context.screenPosition = {100, 120};
        ExpectNear(context.GetScreenUVDelta(), c.expectedDelta);
        ExpectNear(context.GetScreenUV(), c.expectedUV);
    }
}

TEST(TexmapContext3D, BackFaceFlagComesFromTheDerivedData) {
    auto object = MakeQuad();
    std::swap(object->faces[1].v[1], object->faces[1].v[2]);  // face 1 now faces away
    Scene scene;
    scene.Setup(MakeTexmapView(ProjectionPerspective), {object});
    EXPECT_FALSE(PlaceOnQuad(scene, 0).IsBackFace());
    EXPECT_TRUE(PlaceOnQuad(scene, 1).IsBackFace());
}

void ExpectAllFinite(const TexmapContext3D& context) {
    const Point3 values[] = {
        context.GetBarycentricCoords(), context.GetNormal(),           context.GetFaceNormal(),
        context.GetViewDirection(),     context.GetObjectPoint(),      context.GetUVW(1),
        context.GetPointDelta(),        context.GetObjectPointDelta(), context.GetUVWDelta(1)};
    for (const Point3& p : values) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
    EXPECT_TRUE(std::isfinite(context.GetCurvature()));
}

// A zero-area face: weights (0, 0, 0), the fallback normal, and finite derivatives.
TEST(TexmapContext3D, DegenerateFaceGivesCleanAnswers) {
    auto object = MakeQuad();
    object->vertices[1] = {1, 1, 0};  // face 0 collapses onto the diagonal
    Scene scene;
    scene.Setup(MakeTexmapView(ProjectionPerspective), {object});
    TexmapContext3D context = PlaceOnQuad(scene, 0);
    EXPECT_EQ(context.GetBarycentricCoords(), (Point3{}));
    EXPECT_EQ(context.GetNormal(), (Point3{1, 0, 0}));
    EXPECT_EQ(context.GetUVW(1), (Point3{}));
    context.CalcDerivatives();
    ExpectAllFinite(context);
    EXPECT_EQ(context.GetCurvature(), 0.0f);
}

// A context that names no object or face (or has no scene) answers neutral values.
TEST(TexmapContext3D, NoSurfaceGivesNeutralAnswers) {
    QuadScene quad;
    struct Case {
        const Scene* scene;
        std::int32_t object, face;
    };
    for (const Case& c : {Case{&quad.scene, -1, -1}, Case{&quad.scene, 0, 2},
                          Case{&quad.scene, 1, 0}, Case{&quad.scene, 0, -1}, Case{nullptr, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.object << " " << c.face);
        TexmapContext3D context(c.scene);
        context.objectIndex = c.object;
        context.faceIndex = c.face;
        context.SetSurfacePoint(QuadPoint, QuadPixel);
        context.CalcDerivatives();
        EXPECT_EQ(context.GetBarycentricCoords(), (Point3{}));
        EXPECT_FALSE(context.IsBackFace());
        EXPECT_EQ(context.GetMaterialID(), 0);
        EXPECT_EQ(context.GetFaceNormal(), (Point3{}));
        EXPECT_EQ(context.GetNormal(), (Point3{}));
        EXPECT_EQ(context.GetUVW(1), (Point3{}));
        ExpectAllFinite(context);
        if (c.object != 0 || c.scene == nullptr) {
            EXPECT_EQ(context.GetCameraToObject(), IdentityMatrix);
            EXPECT_EQ(context.GetObjectToCamera(), IdentityMatrix);
            EXPECT_TRUE(context.GetObjectBox().IsEmpty());
        }
    }
}

TEST(TexmapContext3D, ObjectWithoutDerivedDataRaisesNoState) {
    Scene scene;
    scene.objects.push_back(MakeQuad());  // never set up: no derived data
    scene.objectCount = 1;
    TexmapContext3D context(&scene);
    context.objectIndex = 0;
    context.faceIndex = 0;
    EXPECT_THROW(context.IsBackFace(), std::future_error);
    EXPECT_THROW(context.GetFaceNormal(), std::future_error);
    EXPECT_THROW(context.CalcDerivatives(), std::future_error);
}

}  // namespace
}  // namespace Lnt4Lib
