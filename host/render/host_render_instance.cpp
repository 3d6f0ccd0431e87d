#include "host/render/host_render_instance.h"

#include <algorithm>

#include "host/base/parallel_for.h"
#include "host/scene/mesh.h"
#include "host/scene/mesh_normals.h"

namespace {

constexpr int FacesPerChunk = 16384;
constexpr int VertsPerChunk = 16384;

// The faces around each vertex in face order, a face once per corner at the vertex: vertex
// v's faces are facesAt[firstFace[v]] up to facesAt[firstFace[v + 1]]. A counting sort:
// each range of faces counts its corners per vertex, the counts become each range's write
// positions in range order, then every range writes its faces in face order. The list is
// one and the same for any number of ranges, so the thread count does not change it.
void FacesAroundVertices(const Mesh& m, int workerCount, std::vector<int>& firstFace,
                         host::UninitializedList<int>& facesAt) {
    const int faceCount = m.getNumFaces();
    const int vertCount = m.getNumVerts();
    const auto vertEnd = static_cast<DWORD>(vertCount);
    const int rangeCount =
        std::clamp(std::min(workerCount, (faceCount + FacesPerChunk - 1) / FacesPerChunk), 1, 64);
    auto rangeBegin = [&](int r) {
        return static_cast<int>(static_cast<long long>(faceCount) * r / rangeCount);
    };
    // Per range, by vertex: its corner count, then where its next face goes.
    std::vector<host::UninitializedList<int>> at(static_cast<std::size_t>(rangeCount));
    host::ParallelFor(rangeCount, rangeCount, [&](int r) {
        host::UninitializedList<int>& count = at[static_cast<std::size_t>(r)];
        count.resize(static_cast<std::size_t>(vertCount));
        std::fill(count.begin(), count.end(), 0);
        for (int f = rangeBegin(r); f < rangeBegin(r + 1); ++f)
            for (DWORD v : m.faces[static_cast<std::size_t>(f)].v)
                if (v < vertEnd) ++count[v];
    });
    const int vertChunks = (vertCount + VertsPerChunk - 1) / VertsPerChunk;
    auto forVertChunks = [&](auto&& body) {
        host::ParallelFor(workerCount, vertChunks, [&](int c) {
            body(c, c * VertsPerChunk, std::min(vertCount, (c + 1) * VertsPerChunk));
        });
    };
    // Each range's counts become its offset within the vertex's faces; the chunk's corners
    // are summed for the offsets of the chunks after it.
    firstFace.resize(static_cast<std::size_t>(vertCount) + 1);
    std::vector<int> chunkBase(static_cast<std::size_t>(vertChunks) + 1, 0);
    forVertChunks([&](int c, int begin, int end) {
        int chunkSum = 0;
        for (int v = begin; v < end; ++v) {
            int around = 0;
            for (host::UninitializedList<int>& count : at) {
                const int n = count[static_cast<std::size_t>(v)];
                count[static_cast<std::size_t>(v)] = around;
                around += n;
            }
            firstFace[static_cast<std::size_t>(v)] = chunkSum;
            chunkSum += around;
        }
        chunkBase[static_cast<std::size_t>(c) + 1] = chunkSum;
    });
    for (int c = 0; c < vertChunks; ++c)
        chunkBase[static_cast<std::size_t>(c) + 1] += chunkBase[static_cast<std::size_t>(c)];
    firstFace[static_cast<std::size_t>(vertCount)] = chunkBase.back();
    forVertChunks([&](int c, int begin, int end) {
        const int base = chunkBase[static_cast<std::size_t>(c)];
        for (int v = begin; v < end; ++v) {
            const int first = firstFace[static_cast<std::size_t>(v)] += base;
            for (host::UninitializedList<int>& count : at)
                count[static_cast<std::size_t>(v)] += first;
        }
    });
    facesAt.resize(static_cast<std::size_t>(chunkBase.back()));
    host::ParallelFor(rangeCount, rangeCount, [&](int r) {
        host::UninitializedList<int>& next = at[static_cast<std::size_t>(r)];
        for (int f = rangeBegin(r); f < rangeBegin(r + 1); ++f)
            for (DWORD v : m.faces[static_cast<std::size_t>(f)].v)
                if (v < vertEnd) facesAt[static_cast<std::size_t>(next[v]++)] = f;
    });
}

}  // namespace

