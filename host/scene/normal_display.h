#pragma once
// How the host shows specified normals in a viewport: one segment per distinct (vertex,
// normal) pair of the face corners, from the vertex along the normal by the display length,
// drawn in the normal colour with the graphics window's transform.

#include <span>
#include <utility>
#include <vector>

#include "host/base/box3.h"
#include "host/base/geom.h"

class GraphicsWindow;
class Matrix3;

namespace host {

inline constexpr float DefaultNormalDisplayLength = 10.0f;
// The colour of displayed normals (blue).
Point3 NormalDisplayColor();

struct NormalSegment {
    Point3 from;  // object space
    Point3 to;
};

// corners: (vertex index, normal index) per face corner; pairs naming a vertex or normal
// outside the lists are skipped, and each distinct pair gives one segment.
std::vector<NormalSegment> MakeNormalSegments(const std::vector<std::pair<int, int>>& corners,
                                              std::span<const Point3> positions,
                                              std::span<const Point3> normals, float length);
void DrawNormalSegments(GraphicsWindow* gw, const std::vector<NormalSegment>& segments);
// Both ends of every segment, through tm when given.
Box3 NormalSegmentsBox(const std::vector<NormalSegment>& segments, const Matrix3* tm);

}  // namespace host
