#pragma once
// The normals a normal copy wrote into a map channel, as viewport segments: from each face
// corner's vertex along the corner's map vertex, scaled by the display length.

#include <vector>

#include <box3.h>
#include <matrix3.h>

class Mesh;
class MNMesh;

// One drawn normal, in object space.
struct MapChannelSegment {
    Point3 from;
    Point3 to;
};

// None unless the channel is supported with one map face per face. Corners whose map vertex
// is missing are skipped.
std::vector<MapChannelSegment> MapChannelNormalSegments(Mesh& mesh, int channel, float length);
// None unless the channel exists with one map face per face; a face whose map face has
// another degree is skipped.
std::vector<MapChannelSegment> MapChannelNormalSegments(MNMesh& mesh, int channel, float length);
// Both ends of every segment, through tm when given.
Box3 MapChannelSegmentsBox(const std::vector<MapChannelSegment>& segments, const Matrix3* tm);
