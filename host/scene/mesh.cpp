#include "host/scene/mesh.h"

#include "host/scene/mesh_normals.h"

namespace {

std::size_t ToSize(int n) {
    return static_cast<std::size_t>(n);
}

std::vector<std::unique_ptr<MeshMap>> CopyMaps(const std::vector<std::unique_ptr<MeshMap>>& maps) {
    std::vector<std::unique_ptr<MeshMap>> copy(maps.size());
    for (std::size_t i = 0; i < maps.size(); ++i)
        if (maps[i]) copy[i] = std::make_unique<MeshMap>(*maps[i]);
    return copy;
}

}  // namespace

void Face::setEdgeVis(int edge, bool visible) {
    if (edge < 0 || edge > 2) return;
    DWORD bit = DWORD{1} << edge;
    flags = visible ? flags | bit : flags & ~bit;
}

void Face::setEdgeVisFlags(bool a, bool b, bool c) {
    setEdgeVis(0, a);
    setEdgeVis(1, b);
    setEdgeVis(2, c);
}

int Face::GetEdgeIndex(DWORD v0, DWORD v1) const {
    for (int e = 0; e < 3; ++e) {
        DWORD a = v[e], b = v[(e + 1) % 3];
        if ((a == v0 && b == v1) || (a == v1 && b == v0)) return e;
    }
    return -1;
}

Mesh::Mesh() = default;
Mesh::~Mesh() = default;

Mesh::Mesh(Mesh&& o) noexcept
    : verts(std::move(o.verts)),
      faces(std::move(o.faces)),
      selLevel(o.selLevel),
      vertSel(std::move(o.vertSel)),
      faceSel(std::move(o.faceSel)),
      edgeSel(std::move(o.edgeSel)),
      numMaps(o.numMaps),
      maps(std::move(o.maps)),
      vData(std::move(o.vData)),
      normals(std::move(o.normals)) {
    if (normals) normals->SetParent(this);
}

Mesh& Mesh::operator=(Mesh&& o) noexcept {
    if (this == &o) return *this;
    verts = std::move(o.verts);
    faces = std::move(o.faces);
    selLevel = o.selLevel;
    vertSel = std::move(o.vertSel);
    faceSel = std::move(o.faceSel);
    edgeSel = std::move(o.edgeSel);
    numMaps = o.numMaps;
    maps = std::move(o.maps);
    vData = std::move(o.vData);
    normals = std::move(o.normals);
    if (normals) normals->SetParent(this);
    return *this;
}

Mesh::Mesh(const Mesh& o)
    : verts(o.verts),
      faces(o.faces),
      selLevel(o.selLevel),
      vertSel(o.vertSel),
      faceSel(o.faceSel),
      edgeSel(o.edgeSel),
      numMaps(o.numMaps),
      maps(CopyMaps(o.maps)),
      vData(o.vData) {
    if (o.normals) {
        normals = std::make_unique<MeshNormalSpec>(*o.normals);
        normals->SetParent(this);
    }
}

Mesh& Mesh::operator=(const Mesh& o) {
    if (this != &o) {
        Mesh copy(o);
        *this = std::move(copy);
    }
    return *this;
}

BOOL Mesh::setNumVerts(int n, BOOL keep, BOOL /*synchSel*/) {
    if (n < 0) return FALSE;
    if (!keep) verts.clear();
    verts.resize(ToSize(n));
    vertSel.SetSize(n, keep);
    for (VertexData& data : vData) {
        if (!data.supported) continue;
        if (!keep) data.values.clear();
        data.values.resize(ToSize(n), 0.0f);
    }
    return TRUE;
}

BOOL Mesh::setNumFaces(int n, BOOL keep, BOOL /*synchSel*/) {
    if (n < 0) return FALSE;
    if (!keep) faces.clear();
    faces.resize(ToSize(n));
    faceSel.SetSize(n, keep);
    edgeSel.SetSize(3 * n, keep);
    for (const std::unique_ptr<MeshMap>& m : maps) {
        if (!m || !m->supported) continue;
        if (!keep) m->tf.clear();
        m->tf.resize(ToSize(n));
    }
    return TRUE;
}

Point3 Mesh::getVert(int i) const {
    return i >= 0 && i < getNumVerts() ? verts[ToSize(i)] : Point3();
}

void Mesh::setVert(int i, const Point3& p) {
    if (i >= 0 && i < getNumVerts()) verts[ToSize(i)] = p;
}

MtlID Mesh::getFaceMtlIndex(int f) const {
    return f >= 0 && f < getNumFaces() ? Face(faces[ToSize(f)]).getMatID() : MtlID{0};
}

void Mesh::setFaceMtlIndex(int f, MtlID id) {
    if (f >= 0 && f < getNumFaces()) faces[ToSize(f)].setMatID(id);
}

const MeshMap* Mesh::MapAt(int mp) const {
    if (!MapIndexValid(mp)) return nullptr;
    const std::size_t slot = ToSize(mp + NUM_HIDDENMAPS);
    return slot < maps.size() ? maps[slot].get() : nullptr;
}

