#include "host/scene/adj_edge_list.h"

int MEdge::EdgeIndex(const Face* faces, int side) const {
    if (faces == nullptr || side < 0 || side > 1 || f[side] == UNDEFINED) return -1;
    return faces[f[side]].GetEdgeIndex(v[0], v[1]);
}

bool MEdge::OtherFace(DWORD face, DWORD& other) const {
    if (f[0] == face) return other = f[1], true;
    if (f[1] == face) return other = f[0], true;
    return false;
}

AdjEdgeList::AdjEdgeList(const Mesh& mesh) : nverts(mesh.getNumVerts()) {
    list.resize(static_cast<std::size_t>(nverts));
    for (int fi = 0; fi < mesh.getNumFaces(); ++fi) {
        const Face& face = mesh.faces[static_cast<std::size_t>(fi)];
        for (int e = 0; e < 3; ++e) {
            DWORD a = face.v[e], b = face.v[(e + 1) % 3];
            // Faces with corners outside the vertex list add no edges.
            if (a >= static_cast<DWORD>(nverts) || b >= static_cast<DWORD>(nverts) || a == b)
                continue;
            int found = FindEdge(a, b);
            if (found >= 0) {
                MEdge& edge = edges[static_cast<std::size_t>(found)];
                // A third face on one edge (non-manifold) keeps the first two.
                if (edge.f[1] == UNDEFINED) edge.f[1] = static_cast<DWORD>(fi);
                continue;
            }
            MEdge edge;
            edge.v[0] = a;
            edge.v[1] = b;
            edge.f[0] = static_cast<DWORD>(fi);
            int index = static_cast<int>(edges.size());
            edges.push_back(edge);
            list[a].push_back(index);
            list[b].push_back(index);
        }
    }
}

int AdjEdgeList::FindEdge(DWORD v0, DWORD v1) const {
    if (v0 >= list.size()) return -1;
    for (int index : list[v0]) {
        const MEdge& e = edges[static_cast<std::size_t>(index)];
        if ((e.v[0] == v0 && e.v[1] == v1) || (e.v[0] == v1 && e.v[1] == v0)) return index;
    }
    return -1;
}
