#include "modifiers/normal_copy.h"

#include <cstddef>

#include <mesh.h>
#include <mnmesh.h>

namespace {

int Degree(MeshNormalSpec& /*spec*/, int /*face*/) {
    return 3;
}
int Degree(MNNormalSpec& spec, int face) {
    return spec.Face(face).GetDegree();
}

// Walks the corners of both in step; map[d] is the source normal of destination normal d.
template <class Src, class Dst>
bool BuildNormalMap(Src& source, Dst& dest, std::vector<int>& map) {
    const int count = dest.GetNumNormals();
    if (source.GetNumNormals() != count) return false;
    map.assign(static_cast<std::size_t>(count), -1);
    const int sourceFaces = source.GetNumFaces();
    const int destFaces = dest.GetNumFaces();
    int sf = 0;
    int sk = 0;
    int sourceDegree = sourceFaces > 0 ? Degree(source, 0) : 0;
    for (int df = 0; df < destFaces; ++df) {
        auto& destFace = dest.Face(df);
        const int destDegree = Degree(dest, df);
        for (int dk = 0; dk < destDegree; ++dk) {
            while (sf < sourceFaces && sk >= sourceDegree) {
                ++sf;
                sk = 0;
                sourceDegree = sf < sourceFaces ? Degree(source, sf) : 0;
            }
            if (sf >= sourceFaces) return false;
            const int d = destFace.GetNormalID(dk);
            const int s = source.GetNormalIndex(sf, sk);
            ++sk;
            if (d < 0 || d >= count) return false;
            int& slot = map[static_cast<std::size_t>(d)];
            if (slot == -1)
                slot = s;
            else if (slot != s)
                return false;
        }
    }
    return true;
}

// Blends every destination normal once (at its first corner) toward its source normal,
// into out[d], or into the destination's own normals when out is null.
template <class Src, class Dst>
void ApplyNormals(Src& source, Dst& dest, std::vector<int>& map, float blend, Point3* out) {
    const int faces = dest.GetNumFaces();
    const int mapped = static_cast<int>(map.size());
    const int sourceCount = source.GetNumNormals();
    for (int f = 0; f < faces; ++f) {
        auto& face = dest.Face(f);
        const int degree = Degree(dest, f);
        for (int k = 0; k < degree; ++k) {
            face.SetSpecified(k);
            const int d = face.GetNormalID(k);
            if (d < 0 || d >= mapped || d >= dest.GetNumNormals()) continue;
            int& s = map[static_cast<std::size_t>(d)];
            if (s < 0 || s >= sourceCount) continue;
            Point3& own = dest.Normal(d);
            const Point3 c = own;
            const Point3 n = source.Normal(s);
            (out ? out[d] : own) = c + (n - c) * blend;
            s = -1;
        }
    }
    for (int i = 0; i < dest.GetNumNormals(); ++i)
        dest.SetNormalExplicit(i, true);
}

// The channel's vertices, one per normal with the normal faces' corners, or null.
Point3* PrepareChannel(Mesh& mesh, MeshNormalSpec& dest, int channel) {
    const int nf = mesh.getNumFaces();
    if (dest.GetNumFaces() != nf) return nullptr;
    mesh.setMapSupport(channel, TRUE);
    mesh.setNumMapFaces(channel, nf, FALSE);
    mesh.setNumMapVerts(channel, dest.GetNumNormals(), FALSE);
    TVFace* tf = mesh.mapFaces(channel);
    UVVert* tv = mesh.mapVerts(channel);
    if ((nf > 0 && tf == nullptr) || (dest.GetNumNormals() > 0 && tv == nullptr)) return nullptr;
    for (int f = 0; f < nf; ++f)
        for (int k = 0; k < 3; ++k)
            tf[f].t[k] = static_cast<DWORD>(dest.GetNormalIndex(f, k));
    return tv;
}

Point3* PrepareChannel(MNMesh& mesh, MNNormalSpec& dest, int channel) {
    const int nf = mesh.FNum();
    if (dest.GetNumFaces() != nf) return nullptr;
    if (channel >= mesh.MNum()) mesh.SetMapNum(channel + 1);
    mesh.InitMap(channel);
    MNMap* map = mesh.M(channel);
    if (map == nullptr || map->FNum() != nf) return nullptr;
    map->setNumVerts(dest.GetNumNormals());
    for (int f = 0; f < nf; ++f) {
        MNMapFace* mf = map->F(f);
        if (mf == nullptr || mf->deg != dest.Face(f).GetDegree()) return nullptr;
        for (int k = 0; k < mf->deg; ++k)
            mf->tv[static_cast<std::size_t>(k)] = dest.GetNormalIndex(f, k);
    }
    return dest.GetNumNormals() > 0 ? map->V(0) : map->v.data();
}

template <class M, class Src, class Dst>
bool CopyNormals(M& mesh, Src& source, Dst& dest, std::vector<int>& map,
                 const NormalCopySettings& settings) {
    if (!BuildNormalMap(source, dest, map)) return false;
    if (settings.mapchEnable) {
        if (Point3* out = PrepareChannel(mesh, dest, settings.channel)) {
            ApplyNormals(source, dest, map, settings.mapchBlend, out);
            if (!settings.geomEnable) return true;
            BuildNormalMap(source, dest, map);
        }
    }
    if (settings.geomEnable) ApplyNormals(source, dest, map, settings.geomBlend, nullptr);
    return true;
}

}  // namespace

bool CopyPolyNormalsToPoly(MNMesh& mesh, MNNormalSpec& source, MNNormalSpec& dest,
                           std::vector<int>& map, const NormalCopySettings& settings) {
    return CopyNormals(mesh, source, dest, map, settings);
}

bool CopyTriNormalsToPoly(MNMesh& mesh, MeshNormalSpec& source, MNNormalSpec& dest,
                          std::vector<int>& map, const NormalCopySettings& settings) {
    return CopyNormals(mesh, source, dest, map, settings);
}

bool CopyPolyNormalsToTri(Mesh& mesh, MNNormalSpec& source, MeshNormalSpec& dest,
                          std::vector<int>& map, const NormalCopySettings& settings) {
    return CopyNormals(mesh, source, dest, map, settings);
}

bool CopyTriNormalsToTri(Mesh& mesh, MeshNormalSpec& source, MeshNormalSpec& dest,
                         std::vector<int>& map, const NormalCopySettings& settings) {
    return CopyNormals(mesh, source, dest, map, settings);
}
