#include "host/scene/mn_mesh.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

#include "host/scene/normal_builder.h"
#include "host/scene/viewport.h"

namespace {

std::size_t Count(int n) {
    return static_cast<std::size_t>(n < 0 ? 0 : n);
}

}  // namespace

void MNMap::VAlloc(int n, bool keep) {
    if (!keep) v.clear();
    v.reserve(Count(n));
}

void MNMap::setNumVerts(int n) {
    v.resize(Count(n));
}

void MNMap::setNumFaces(int n) {
    f.resize(Count(n));
}

void MNNormalFace::SetDegree(int d) {
    normalID.assign(Count(d), -1);
    specified.assign(Count(d), false);
}

bool MNNormalSpec::SetNumFaces(int n) {
    if (n < 0) return false;
    faces.resize(Count(n));
    return true;
}

bool MNNormalSpec::SetNumNormals(int n) {
    if (n < 0) return false;
    normals.resize(Count(n));
    explicitN.resize(Count(n), false);
    return true;
}

MNNormalFace& MNNormalSpec::Face(int i) {
    if (i < 0 || i >= GetNumFaces()) throw std::out_of_range("normal face index out of range");
    return faces[Count(i)];
}

Point3& MNNormalSpec::Normal(int i) const {
    if (i < 0 || i >= GetNumNormals()) throw std::out_of_range("normal index out of range");
    return const_cast<Point3&>(normals[Count(i)]);
}

int MNNormalSpec::CornerNormal(int face, int corner) const {
    return face >= 0 && face < GetNumFaces() ? faces[Count(face)].NormalIDOf(corner) : -1;
}

Point3 MNNormalSpec::GetNormal(int face, int corner) const {
    int n = CornerNormal(face, corner);
    return n >= 0 && n < GetNumNormals() ? normals[Count(n)] : Point3();
}

void MNNormalSpec::CheckNormals() {
    if (parent == nullptr) return;
    MNMesh& mesh = *parent;
    const int faceCount = mesh.FNum();
    SetNumFaces(faceCount);
    // Kept with the thread, as the builder's own arrays.
    thread_local host::CornerNormals c;
    c.faceStart.clear();
    c.faceSmooth.clear();
    c.faceNormalSum.clear();
    c.cornerVert.clear();
    c.cornerNormal.clear();
    c.cornerSpecified.clear();
    c.numVerts = mesh.VNum();
    int corner = 0;
    for (int fi = 0; fi < faceCount; ++fi) {
        const MNFace& face = mesh.f[Count(fi)];
        MNNormalFace& nf = faces[Count(fi)];
        if (nf.GetDegree() != face.deg) nf.SetDegree(face.deg);
        c.faceStart.push_back(corner);
        c.faceSmooth.push_back(face.smGroup);
        c.faceNormalSum.push_back(mesh.FaceNormalSum(fi));
        for (int k = 0; k < face.deg; ++k, ++corner) {
            c.cornerVert.push_back(face.vtx[Count(k)]);
            c.cornerNormal.push_back(nf.GetNormalID(k));
            c.cornerSpecified.push_back(nf.GetSpecified(k));
        }
    }
    c.faceStart.push_back(corner);
    c.normals = std::move(normals);
    c.explicitNormal = std::move(explicitN);
    host::BuildMissingNormals(c);
    normals = std::move(c.normals);
    explicitN = std::move(c.explicitNormal);
    corner = 0;
    for (int fi = 0; fi < faceCount; ++fi)
        for (int k = 0; k < faces[Count(fi)].GetDegree(); ++k, ++corner) {
            faces[Count(fi)].SetNormalID(k, c.cornerNormal[Count(corner)]);
            faces[Count(fi)].SetSpecified(k, c.cornerSpecified[Count(corner)] != 0);
        }
    SetFlag(0x02);  // built, as for triangle meshes
}

void MNNormalSpec::ClearAndFree() {
    faces.clear();
    normals.clear();
    explicitN.clear();
    flags = 0;
}

std::vector<host::NormalSegment> MNNormalSpec::DisplaySegments() const {
    if (parent == nullptr) return {};
    std::vector<std::pair<int, int>> corners;
    std::vector<Point3> positions;
    positions.reserve(Count(parent->VNum()));
    for (const MNVert& v : parent->v)
        positions.push_back(v.p);
    const int faceCount = std::min(GetNumFaces(), parent->FNum());
    for (int fi = 0; fi < faceCount; ++fi) {
        const MNFace& face = parent->f[Count(fi)];
        for (int k = 0; k < face.deg; ++k)
            corners.emplace_back(face.vtx[Count(k)], CornerNormal(fi, k));
    }
    return host::MakeNormalSegments(corners, positions, normals, displayLength);
}

