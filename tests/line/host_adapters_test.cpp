// The adapters through which the engine reads host maps, curves and bitmaps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/texmap_context.h"
#include "frame/lnt4_lib_shade_context.h"
#include "host/render/bitmap.h"
#include "host/shade/constant_color_map.h"
#include "host/shade/curve_ctl.h"
#include "line/line_effect_raster_for_bitmap.h"
#include "line/lnt4_curve_interface_for_max.h"
#include "line/max_texmap_interface.h"

namespace {

using Lnt4Lib::ColorFloat;

// An engine context whose every answer the test sets.
class FakeTexmapContext : public Lnt4Lib::TexmapContext {
public:
    std::int32_t GetProjectionType() const override { return projection; }
    bool IsBackFace() const override { return backFace; }
    Lnt4Lib::Point3 GetBarycentricCoords() const override { return {}; }
    std::int32_t GetMaterialID() const override { return 0; }
    std::int32_t GetFaceIndex() const override { return 7; }
    std::int32_t GetObjectIndex() const override { return 0; }
    Lnt4Lib::Point3 GetNormal() const override { return normal; }
    Lnt4Lib::Point3 GetFaceNormal() const override { return normal; }
    Lnt4Lib::Point3 GetCameraPosition() const override { return {}; }
    Lnt4Lib::Point3 GetViewDirection() const override { return view; }
    Lnt4Lib::Point3 GetPoint() const override { return point; }
    Lnt4Lib::Point3 GetObjectPoint() const override { return objectPoint; }
    Lnt4Lib::Box3 GetObjectBox() const override { return objectBox; }
    Lnt4Lib::Point3 GetUVW(std::int32_t channel) const override {
        return {static_cast<float>(channel), 0, 0};
    }
    Lnt4Lib::Point2 GetScreenUV() const override { return {}; }
    Lnt4Lib::Point2 GetScreenUVDelta() const override { return {}; }
    Lnt4Lib::Point2 GetScreenPosition() const override { return screen; }
    float GetCurvature() const override { return 0.0f; }
    void GetPointDerivatives(Lnt4Lib::Point3& dpdx, Lnt4Lib::Point3& dpdy) const override {
        dpdx = dpdy = {};
    }
    Lnt4Lib::Point3 GetPointDelta() const override { return {3, 4, 0}; }
    Lnt4Lib::Point3 GetObjectPointDelta() const override { return objectDelta; }
    Lnt4Lib::Point3 GetUVWDelta(std::int32_t) const override { return {}; }
    const Lnt4Lib::AffineMatrix& GetCameraToWorld() const override { return cameraToWorld; }
    const Lnt4Lib::AffineMatrix& GetWorldToCamera() const override { return worldToCamera; }
    const Lnt4Lib::AffineMatrix& GetObjectToCamera() const override { return objectToCamera; }
    const Lnt4Lib::AffineMatrix& GetCameraToObject() const override { return cameraToObject; }

