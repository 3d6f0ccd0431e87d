#include "host/scene/mesh_normals.h"

#include <algorithm>
#include <stdexcept>

#include "host/scene/mesh.h"
#include "host/scene/normal_builder.h"
#include "host/scene/viewport.h"

bool MeshNormalSpec::SetNumFaces(int n) {
    if (n < 0) return false;
    faces.resize(static_cast<std::size_t>(n));
    return true;
}

bool MeshNormalSpec::SetNumNormals(int n) {
    if (n < 0) return false;
    normals.resize(static_cast<std::size_t>(n));
    explicitN.resize(static_cast<std::size_t>(n), false);
    return true;
}

MeshNormalFace& MeshNormalSpec::Face(int i) {
    if (i < 0 || i >= GetNumFaces()) throw std::out_of_range("normal face index out of range");
    return faces[static_cast<std::size_t>(i)];
}

Point3& MeshNormalSpec::Normal(int i) const {
    if (i < 0 || i >= GetNumNormals()) throw std::out_of_range("normal index out of range");
    return const_cast<Point3&>(normals[static_cast<std::size_t>(i)]);
}

int MeshNormalSpec::GetNormalIndex(int face, int corner) const {
    if (face < 0 || face >= GetNumFaces()) return -1;
    return faces[static_cast<std::size_t>(face)].NormalIDOf(corner);
}

void MeshNormalSpec::SetNormalIndex(int face, int corner, int normal) {
    if (face >= 0 && face < GetNumFaces())
        faces[static_cast<std::size_t>(face)].SetNormalID(corner, normal);
}

Point3 MeshNormalSpec::GetNormal(int face, int corner) const {
    int n = GetNormalIndex(face, corner);
    return n >= 0 && n < GetNumNormals() ? normals[static_cast<std::size_t>(n)] : Point3();
}

void MeshNormalSpec::CheckNormals() {
    if (parent == nullptr) return;
    const Mesh& mesh = *parent;
    const int faceCount = mesh.getNumFaces();
    SetNumFaces(faceCount);
    const std::size_t nf = static_cast<std::size_t>(faceCount);
    // Kept with the thread, as the builder's own arrays: every array is sized and filled.
    thread_local host::CornerNormals c;
    c.numVerts = mesh.getNumVerts();
    c.faceStart.resize(nf + 1);
    c.faceSmooth.resize(nf);
    c.faceNormalSum.resize(nf);
    c.cornerVert.resize(nf * 3);
    c.cornerNormal.resize(nf * 3);
    c.cornerSpecified.resize(nf * 3);
    for (std::size_t f = 0; f < nf; ++f) {
        const ::Face& face = mesh.faces[f];
        const MeshNormalFace& normalFace = faces[f];
        c.faceStart[f] = static_cast<int>(3 * f);
        c.faceSmooth[f] = face.smGroup;
        const Point3 a = mesh.getVert(static_cast<int>(face.v[0]));
        const Point3 b = mesh.getVert(static_cast<int>(face.v[1]));
        const Point3 d = mesh.getVert(static_cast<int>(face.v[2]));
        c.faceNormalSum[f] = CrossProd(b - a, d - a);
        for (int k = 0; k < 3; ++k) {
            const std::size_t at = 3 * f + static_cast<std::size_t>(k);
            c.cornerVert[at] = static_cast<int>(face.v[k]);
            c.cornerNormal[at] = normalFace.NormalIDOf(k);
            c.cornerSpecified[at] = normalFace.GetSpecified(k);
        }
    }
    c.faceStart[nf] = static_cast<int>(3 * nf);
    c.normals = std::move(normals);
    c.explicitNormal = std::move(explicitN);
    host::BuildMissingNormals(c);
    normals = std::move(c.normals);
    explicitN = std::move(c.explicitNormal);
    for (std::size_t f = 0; f < nf; ++f)
        for (int k = 0; k < 3; ++k) {
            const std::size_t at = 3 * f + static_cast<std::size_t>(k);
            faces[f].SetNormalID(k, c.cornerNormal[at]);
            faces[f].SetSpecified(k, c.cornerSpecified[at] != 0);
        }
    SetFlag(MESH_NORMAL_NORMALS_BUILT);
}

void MeshNormalSpec::ClearAndFree() {
    faces.clear();
    normals.clear();
    explicitN.clear();
    flags = 0;
}

std::vector<host::NormalSegment> MeshNormalSpec::DisplaySegments() const {
    if (parent == nullptr) return {};
    std::vector<std::pair<int, int>> corners;
    const int faceCount = std::min(GetNumFaces(), parent->getNumFaces());
    corners.reserve(static_cast<std::size_t>(faceCount) * 3);
    for (int f = 0; f < faceCount; ++f)
        for (int k = 0; k < 3; ++k)
            corners.emplace_back(static_cast<int>(parent->faces[static_cast<std::size_t>(f)].v[k]),
                                 GetNormalIndex(f, k));
    return host::MakeNormalSegments(corners, parent->verts, normals, displayLength);
}

void MeshNormalSpec::Display(GraphicsWindow* gw) const {
    host::DrawNormalSegments(gw, DisplaySegments());
}

Box3 MeshNormalSpec::GetDisplayBox(const Matrix3* tm) const {
    return host::NormalSegmentsBox(DisplaySegments(), tm);
}