void MNNormalSpec::Display(GraphicsWindow* gw) const {
    host::DrawNormalSegments(gw, DisplaySegments());
}

Box3 MNNormalSpec::GetDisplayBox(const Matrix3* tm) const {
    return host::NormalSegmentsBox(DisplaySegments(), tm);
}

MNMesh::MNMesh() : hiddenMaps(Count(NUM_HIDDENMAPS)) {
    for (MNMap& m : hiddenMaps)
        m.SetFlag(MN_DEAD);
}

MNMesh::~MNMesh() = default;

MNMesh::MNMesh(const MNMesh& o)
    : selLevel(o.selLevel),
      v(o.v),
      e(o.e),
      f(o.f),
      maps(o.maps),
      hiddenMaps(o.hiddenMaps),
      vData(o.vData) {
    if (o.normals) {
        normals = std::make_unique<MNNormalSpec>(*o.normals);
        normals->SetParent(this);
    }
}

MNMesh& MNMesh::operator=(const MNMesh& o) {
    if (this == &o) return *this;
    selLevel = o.selLevel;
    v = o.v;
    e = o.e;
    f = o.f;
    maps = o.maps;
    hiddenMaps = o.hiddenMaps;
    vData = o.vData;
    normals.reset();
    if (o.normals) {
        normals = std::make_unique<MNNormalSpec>(*o.normals);
        normals->SetParent(this);
    }
    return *this;
}

int MNMesh::NewVert(const Point3& p) {
    MNVert vert;
    vert.p = p;
    v.push_back(vert);
    for (VertexData& data : vData)
        if (data.supported) data.values.resize(v.size(), 0.0f);
    return VNum() - 1;
}

int MNMesh::NewFace(int deg, const int* vtx, DWORD smGroup, MtlID material) {
    if (deg < 3 || vtx == nullptr) return -1;
    for (int k = 0; k < deg; ++k)
        if (vtx[k] < 0 || vtx[k] >= VNum()) return -1;
    MNFace face;
    face.deg = deg;
    face.vtx.assign(vtx, vtx + deg);
    face.edg.assign(Count(deg), -1);
    face.smGroup = smGroup;
    face.material = material;
    f.push_back(std::move(face));
    return FNum() - 1;
}

void MNMesh::FillInMesh() {
    e.clear();
    std::map<std::pair<int, int>, int> byEnds;
    for (int fi = 0; fi < FNum(); ++fi) {
        MNFace& face = f[Count(fi)];
        face.edg.assign(Count(face.deg), -1);
        for (int k = 0; k < face.deg; ++k) {
            int a = face.vtx[Count(k)], b = face.vtx[Count((k + 1) % face.deg)];
            auto key = std::minmax(a, b);
            auto it = byEnds.find(key);
            if (it == byEnds.end()) {
                MNEdge edge;
                edge.v1 = a;
                edge.v2 = b;
                edge.f1 = fi;
                it = byEnds.emplace(key, ENum()).first;
                e.push_back(edge);
            } else if (e[Count(it->second)].f2 < 0 && e[Count(it->second)].f1 != fi) {
                e[Count(it->second)].f2 = fi;
            }
            face.edg[Count(k)] = it->second;
        }
    }
}

void MNMesh::ClearAll() {
    *this = MNMesh();
}

namespace {

template <typename List>
bool CollectByFlag(const List& items, BitArray& set, DWORD flags, DWORD fmask) {
    set.SetSize(static_cast<int>(items.size()));
    if (set.GetSize() != static_cast<int>(items.size())) return false;
    DWORD mask = fmask != 0 ? fmask : flags;
    for (std::size_t i = 0; i < items.size(); ++i)
        if ((items[i].flags & mask) == (flags & mask) && (items[i].flags & flags) == flags)
            set.Set(static_cast<int>(i));
    return true;
}

}  // namespace

bool MNMesh::getVerticesByFlag(BitArray& set, DWORD flags, DWORD fmask) const {
    return CollectByFlag(v, set, flags, fmask);
}

bool MNMesh::getEdgesByFlag(BitArray& set, DWORD flags, DWORD fmask) const {
    return CollectByFlag(e, set, flags, fmask);
}

bool MNMesh::getFacesByFlag(BitArray& set, DWORD flags, DWORD fmask) const {
    return CollectByFlag(f, set, flags, fmask);
}

void MNMesh::SetMapNum(int n) {
    if (n < 0 || n > MAX_MESHMAPS) return;
    std::size_t old = maps.size();
    maps.resize(Count(n));
    for (std::size_t i = old; i < maps.size(); ++i)
        maps[i].SetFlag(MN_DEAD);
}