MeshMap& Mesh::MapSlot(int mp) {
    const std::size_t slot = ToSize(mp + NUM_HIDDENMAPS);
    if (slot >= maps.size()) maps.resize(slot + 1);
    if (!maps[slot]) maps[slot] = std::make_unique<MeshMap>();
    return *maps[slot];
}

MeshMap* Mesh::Map(int mp) {
    return MapIndexValid(mp) ? &MapSlot(mp) : nullptr;
}

void Mesh::setNumMaps(int n, BOOL keep) {
    if (n < 0) n = 0;
    if (n > MAX_MESHMAPS) n = MAX_MESHMAPS;
    // Cleared in place, not freed: a record handed out before stays valid.
    for (std::size_t slot = ToSize(NUM_HIDDENMAPS + (keep ? n : 0)); slot < maps.size(); ++slot)
        if (maps[slot]) *maps[slot] = MeshMap();
    numMaps = n;
}

BOOL Mesh::mapSupport(int mp) const {
    const MeshMap* m = MapAt(mp);
    if (m == nullptr || (mp >= 0 && mp >= numMaps)) return FALSE;
    return m->supported ? TRUE : FALSE;
}

void Mesh::setMapSupport(int mp, BOOL support) {
    if (!MapIndexValid(mp)) return;
    if (!support) {
        if (MapAt(mp) != nullptr) *Map(mp) = MeshMap();
        return;
    }
    MeshMap* m = Map(mp);
    if (mp >= numMaps) numMaps = mp + 1;
    if (m->supported) return;
    m->supported = true;
    m->tf.assign(faces.size(), TVFace());
}

int Mesh::getNumMapVerts(int mp) const {
    return mapSupport(mp) ? static_cast<int>(MapAt(mp)->tv.size()) : 0;
}

int Mesh::getNumMapFaces(int mp) const {
    return mapSupport(mp) ? static_cast<int>(MapAt(mp)->tf.size()) : 0;
}

void Mesh::setNumMapVerts(int mp, int n, BOOL keep) {
    if (!mapSupport(mp) || n < 0) return;
    MeshMap* m = Map(mp);
    if (!keep) m->tv.clear();
    m->tv.resize(ToSize(n));
}

void Mesh::setNumMapFaces(int mp, int n, BOOL keep, int /*oldCt*/) {
    if (!mapSupport(mp) || n < 0) return;
    MeshMap* m = Map(mp);
    if (!keep) m->tf.clear();
    m->tf.resize(ToSize(n));
}

UVVert* Mesh::mapVerts(int mp) {
    if (!mapSupport(mp)) return nullptr;
    MeshMap* m = Map(mp);
    return m->tv.empty() ? nullptr : m->tv.data();
}

TVFace* Mesh::mapFaces(int mp) {
    if (!mapSupport(mp)) return nullptr;
    MeshMap* m = Map(mp);
    return m->tf.empty() ? nullptr : m->tf.data();
}

BOOL Mesh::vDataSupport(int vd) const {
    return vd >= 0 && vd < static_cast<int>(vData.size()) && vData[ToSize(vd)].supported ? TRUE
                                                                                         : FALSE;
}

void Mesh::setVDataSupport(int vd, BOOL support) {
    if (vd < 0 || vd >= MAX_VERTEX_DATA) return;
    if (vd >= static_cast<int>(vData.size())) {
        if (!support) return;
        vData.resize(ToSize(vd + 1));
    }
    VertexData& data = vData[ToSize(vd)];
    if (support) {
        data.supported = true;
        data.values.resize(verts.size(), 0.0f);
    } else {
        data = VertexData();
    }
}

float* Mesh::vertexFloat(int vd) {
    if (!vDataSupport(vd) || verts.empty()) return nullptr;
    return vData[ToSize(vd)].values.data();
}

void Mesh::SetSelLevel(DWORD level) {
    if (level != 0) selLevel = level;
}

void Mesh::SpecifyNormals() {
    if (normals) return;
    normals = std::make_unique<MeshNormalSpec>();
    normals->SetParent(this);
}

void Mesh::ClearSpecifiedNormals() {
    normals.reset();
}

Box3 Mesh::getBoundingBox(const Matrix3* tm) const {
    Box3 box;
    for (const Point3& p : verts)
        box += tm != nullptr ? p * *tm : p;
    return box;
}

Point3 Mesh::FaceNormal(int f) const {
    if (f < 0 || f >= getNumFaces()) return {};
    const Face& face = faces[ToSize(f)];
    Point3 a = getVert(static_cast<int>(face.v[0]));
    Point3 b = getVert(static_cast<int>(face.v[1]));
    Point3 c = getVert(static_cast<int>(face.v[2]));
    return Normalize(CrossProd(b - a, c - a));
}

void Mesh::FreeAll() {
    *this = Mesh();
}
