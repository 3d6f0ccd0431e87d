#include "modifiers/camera_path_display.h"

#include <algorithm>
#include <array>

#include <gfx.h>

#include "modifiers/switch_point_deformer.h"

namespace {

float SampleParameter(int j) {
    return static_cast<float>(j) * 0.01f;
}

// A turn between the last run and the next step: their directions are more than about
// 2.6 degrees apart. A run or step of no length never counts as a turn.
bool TurnsAway(const Point3& run, const Point3& step) {
    return DotProd(run, step) < 0.999f * Length(run) * Length(step);
}

void DrawPolyline(GraphicsWindow& gw, std::vector<Point3>& points, bool closed) {
    gw.polyline(static_cast<int>(points.size()), points.data(), nullptr, nullptr, closed ? 1 : 0,
                nullptr);
}

// Pieces of at most MaxPathPolylinePoints points; each piece starts where the last ended.
void DrawInPieces(GraphicsWindow& gw, const std::vector<Point3>& points) {
    const std::size_t step = MaxPathPolylinePoints - 1;
    for (std::size_t start = 0; start + 1 < points.size(); start += step) {
        const std::size_t end = std::min(start + step, points.size() - 1);
        std::vector<Point3> piece(points.begin() + static_cast<std::ptrdiff_t>(start),
                                  points.begin() + static_cast<std::ptrdiff_t>(end) + 1);
        DrawPolyline(gw, piece, false);
    }
}

}  // namespace

std::vector<Point3> SampleCornerPath(const PerspectiveDeformer& deformer, int segment, int corner,
                                     float aspect) {
    const auto cornerAt = [&](int j) {
        return GetSWPointFrameCorners(deformer.EvaluatePath(segment, SampleParameter(j)),
                                      aspect)[static_cast<std::size_t>(corner)];
    };
    // The last entry is the open slot: each sample overwrites it, and a kept sample stays
    // while a new open slot follows.
    std::vector<Point3> points{cornerAt(0)};
    points.push_back(cornerAt(1));
    for (int j = 2; j < PathSamplesPerSegment; ++j) {
        const Point3 sample = cornerAt(j);
        Point3& open = points.back();
        const Point3 run = open - points[points.size() - 2];
        const Point3 step = sample - open;
        open = sample;
        if (j == PathSamplesPerSegment - 1 || TurnsAway(run, step)) points.push_back(sample);
    }
    points.pop_back();  // the open slot after the last kept sample
    return points;
}

void DrawPerspectivePath(const PerspectiveDeformer& deformer, GraphicsWindow& gw, int selectedKey,
                         const PathColors& colors, float aspect) {
    const int keyCount = static_cast<int>(deformer.Keys().size());
    for (int i = 0; i < keyCount; ++i) {
        const bool extra = i == keyCount - 1;
        gw.setColor(LINE_COLOR,
                    extra ? colors.extra : (i == selectedKey ? colors.selected : colors.key));
        if (!extra) {
            const std::array<Point3, 4> frame =
                GetSWPointFrameCorners(deformer.EvaluatePath(i, 1.0f), aspect);
            std::vector<Point3> points(frame.begin(), frame.end());
            DrawPolyline(gw, points, true);
        }
        for (int corner = 0; corner < 4; ++corner)
            DrawInPieces(gw, SampleCornerPath(deformer, i, corner, aspect));
    }
}

void AddPerspectivePathToBox(const PerspectiveDeformer& deformer, const Matrix3& cameraTM,
                             float aspect, Box3& box) {
    const int keyCount = static_cast<int>(deformer.Keys().size());
    for (int i = 0; i < keyCount; ++i)
        for (int j = 0; j < PathSamplesPerSegment; ++j)
            for (const Point3& corner :
                 GetSWPointFrameCorners(deformer.EvaluatePath(i, SampleParameter(j)), aspect))
                box += corner * cameraTM;
}