MNMap* MNMesh::M(int mp) const {
    auto* self = const_cast<MNMesh*>(this);  // a const accessor handing out a writable map
    if (mp >= 0) return mp < MNum() ? &self->maps[Count(mp)] : nullptr;
    return mp >= -NUM_HIDDENMAPS ? &self->hiddenMaps[Count(-mp - 1)] : nullptr;
}

void MNMesh::InitMap(int mp) {
    MNMap* m = M(mp);
    if (m == nullptr) return;
    m->SetFlag(MN_DEAD, false);
    m->v.clear();
    for (const MNVert& vert : v)
        m->v.push_back(vert.p);
    m->f.assign(f.size(), MNMapFace());
    for (std::size_t i = 0; i < f.size(); ++i) {
        m->f[i].deg = f[i].deg;
        m->f[i].tv = f[i].vtx;
    }
}

void MNMesh::ClearMap(int mp) {
    if (MNMap* m = M(mp)) *m = MNMap(), m->SetFlag(MN_DEAD);
}

BOOL MNMesh::vDataSupport(int vd) const {
    return vd >= 0 && vd < static_cast<int>(vData.size()) && vData[Count(vd)].supported ? TRUE
                                                                                        : FALSE;
}

void MNMesh::setVDataSupport(int vd, BOOL support) {
    if (vd < 0 || vd >= MAX_VERTEX_DATA) return;
    if (vd >= static_cast<int>(vData.size())) {
        if (!support) return;
        vData.resize(Count(vd + 1));
    }
    VertexData& data = vData[Count(vd)];
    if (support) {
        data.supported = true;
        data.values.resize(v.size(), 0.0f);
    } else {
        data = VertexData();
    }
}

float* MNMesh::vertexFloat(int vd) const {
    auto* self = const_cast<MNMesh*>(this);  // a const accessor handing out writable values
    return vDataSupport(vd) && !v.empty() ? self->vData[Count(vd)].values.data() : nullptr;
}

void MNMesh::SpecifyNormals() {
    if (!normals) {
        normals = std::make_unique<MNNormalSpec>();
        normals->SetParent(this);
    }
}

void MNMesh::ClearSpecifiedNormals() {
    normals.reset();
}

Box3 MNMesh::getBoundingBox(const Matrix3* tm) const {
    Box3 box;
    for (const MNVert& vert : v)
        box += tm != nullptr ? vert.p * *tm : vert.p;
    return box;
}

Point3 MNMesh::FaceNormalSum(int i) const {
    if (i < 0 || i >= FNum()) return {};
    const MNFace& face = f[Count(i)];
    Point3 sum;
    // Newell's rule: the sum of cross products over the polygon's fan from corner 0.
    const Point3& a = v[Count(face.vtx[0])].p;
    for (int k = 1; k + 1 < face.deg; ++k)
        sum +=
            CrossProd(v[Count(face.vtx[Count(k)])].p - a, v[Count(face.vtx[Count(k + 1)])].p - a);
    return sum * 0.5f;
}

void MNMesh::SetFromTri(const Mesh& mesh) {
    ClearAll();
    for (int i = 0; i < mesh.getNumVerts(); ++i)
        NewVert(mesh.getVert(i));
    for (int i = 0; i < mesh.getNumVerts(); ++i)
        v[Count(i)].SetFlag(MN_SEL, mesh.vertSel[i] != 0);
    for (int fi = 0; fi < mesh.getNumFaces(); ++fi) {
        const Face& src = mesh.faces[Count(fi)];
        int vtx[3] = {static_cast<int>(src.v[0]), static_cast<int>(src.v[1]),
                      static_cast<int>(src.v[2])};
        MNFace face;
        face.deg = 3;
        face.vtx.assign(vtx, vtx + 3);
        face.smGroup = src.smGroup;
        face.material = Face(src).getMatID();
        face.SetFlag(MN_SEL, mesh.faceSel[fi] != 0);
        f.push_back(std::move(face));
    }
    FillInMesh();
    for (int fi = 0; fi < FNum(); ++fi)
        for (int k = 0; k < 3; ++k)
            if (mesh.edgeSel[3 * fi + k]) e[Count(f[Count(fi)].edg[Count(k)])].SetFlag(MN_SEL);
    if ((mesh.selLevel & MESH_FACE) != 0)
        selLevel = MNM_SL_FACE;
    else if ((mesh.selLevel & MESH_EDGE) != 0)
        selLevel = MNM_SL_EDGE;
    else if ((mesh.selLevel & MESH_VERTEX) != 0)
        selLevel = MNM_SL_VERTEX;
    SetMapNum(mesh.getNumMaps());
    for (int mp = -NUM_HIDDENMAPS; mp < mesh.getNumMaps(); ++mp) {
        if (!mesh.mapSupport(mp)) continue;
        MNMap* m = M(mp);
        const MeshMap& src = *const_cast<Mesh&>(mesh).Map(mp);
        m->SetFlag(MN_DEAD, false);
        m->v.assign(src.tv.begin(), src.tv.end());
        m->f.assign(src.tf.size(), MNMapFace());
        for (std::size_t i = 0; i < src.tf.size(); ++i) {
            m->f[i].deg = 3;
            m->f[i].tv = {static_cast<int>(src.tf[i].t[0]), static_cast<int>(src.tf[i].t[1]),
                          static_cast<int>(src.tf[i].t[2])};
        }
    }
    for (int vd = 0; vd < MAX_VERTEX_DATA; ++vd)
        if (mesh.vDataSupport(vd)) {
            setVDataSupport(vd);
            const float* src = const_cast<Mesh&>(mesh).vertexFloat(vd);
            if (src != nullptr) vData[Count(vd)].values.assign(src, src + mesh.getNumVerts());
        }
}

