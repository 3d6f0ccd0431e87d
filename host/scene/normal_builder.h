#pragma once
// The normal building shared by the triangle and polygon normal specifications: corners
// in face order, each with a normal index and a specified mark.

#include <cstdint>
#include <vector>

#include "host/base/geom.h"
#include "host/base/large_pages.h"
#include "host/base/win_types.h"

namespace host {

struct CornerNormals {
    // The mesh: faceStart has one entry per face plus one; corners are in face order.
    std::vector<int> faceStart;
    std::vector<int> cornerVert;
    std::vector<DWORD> faceSmooth;
    std::vector<Point3> faceNormalSum;  // area-weighted, not normalised
    int numVerts = 0;
    // The specified normals, read and rewritten.
    std::vector<int> cornerNormal;  // -1 = unset
    std::vector<std::uint8_t> cornerSpecified;
    std::vector<Point3, LargeListAllocator<Point3>> normals;
    std::vector<bool> explicitNormal;
};

// Keeps the normals of specified corners, gives every other corner a normal shared by
// the corners at its vertex whose faces share a smoothing group (transitively), and sets
// each normal that is not explicit to the normalised sum of its faces' normals. Normals
// are numbered in order of their first corner.
void BuildMissingNormals(CornerNormals& c);

}  // namespace host
