#pragma once
// The normals a normal copy wrote into a map channel, as viewport segments: from each face
// corner's vertex along the corner's map vertex, scaled by the display length.

#include <vector>

#include "host/scene/normal_display.h"

class Mesh;
class MNMesh;

// None unless the channel is supported with one map face per face. Corners whose map vertex
// is missing are skipped.
std::vector<host::NormalSegment> MapChannelNormalSegments(Mesh& mesh, int channel, float length);
// None unless the channel exists with one map face per face; a face whose map face has
// another degree is skipped.
std::vector<host::NormalSegment> MapChannelNormalSegments(MNMesh& mesh, int channel, float length);
