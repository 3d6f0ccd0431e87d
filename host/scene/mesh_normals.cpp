#include "host/scene/mesh_normals.h"

#include <stdexcept>

#include "host/scene/mesh.h"
#include "host/scene/normal_builder.h"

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

Point3& MeshNormalSpec::Normal(int i) {
    if (i < 0 || i >= GetNumNormals()) throw std::out_of_range("normal index out of range");
    return normals[static_cast<std::size_t>(i)];
}

int MeshNormalSpec::GetNormalIndex(int face, int corner) const {
    if (face < 0 || face >= GetNumFaces()) return -1;
    return faces[static_cast<std::size_t>(face)].GetNormalID(corner);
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
    host::CornerNormals c;
    c.numVerts = mesh.getNumVerts();
    c.faceStart.reserve(static_cast<std::size_t>(faceCount) + 1);
    c.faceSmooth.reserve(static_cast<std::size_t>(faceCount));
    c.faceNormalSum.reserve(static_cast<std::size_t>(faceCount));
    c.cornerVert.reserve(static_cast<std::size_t>(faceCount) * 3);
    c.cornerNormal.reserve(static_cast<std::size_t>(faceCount) * 3);
    c.cornerSpecified.reserve(static_cast<std::size_t>(faceCount) * 3);
    for (int f = 0; f < faceCount; ++f) {
        const ::Face& face = mesh.faces[static_cast<std::size_t>(f)];
        c.faceStart.push_back(3 * f);
        c.faceSmooth.push_back(face.smGroup);
        Point3 a = mesh.getVert(static_cast<int>(face.v[0]));
        Point3 b = mesh.getVert(static_cast<int>(face.v[1]));
        Point3 d = mesh.getVert(static_cast<int>(face.v[2]));
        c.faceNormalSum.push_back(CrossProd(b - a, d - a));
        for (int k = 0; k < 3; ++k) {
            c.cornerVert.push_back(static_cast<int>(face.v[k]));
            c.cornerNormal.push_back(faces[static_cast<std::size_t>(f)].GetNormalID(k));
            c.cornerSpecified.push_back(faces[static_cast<std::size_t>(f)].GetSpecified(k));
        }
    }
    c.faceStart.push_back(3 * faceCount);
    c.normals = normals;
    c.explicitNormal = explicitN;
    host::BuildMissingNormals(c);
    normals = std::move(c.normals);
    explicitN = std::move(c.explicitNormal);
    for (int f = 0; f < faceCount; ++f)
        for (int k = 0; k < 3; ++k) {
            std::size_t at = static_cast<std::size_t>(3 * f + k);
            faces[static_cast<std::size_t>(f)].SetNormalID(k, c.cornerNormal[at]);
            faces[static_cast<std::size_t>(f)].SetSpecified(k, c.cornerSpecified[at]);
        }
    SetFlag(MESH_NORMAL_NORMALS_BUILT);
}

void MeshNormalSpec::ClearAndFree() {
    faces.clear();
    normals.clear();
    explicitN.clear();
    flags = 0;
}
