#pragma once
// The edges of a triangle mesh, each once, with its two end vertices and the faces on
// either side (UNDEFINED where the edge is open).

#include <vector>

#include "host/base/win_types.h"
#include "host/scene/mesh.h"

inline constexpr DWORD UNDEFINED = 0xFFFFFFFF;

class MEdge {
public:
    DWORD f[2] = {UNDEFINED, UNDEFINED};
    DWORD v[2] = {0, 0};

    // The index (0..2) of this edge inside face f[side], or -1.
    int EdgeIndex(const Face* faces, int side) const;
    bool OtherFace(DWORD face, DWORD& other) const;
};

class AdjEdgeList {
public:
    explicit AdjEdgeList(const Mesh& mesh);

    std::vector<MEdge> edges;
    // Per vertex, the indices into edges of the edges that touch it.
    std::vector<std::vector<int>> list;
    int nverts = 0;

    // The edge joining v0 and v1 in either order, or -1.
    int FindEdge(DWORD v0, DWORD v1) const;
};
