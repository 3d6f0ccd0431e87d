#include "modifiers/map_channel_normals.h"

#include <mesh.h>
#include <mnmesh.h>

std::vector<MapChannelSegment> MapChannelNormalSegments(Mesh& mesh, int channel, float length) {
    std::vector<MapChannelSegment> segments;
    const int faceCount = mesh.getNumFaces();
    if (!mesh.mapSupport(channel) || mesh.getNumMapFaces(channel) != faceCount) return segments;
    const TVFace* mapFaces = mesh.mapFaces(channel);
    const UVVert* mapVerts = mesh.mapVerts(channel);
    const int mapVertCount = mesh.getNumMapVerts(channel);
    if (!mapFaces || !mapVerts) return segments;
    for (int f = 0; f < faceCount; ++f)
        for (int k = 0; k < 3; ++k) {
            const int vertex = static_cast<int>(mesh.faces[static_cast<std::size_t>(f)].v[k]);
            const int mapVertex = static_cast<int>(mapFaces[f].t[k]);
            if (vertex < 0 || vertex >= mesh.getNumVerts() || mapVertex < 0 ||
                mapVertex >= mapVertCount)
                continue;
            const Point3 p = mesh.getVert(vertex);
            segments.push_back({p, p + mapVerts[mapVertex] * length});
        }
    return segments;
}

std::vector<MapChannelSegment> MapChannelNormalSegments(MNMesh& mesh, int channel, float length) {
    std::vector<MapChannelSegment> segments;
    MNMap* map = mesh.M(channel);
    if (!map || map->GetFlag(MN_DEAD) || map->FNum() != mesh.FNum()) return segments;
    for (int f = 0; f < mesh.FNum(); ++f) {
        const MNFace& face = *mesh.F(f);
        const MNMapFace& mapFace = *map->F(f);
        if (mapFace.deg != face.deg) continue;
        for (int k = 0; k < face.deg; ++k) {
            const MNVert* vertex = mesh.V(face.vtx[static_cast<std::size_t>(k)]);
            const UVVert* mapVertex = map->V(mapFace.tv[static_cast<std::size_t>(k)]);
            if (!vertex || !mapVertex) continue;
            segments.push_back({vertex->p, vertex->p + *mapVertex * length});
        }
    }
    return segments;
}

Box3 MapChannelSegmentsBox(const std::vector<MapChannelSegment>& segments, const Matrix3* tm) {
    Box3 box;
    for (const MapChannelSegment& s : segments) {
        box += tm ? s.from * *tm : s.from;
        box += tm ? s.to * *tm : s.to;
    }
    return box;
}