    std::int32_t projection = 0;
    bool backFace = false;
    Lnt4Lib::Point3 normal{0, 0, 1};
    Lnt4Lib::Point3 view{0, 0, -1};
    Lnt4Lib::Point3 point;
    Lnt4Lib::Point3 objectPoint;
    Lnt4Lib::Point3 objectDelta;
    Lnt4Lib::Box3 objectBox;
    Lnt4Lib::Point2 screen;
    Lnt4Lib::AffineMatrix cameraToWorld;
    Lnt4Lib::AffineMatrix worldToCamera;
    Lnt4Lib::AffineMatrix objectToCamera;
    Lnt4Lib::AffineMatrix cameraToObject;
};

void ExpectNear(const Point3& actual, const Point3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST(Lnt4CurveInterfacForMax, LooksUpBetweenSamplesAndClampsOutside) {
    // A tent: corners at (0, 0), (0.5, 1) and (1, 0), joined by straight lines.
    host::Curve curve;
    curve.SetNumPts(3);
    const float xs[] = {0.0f, 0.5f, 1.0f};
    const float ys[] = {0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        CurvePoint p;
        p.p = Point2(xs[i], ys[i]);
        p.flags = CURVEP_CORNER;
        curve.SetPoint(0, i, &p, FALSE, FALSE);
    }
    const auto table = MakeCurveInterface(&curve, 0);
    const float sample127 = 2.0f * 127.0f / 255.0f;  // on the rising side
    struct Case {
        const char* name;
        float x;
        float expected;
    };
    const Case cases[] = {
        {"sample 0", 0.0f, 0.0f},
        {"between samples 127 and 128, not the peak", 0.5f, sample127},
        {"x = 1 is sample 255", 1.0f, 0.0f},
        {"below 0", -0.1f, 0.0f},
        {"above 1", 1.7f, 0.0f},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {"a quarter", 0.25f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(table->Evaluate(c.x), c.expected, 1e-5f);
    }
}

TEST(MaxTexmapInterface, MonoIsTheMeanOfTheColourWithoutAlpha) {
    host::ConstantColorMap* map = host::NewConstantColorMap(AColor(0.3f, 0.6f, 0.9f, 0.2f));
    const auto texmap = MakeTexmapInterface(map);
    FakeTexmapContext context;
    ColorFloat colour;
    EXPECT_EQ(texmap->EvalColor(colour, context), (ColorFloat{0.3f, 0.6f, 0.9f, 0.2f}));
    EXPECT_NEAR(texmap->EvalMono(context), 0.6f, 1e-6f);
    EXPECT_EQ(MakeTexmapInterface(nullptr), nullptr);
    map->DeleteThis();
}

// The host's common storage types, each with half a step of its channels and the float's
// rounding: float storage is used in place, the others through the bitmap's conversions.
struct Storage {
    int type;
    float tolerance;
};
constexpr Storage Storages[] = {{BMM_FLOAT_RGBA_32, 0.0f},
                                {BMM_TRUE_64, 0.5f / 65535.0f + 1e-6f},
                                {BMM_TRUE_32, 0.5f / 255.0f + 1e-6f}};

void ExpectNear(const BMM_Color_fl& got, const BMM_Color_fl& want, float tolerance) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
    EXPECT_NEAR(got.a, want.a, tolerance);
}

TEST(LineEffectRasterForBitmap, MovesAtMostTheBitmapWidth) {
    for (const Storage& storage : Storages) {
        SCOPED_TRACE(storage.type);
        Bitmap bitmap(4, 2, storage.type);
        LineEffectRasterForBitmap raster(&bitmap);
        EXPECT_EQ(raster.GetWidth(), 4);
        EXPECT_EQ(raster.GetHeight(), 2);
        std::vector<ColorFloat> row(6);
        for (std::size_t x = 0; x < row.size(); ++x)
            row[x] = {0.2f * static_cast<float>(x), 0, 0, 1};
        raster.WriteRow(1, row);
        ExpectNear(bitmap.Pixel(3, 1), BMM_Color_fl{0.6f, 0, 0, 1}, storage.tolerance);
        EXPECT_EQ(bitmap.Pixel(3, 0), BMM_Color_fl{});  // other rows untouched

        std::vector<ColorFloat> read(6, ColorFloat{9, 9, 9, 9});
        raster.ReadRow(1, read);
        EXPECT_NEAR(read[3].r, 0.6f, storage.tolerance);
        EXPECT_EQ(read[3].a, 1.0f);
        EXPECT_EQ(read[4], (ColorFloat{9, 9, 9, 9}));  // beyond the width: untouched
    }
}

TEST(LineEffectRasterForBitmap, ListedPixelsLeaveTheRestOfTheRow) {
    for (const Storage& storage : Storages) {
        SCOPED_TRACE(storage.type);
        Bitmap bitmap(8, 1, storage.type);
        bitmap.Fill({0.5f, 0.5f, 0.5f, 0.5f});
        const BMM_Color_fl before = bitmap.Pixel(0, 0);
        LineEffectRasterForBitmap raster(&bitmap);
        const std::vector<ColorFloat> row(8, ColorFloat{1, 0, 0, 1});
        const std::int32_t listed[] = {3, 7};
        raster.WritePixels(0, row, listed);
        for (int x = 0; x < 8; ++x) {
            SCOPED_TRACE(x);
            const bool written = x == 3 || x == 7;
            EXPECT_EQ(bitmap.Pixel(x, 0), (written ? BMM_Color_fl{1, 0, 0, 1} : before));
        }
        std::vector<ColorFloat> read(8);
        const std::int32_t readListed[] = {7};
        raster.ReadPixels(0, read, readListed);
        EXPECT_EQ(read[7], (ColorFloat{1, 0, 0, 1}));
        EXPECT_EQ(read[3], ColorFloat{});
    }
}

TEST(LineEffectRasterForBitmap, WithoutStorageNothingMoves) {
    Bitmap bitmap;
    LineEffectRasterForBitmap raster(&bitmap);
    EXPECT_EQ(raster.GetWidth(), 0);
    EXPECT_EQ(raster.GetHeight(), 0);
    std::vector<ColorFloat> row(2, ColorFloat{5, 5, 5, 5});
    raster.ReadRow(0, row);
    raster.WriteRow(0, row);
    EXPECT_EQ(row[0], (ColorFloat{5, 5, 5, 5}));
}

TEST(Lnt4LibShadeContext, ObjectPointRelativeToTheBox) {
    FakeTexmapContext context;
    context.objectBox = {{0, 0, 2}, {2, 4, 2}};  // flat in z
    context.objectPoint = {1, 1, 2};
    context.objectDelta = {1, 2, 3};
    Lnt4LibShadeContext sc(context, 0);
    ExpectNear(sc.PObjRelBox(), Point3(0.0f, -0.5f, 0.0f));
    ExpectNear(sc.DPObjRelBox(), Point3(1.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(sc.RayDiam(), 5.0f);
}

TEST(Lnt4LibShadeContext, RefractionBendsByTheSideAndReflectsWhenTotal) {
    struct Case {
        const char* name;
        bool backFace;
        Point3 view;
        Point3 expected;
    };
    const Case cases[] = {
        {"from the front, 1 / 1.5", false, Point3(0.6f, 0, -0.8f),
         Point3(0.4f, 0, -std::sqrt(0.84f))},
        {"from behind, 1.5", true, Point3(0.6f, 0, -0.8f), Point3(0.9f, 0, -std::sqrt(0.19f))},
        {"grazing from behind reflects", true, Point3(0.8f, 0, -0.6f), Point3(0.8f, 0, 0.6f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTexmapContext context;
        context.backFace = c.backFace;
        context.view = {c.view.x, c.view.y, c.view.z};
        Lnt4LibShadeContext sc(context, 0);
        EXPECT_EQ(sc.backFace, c.backFace ? TRUE : FALSE);
        ExpectNear(sc.RefractVector(1.5f), c.expected);
    }
}

TEST(Lnt4LibShadeContext, FrameConversionsUseTheEngineMatrices) {
    FakeTexmapContext context;
    context.cameraToWorld.T = {0, 0, 10};
    context.worldToCamera.T = {0, 0, -10};
    context.cameraToObject.X = {2, 0, 0};
    context.objectToCamera.X = {0.5f, 0, 0};
    Lnt4LibShadeContext sc(context, 0);
    const Point3 p(1, 1, 1);
    ExpectNear(sc.PointTo(p, REF_WORLD), Point3(1, 1, 11));
    ExpectNear(sc.VectorTo(p, REF_WORLD), p);
    ExpectNear(sc.PointTo(p, REF_OBJECT), Point3(2, 1, 1));
    ExpectNear(sc.PointFrom(p, REF_WORLD), Point3(1, 1, -9));
    ExpectNear(sc.VectorFrom(p, REF_OBJECT), Point3(0.5f, 1, 1));
    ExpectNear(sc.PointTo(p, REF_CAMERA), p);
}

TEST(Lnt4LibShadeContext, ScreenPositionSplitsIntoPixelAndOffset) {
    FakeTexmapContext context;
    context.screen = {12.75f, -1.5f};
    Lnt4LibShadeContext sc(context, 0);
    EXPECT_EQ(sc.ScreenCoord(), IPoint2(12, -1));
    const Point2 within = sc.SurfacePtScreen();
    EXPECT_FLOAT_EQ(within.x, 0.75f);
    EXPECT_FLOAT_EQ(within.y, -0.5f);
    sc.SetNormal(Point3(1, 0, 0));
    ExpectNear(sc.Normal(), Point3(1, 0, 0));
    ExpectNear(sc.OrigNormal(), Point3(0, 0, 1));
}

}  // namespace