namespace host {

Matrix3 NormalMatrix(const Matrix3& camToObj) {
    Matrix3 n;
    for (int r = 0; r < 3; ++r) {
        Point3 row;
        for (int c = 0; c < 3; ++c)
            row[c] = camToObj.GetRow(c)[r];
        n.SetRow(r, row);
    }
    n.NoTrans();
    n.ValidateFlags();
    return n;
}

HostRenderInstance::HostRenderInstance() = default;
HostRenderInstance::~HostRenderInstance() = default;

LightDesc* HostRenderInstance::Light(int n) {
    return n >= 0 && n < NumLights() ? lights[n] : nullptr;
}

Point3 HostRenderInstance::GetFaceVertNormal(int faceNum, int vertNum) {
    std::size_t i = static_cast<std::size_t>(faceNum) * 3 + static_cast<std::size_t>(vertNum);
    if (faceNum < 0 || vertNum < 0 || vertNum > 2 || i >= cornerNormals.size()) return {};
    return Normalize(normalObjToCam.VectorTransform(cornerNormals[i]));
}

void HostRenderInstance::SetOwnedMesh(std::unique_ptr<Mesh> m) {
    ownedMesh = std::move(m);
    mesh = ownedMesh.get();
}

void HostRenderInstance::SetSharedMesh(Mesh* m) {
    ownedMesh.reset();
    mesh = m;
}

void HostRenderInstance::SetTransforms(const Matrix3& objectToWorld, const Matrix3& worldToCamera) {
    objToWorld = objectToWorld;
    objToCam = objectToWorld * worldToCamera;
    camToObj = Inverse(objToCam);
    normalObjToCam = NormalMatrix(camToObj);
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

void HostRenderInstance::BuildNormals(int workerCount) {
    cornerNormals.clear();
    if (!mesh) return;
    const Mesh& m = *mesh;
    const int faceCount = m.getNumFaces();
    const int vertCount = m.getNumVerts();
    const int chunkCount = (faceCount + FacesPerChunk - 1) / FacesPerChunk;
    // Chunks of faces by index: every face and corner is computed on its own, in the same
    // order of sums, so the normals do not depend on the thread count.
    auto forChunks = [&](auto&& body) {
        host::ParallelFor(workerCount, chunkCount, [&](int chunk) {
            const int end = std::min(faceCount, (chunk + 1) * FacesPerChunk);
            for (int f = chunk * FacesPerChunk; f < end; ++f)
                body(f);
        });
    };
    // Left unset by sizing: every entry is written once, on the thread of its chunk.
    host::UninitializedList<Point3> faceNormals(static_cast<std::size_t>(faceCount));
    forChunks([&](int f) {
        const Face& face = m.faces[static_cast<std::size_t>(f)];
        Point3 a = m.getVert(static_cast<int>(face.v[0]));
        Point3 b = m.getVert(static_cast<int>(face.v[1]));
        Point3 c = m.getVert(static_cast<int>(face.v[2]));
        // Area-weighted: the unnormalised cross product.
        faceNormals[static_cast<std::size_t>(f)] = CrossProd(b - a, c - a);
    });
    std::vector<int> firstFace;
    host::UninitializedList<int> facesAt;
    FacesAroundVertices(m, workerCount, firstFace, facesAt);
    cornerNormals.resize(static_cast<std::size_t>(faceCount) * 3);
    // Specified normals (an import's own, an edit's) win over smoothing groups for the
    // corners that have one.
    const MeshNormalSpec* spec = mesh->GetSpecifiedNormals();
    if (spec && spec->GetNumFaces() != faceCount) spec = nullptr;
    forChunks([&](int f) {
        const Face& face = m.faces[static_cast<std::size_t>(f)];
        for (int k = 0; k < 3; ++k) {
            Point3& out = cornerNormals[static_cast<std::size_t>(f) * 3 + k];
            if (spec && spec->GetNormalIndex(f, k) >= 0) {
                const Point3 n = spec->GetNormal(f, k);
                if (Length(n) > 0.0f) {
                    out = Normalize(n);
                    continue;
                }
            }
            // Every face of one smoothing group sums its neighbours in the same order, so
            // they share one normal at the vertex, bit for bit, as a smooth surface must.
            Point3 sum;
            if (face.smGroup != 0 && face.v[k] < static_cast<DWORD>(vertCount)) {
                for (int i = firstFace[face.v[k]]; i < firstFace[face.v[k] + 1]; ++i) {
                    const int g = facesAt[static_cast<std::size_t>(i)];
                    if (g == f ||
                        (m.faces[static_cast<std::size_t>(g)].smGroup & face.smGroup) != 0)
                        sum += faceNormals[static_cast<std::size_t>(g)];
                }
            } else {
                sum = faceNormals[static_cast<std::size_t>(f)];
            }
            out = Normalize(sum);
        }
    });
}

}  // namespace host