void MNMesh::OutToTri(Mesh& mesh) const {
    mesh.FreeAll();
    mesh.setNumVerts(VNum());
    for (int i = 0; i < VNum(); ++i) {
        mesh.verts[Count(i)] = v[Count(i)].p;
        mesh.vertSel.Set(i, v[Count(i)].GetFlag(MN_SEL));
    }
    int triCount = 0;
    for (const MNFace& face : f)
        triCount += face.deg >= 3 ? face.deg - 2 : 0;
    mesh.setNumFaces(triCount);
    std::vector<std::pair<int, int>> source;  // (polygon, fan index) per triangle
    int t = 0;
    for (int fi = 0; fi < FNum(); ++fi) {
        const MNFace& face = f[Count(fi)];
        for (int k = 1; k + 1 < face.deg; ++k, ++t) {
            Face& tri = mesh.faces[Count(t)];
            tri.setVerts(static_cast<DWORD>(face.vtx[0]), static_cast<DWORD>(face.vtx[Count(k)]),
                         static_cast<DWORD>(face.vtx[Count(k + 1)]));
            tri.smGroup = face.smGroup;
            tri.setMatID(face.material);
            // Only the polygon's own sides are visible; the fan's diagonals are not.
            tri.setEdgeVisFlags(k == 1, true, k + 2 == face.deg);
            mesh.faceSel.Set(t, face.GetFlag(MN_SEL));
            auto edgeSelected = [&](int side) {
                int ei = face.edg.size() > Count(side) ? face.edg[Count(side)] : -1;
                return ei >= 0 && ei < ENum() && e[Count(ei)].GetFlag(MN_SEL);
            };
            if (k == 1 && edgeSelected(0)) mesh.edgeSel.Set(3 * t);
            if (edgeSelected(k)) mesh.edgeSel.Set(3 * t + 1);
            if (k + 2 == face.deg && edgeSelected(face.deg - 1)) mesh.edgeSel.Set(3 * t + 2);
            source.emplace_back(fi, k);
        }
    }
    switch (selLevel) {
        case MNM_SL_VERTEX:
            mesh.selLevel = MESH_VERTEX;
            break;
        case MNM_SL_EDGE:
            mesh.selLevel = MESH_EDGE;
            break;
        case MNM_SL_FACE:
            mesh.selLevel = MESH_FACE;
            break;
        default:
            mesh.selLevel = MESH_OBJECT;
            break;
    }
    mesh.setNumMaps(MNum());
    for (int mp = -NUM_HIDDENMAPS; mp < MNum(); ++mp) {
        const MNMap* m = const_cast<MNMesh*>(this)->M(mp);
        if (m == nullptr || m->GetFlag(MN_DEAD) || m->FNum() != FNum()) continue;
        mesh.setMapSupport(mp);
        mesh.setNumMapVerts(mp, m->VNum());
        if (UVVert* tv = mesh.mapVerts(mp)) std::copy(m->v.begin(), m->v.end(), tv);
        TVFace* tf = mesh.mapFaces(mp);
        for (std::size_t i = 0; i < source.size() && tf != nullptr; ++i) {
            const MNMapFace& mf = m->f[Count(source[i].first)];
            int k = source[i].second;
            if (mf.deg <= k + 1) continue;
            tf[i].setTVerts(static_cast<DWORD>(mf.tv[0]), static_cast<DWORD>(mf.tv[Count(k)]),
                            static_cast<DWORD>(mf.tv[Count(k + 1)]));
        }
    }
    for (int vd = 0; vd < static_cast<int>(vData.size()); ++vd)
        if (vDataSupport(vd)) {
            mesh.setVDataSupport(vd);
            float* dst = mesh.vertexFloat(vd);
            const std::vector<float>& values = vData[Count(vd)].values;
            if (dst != nullptr) std::copy(values.begin(), values.end(), dst);
        }
}
