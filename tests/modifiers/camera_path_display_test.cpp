#include "modifiers/camera_path_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "host/scene/host_viewport.h"
#include "modifiers/switch_point_deformer.h"

namespace camera_path_display_test {
namespace {

constexpr float Aspect = 1.5f;

PerspectiveDeformer Built(std::vector<SWPointValues> values, float smoothing) {
    CameraState camera;
    camera.fov = static_cast<float>(std::numbers::pi / 4.0);
    PerspectiveDeformer d;
    d.Build(0, values, camera, Matrix3(), smoothing, Point2());
    return d;
}

SWPointValues Point(float range, float fovDeg, float twistDeg = 0.0f) {
    SWPointValues v;
    v.rangeValue = range;
    v.fov = fovDeg;
    v.twist = twistDeg;
    return v;
}

Point3 CornerAt(const PerspectiveDeformer& d, int segment, int corner, int j) {
    return GetSWPointFrameCorners(d.EvaluatePath(segment, j * 0.01f), Aspect)[corner];
}

// Distance of p from the line through a and b.
float OffLine(const Point3& p, const Point3& a, const Point3& b) {
    const Point3 ab = b - a;
    const float t = DotProd(p - a, ab) / DotProd(ab, ab);
    return Length(p - (a + ab * t));
}

// Without falloff every stretch is straight: a corner's path is its two ends.
TEST(SampleCornerPath, AStraightStretchKeepsItsEnds) {
    const PerspectiveDeformer d = Built({Point(100, 45), Point(100, 20)}, 0.0f);
    for (int segment = 0; segment < 3; ++segment)
        for (int corner = 0; corner < 4; ++corner) {
            SCOPED_TRACE(segment * 10 + corner);
            const std::vector<Point3> points = SampleCornerPath(d, segment, corner, Aspect);
            ASSERT_EQ(points.size(), 2u);
            EXPECT_EQ(points[0], CornerAt(d, segment, corner, 0));
            EXPECT_EQ(points[1], CornerAt(d, segment, corner, 100));
        }
}

// A rounded corner keeps more samples, all taken from the path, and what it leaves out
// lies close to the line drawn in its place.
TEST(SampleCornerPath, ARoundedCornerKeepsSamplesWhereThePathTurns) {
    const PerspectiveDeformer d = Built({Point(100, 45), Point(100, 10)}, 1.0f);
    const std::vector<Point3> points = SampleCornerPath(d, 1, 2, Aspect);
    ASSERT_GT(points.size(), 2u);
    std::vector<Point3> samples;
    for (int j = 0; j <= 100; ++j)
        samples.push_back(CornerAt(d, 1, 2, j));
    EXPECT_EQ(points.front(), samples.front());
    EXPECT_EQ(points.back(), samples.back());
    std::size_t next = 0;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        while (next < samples.size() && !(samples[next] == points[k]))
            ++next;
        ASSERT_LT(next, samples.size()) << "kept point " << k << " is no sample in order";
        const std::size_t from = next;
        while (next < samples.size() && !(samples[next] == points[k + 1]))
            ++next;
        ASSERT_LT(next, samples.size());
        const float chord = Length(points[k + 1] - points[k]);
        for (std::size_t j = from + 1; j < next; ++j)
            EXPECT_LT(OffLine(samples[j], points[k], points[k + 1]), 0.05f * chord + 1e-3f) << j;
    }
}

// A spiralling corner (ten turns of twist over one stretch) keeps many points: they are
// drawn as polylines of at most 32 points, each starting where the last ended.
TEST(DrawPerspectivePath, LongCornerPathsAreDrawnInJoinedPieces) {
    const PerspectiveDeformer d = Built({Point(100, 45, 3600.0f), Point(100, 45)}, 0.0f);
    const std::vector<Point3> points = SampleCornerPath(d, 1, 0, Aspect);
    ASSERT_GT(points.size(), 40u);

    host::HostGraphicsWindow gw;
    const PathColors colors{Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1)};
    DrawPerspectivePath(d, gw, -1, colors, Aspect);
    // Key 1's drawing: its closed frame, then the corner paths of segment 1, corner 0 first.
    const std::vector<host::HostGraphicsWindow::Polyline>& drawn = gw.DrawnPolylines();
    std::size_t at = 0;
    int frames = 0;
    for (; at < drawn.size() && frames < 2; ++at)
        frames += drawn[at].closed ? 1 : 0;
    std::vector<Point3> joined;
    for (; at < drawn.size() && joined.size() < points.size(); ++at) {
        const host::HostGraphicsWindow::Polyline& piece = drawn[at];
        ASSERT_FALSE(piece.closed);
        ASSERT_LE(piece.points.size(), 32u);
        if (!joined.empty()) {
            EXPECT_EQ(piece.points.front(), joined.back());
        }
        joined.insert(joined.end(), piece.points.begin() + (joined.empty() ? 0 : 1),
                      piece.points.end());
        EXPECT_EQ(piece.color, colors.key);
    }
    EXPECT_EQ(joined, points);
}

}  // namespace
}  // namespace camera_path_display_test
