#include "host/render/render_instance.h"

#include <unordered_map>

#include "host/scene/mesh.h"
#include "host/scene/mesh_normals.h"

RenderInstance::~RenderInstance() = default;

LightDesc* RenderInstance::Light(int n) {
    return n >= 0 && n < NumLights() ? lights[n] : nullptr;
}

Point3 RenderInstance::GetFaceVertNormal(int faceNum, int vertNum) {
    std::size_t i = static_cast<std::size_t>(faceNum) * 3 + static_cast<std::size_t>(vertNum);
    if (faceNum < 0 || vertNum < 0 || vertNum > 2 || i >= cornerNormals.size()) return {};
    return Normalize(normalObjToCam.VectorTransform(cornerNormals[i]));
}

void RenderInstance::SetOwnedMesh(std::unique_ptr<Mesh> m) {
    ownedMesh = std::move(m);
    mesh = ownedMesh.get();
}

void RenderInstance::SetTransforms(const Matrix3& objectToWorld, const Matrix3& worldToCamera) {
    objToWorld = objectToWorld;
    objToCam = objectToWorld * worldToCamera;
    camToObj = Inverse(objToCam);
    // Normals go through the inverse transpose, so non-uniform scale keeps them normal.
    Matrix3 n;
    for (int r = 0; r < 3; ++r) {
        Point3 row;
        for (int c = 0; c < 3; ++c)
            row[c] = camToObj.GetRow(c)[r];
        n.SetRow(r, row);
    }
    n.NoTrans();
    n.ValidateFlags();
    normalObjToCam = n;
    obBox = mesh ? mesh->getBoundingBox() : Box3();
    if (obBox.IsEmpty()) {
        center = objToCam.GetTrans();
        radsq = 0.0f;
    } else {
        center = obBox.Center() * objToCam;
        Point3 half = (obBox.pmax - obBox.pmin) * 0.5f;
        // The radius in camera space: transform the half diagonal's axes.
        Point3 hx = objToCam.VectorTransform(Point3(half.x, 0, 0));
        Point3 hy = objToCam.VectorTransform(Point3(0, half.y, 0));
        Point3 hz = objToCam.VectorTransform(Point3(0, 0, half.z));
        float r = Length(hx) + Length(hy) + Length(hz);
        radsq = r * r;
    }
}

void RenderInstance::BuildNormals() {
    cornerNormals.clear();
    if (!mesh) return;
    const int faceCount = mesh->getNumFaces();
    const int vertCount = mesh->getNumVerts();
    std::vector<Point3> faceNormals(static_cast<std::size_t>(faceCount));
    // Faces around each vertex in face order, so each corner sums only its neighbours: one
    // list of all, vertex v's faces from firstFace[v] to firstFace[v + 1].
    std::vector<int> firstFace(static_cast<std::size_t>(vertCount) + 1, 0);
    for (int f = 0; f < faceCount; ++f) {
        const Face& face = mesh->faces[f];
        Point3 a = mesh->getVert(static_cast<int>(face.v[0]));
        Point3 b = mesh->getVert(static_cast<int>(face.v[1]));
        Point3 c = mesh->getVert(static_cast<int>(face.v[2]));
        // Area-weighted: the unnormalised cross product.
        faceNormals[f] = CrossProd(b - a, c - a);
        for (DWORD v : face.v)
            if (v < static_cast<DWORD>(vertCount)) ++firstFace[v + 1];
    }
    for (int v = 0; v < vertCount; ++v)
        firstFace[v + 1] += firstFace[v];
    std::vector<int> facesAt(static_cast<std::size_t>(firstFace[vertCount]));
    std::vector<int> filled(firstFace.begin(), firstFace.end() - 1);
    for (int f = 0; f < faceCount; ++f)
        for (DWORD v : mesh->faces[f].v)
            if (v < static_cast<DWORD>(vertCount)) facesAt[filled[v]++] = f;
    cornerNormals.resize(static_cast<std::size_t>(faceCount) * 3);
    // Specified normals (an import's own, an edit's) win over smoothing groups for the
    // corners that have one.
    const MeshNormalSpec* spec = mesh->GetSpecifiedNormals();
    if (spec && spec->GetNumFaces() != faceCount) spec = nullptr;
    for (int f = 0; f < faceCount; ++f) {
        const Face& face = mesh->faces[f];
        for (int k = 0; k < 3; ++k) {
            if (spec && spec->GetNormalIndex(f, k) >= 0) {
                const Point3 n = spec->GetNormal(f, k);
                if (Length(n) > 0.0f) {
                    cornerNormals[static_cast<std::size_t>(f) * 3 + k] = Normalize(n);
                    continue;
                }
            }
            // Every face of one smoothing group sums its neighbours in the same order, so
            // they share one normal at the vertex, bit for bit, as a smooth surface must.
            Point3 sum;
            if (face.smGroup != 0 && face.v[k] < static_cast<DWORD>(vertCount)) {
                for (int i = firstFace[face.v[k]]; i < firstFace[face.v[k] + 1]; ++i) {
                    const int g = facesAt[i];
                    if (g == f || (mesh->faces[g].smGroup & face.smGroup) != 0)
                        sum += faceNormals[g];
                }
            } else {
                sum = faceNormals[f];
            }
            cornerNormals[static_cast<std::size_t>(f) * 3 + k] = Normalize(sum);
        }
    }
}
