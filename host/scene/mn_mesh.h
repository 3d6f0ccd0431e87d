#pragma once
// The host's polygon mesh: vertices, polygons of any degree, the edges between them,
// map channels, per-vertex data, selection flags and specified normals.

#include <memory>
#include <vector>

#include "host/base/bit_array.h"
#include "host/base/box3.h"
#include "host/base/geom.h"
#include "host/base/win_types.h"
#include "host/scene/mesh.h"
#include "host/scene/normal_display.h"

// Component flag: selected.
inline constexpr DWORD MN_SEL = 1;
// Selection levels of MNMesh::selLevel.
inline constexpr int MNM_SL_OBJECT = 0;
inline constexpr int MNM_SL_VERTEX = 1;
inline constexpr int MNM_SL_EDGE = 2;
inline constexpr int MNM_SL_FACE = 3;

class MNVert {
public:
    Point3 p;
    DWORD flags = 0;
    bool GetFlag(DWORD f) const { return (flags & f) != 0; }
    void SetFlag(DWORD f, bool on = true) { flags = on ? flags | f : flags & ~f; }
};

class MNEdge {
public:
    int v1 = -1, v2 = -1;  // end vertices
    int f1 = -1, f2 = -1;  // the faces on either side; f2 is -1 on an open edge
    DWORD flags = 0;
    bool GetFlag(DWORD f) const { return (flags & f) != 0; }
    void SetFlag(DWORD f, bool on = true) { flags = on ? flags | f : flags & ~f; }
};

class MNFace {
public:
    int deg = 0;
    std::vector<int> vtx;  // deg vertex indices
    std::vector<int> edg;  // deg edge indices; edge k joins vtx[k] and vtx[(k + 1) % deg]
    DWORD smGroup = 0;
    MtlID material = 0;
    DWORD flags = 0;
    bool GetFlag(DWORD f) const { return (flags & f) != 0; }
    void SetFlag(DWORD f, bool on = true) { flags = on ? flags | f : flags & ~f; }
};

class MNMapFace {
public:
    int deg = 0;
    std::vector<int> tv;  // deg map-vertex indices
    void SetSize(int d) {
        deg = d < 0 ? 0 : d;
        tv.assign(static_cast<std::size_t>(deg), 0);
    }
};

class MNMap {
public:
    int VNum() const { return static_cast<int>(v.size()); }
    int FNum() const { return static_cast<int>(f.size()); }
    // Reserves room for n vertices; with keep the old ones stay, otherwise they go.
    void VAlloc(int n, bool keep = true);
    void setNumVerts(int n);
    void setNumFaces(int n);
    // Null outside the lists.
    UVVert* V(int i) { return i >= 0 && i < VNum() ? &v[static_cast<std::size_t>(i)] : nullptr; }
    MNMapFace* F(int i) { return i >= 0 && i < FNum() ? &f[static_cast<std::size_t>(i)] : nullptr; }
    bool GetFlag(DWORD fl) const { return (flags & fl) != 0; }
    void SetFlag(DWORD fl, bool on = true) { flags = on ? flags | fl : flags & ~fl; }

    std::vector<UVVert> v;
    std::vector<MNMapFace> f;
    DWORD flags = 0;
};

// Map flag: the channel is switched off.
inline constexpr DWORD MN_DEAD = 1;

class GraphicsWindow;
class MNMesh;

class MNNormalFace {
public:
    int GetDegree() { return static_cast<int>(normalID.size()); }
    void SetDegree(int d);
    int GetNormalID(int corner) { return NormalIDOf(corner); }
    void SetNormalID(int corner, int id) {
        if (InRange(corner)) normalID[static_cast<std::size_t>(corner)] = id;
    }
    bool GetSpecified(int corner) const {
        return InRange(corner) && specified[static_cast<std::size_t>(corner)];
    }
    void SetSpecified(int corner, bool on = true) {
        if (InRange(corner)) specified[static_cast<std::size_t>(corner)] = on;
    }

private:
    // The record's own const reads (the SDK's accessor is not const).
    friend class MNNormalSpec;
    int NormalIDOf(int corner) const {
        return InRange(corner) ? normalID[static_cast<std::size_t>(corner)] : -1;
    }
    bool InRange(int c) const { return c >= 0 && static_cast<std::size_t>(c) < normalID.size(); }
    std::vector<int> normalID;
    std::vector<bool> specified;
};

// Specified normals of a polygon mesh; the same rules as MeshNormalSpec.
class MNNormalSpec {
public:
    void SetParent(MNMesh* mesh) { parent = mesh; }
    MNMesh* GetParent() const { return parent; }
    int GetNumFaces() const { return static_cast<int>(faces.size()); }
    bool SetNumFaces(int n);
    int GetNumNormals() const { return static_cast<int>(normals.size()); }
    bool SetNumNormals(int n);
    // An index outside the lists throws std::out_of_range.
    MNNormalFace& Face(int i);
    // Normal i stays writable through a const object: the normals are the mesh's data,
    // not this record's own state.
    Point3& Normal(int i) const;
    int GetNormalIndex(int face, int corner) { return CornerNormal(face, corner); }
    Point3 GetNormal(int face, int corner) const;
    bool GetNormalExplicit(int i) const { return i >= 0 && i < GetNumNormals() && explicitN[i]; }
    void SetNormalExplicit(int i, bool on) {
        if (i >= 0 && i < GetNumNormals()) explicitN[i] = on;
    }
    DWORD GetFlags() const { return flags; }
    bool GetFlag(DWORD f) const { return (flags & f) != 0; }
    void SetFlag(DWORD f, bool on = true) { flags = on ? flags | f : flags & ~f; }
    void ClearFlag(DWORD f) { SetFlag(f, false); }
    void CheckNormals();
    void ClearAndFree();
    // The viewport display, as for MeshNormalSpec.
    float GetDisplayLength() const { return displayLength; }
    void SetDisplayLength(float length) { displayLength = length; }
    void Display(GraphicsWindow* gw) const;
    Box3 GetDisplayBox(const Matrix3* tm = nullptr) const;

private:
    std::vector<host::NormalSegment> DisplaySegments() const;
    // The normal index of a face corner, or -1 outside the lists.
    int CornerNormal(int face, int corner) const;

    MNMesh* parent = nullptr;
    std::vector<MNNormalFace> faces;
    MeshList<Point3> normals;
    std::vector<bool> explicitN;
    DWORD flags = 0;
    float displayLength = host::DefaultNormalDisplayLength;
};

class MNMesh {
public:
    MNMesh();
    MNMesh(const MNMesh& o);
    MNMesh& operator=(const MNMesh& o);
    ~MNMesh();

    int VNum() const { return static_cast<int>(v.size()); }
    int ENum() const { return static_cast<int>(e.size()); }
    int FNum() const { return static_cast<int>(f.size()); }
    // Null outside the lists. Const members that hand out writable parts, as the SDK's do.
    MNVert* V(int i) const {
        return i >= 0 && i < VNum() ? const_cast<MNVert*>(&v[static_cast<std::size_t>(i)])
                                    : nullptr;
    }
    MNEdge* E(int i) { return i >= 0 && i < ENum() ? &e[static_cast<std::size_t>(i)] : nullptr; }
    MNFace* F(int i) const {
        return i >= 0 && i < FNum() ? const_cast<MNFace*>(&f[static_cast<std::size_t>(i)])
                                    : nullptr;
    }
    Point3& P(int i) const { return const_cast<Point3&>(v.at(static_cast<std::size_t>(i)).p); }

    // Appends a vertex; answers its index.
    int NewVert(const Point3& p);
    // Appends a polygon of deg >= 3 vertices that all exist; answers its index, or -1
    // when refused. Edges are made by FillInMesh.
    int NewFace(int deg, const int* vtx, DWORD smGroup = 0, MtlID material = 0);
    // Builds the edge list from the faces: one edge per distinct vertex pair.
    void FillInMesh();
    void ClearAll();

    int selLevel = MNM_SL_OBJECT;
    // Sets bit i for every component with all of flags set (within fmask when given).
    // Answers false when the array could not be sized to the component count.
    bool getVerticesByFlag(BitArray& set, DWORD flags, DWORD fmask = 0) const;
    bool getEdgesByFlag(BitArray& set, DWORD flags, DWORD fmask = 0) const;
    bool getFacesByFlag(BitArray& set, DWORD flags, DWORD fmask = 0) const;

    // Map channels 0..MNum()-1 and the hidden ones down to -NUM_HIDDENMAPS.
    int MNum() const { return static_cast<int>(maps.size()); }
    // Channels at and above n go; new ones start switched off (MN_DEAD).
    void SetMapNum(int n);
    // Null for a channel that does not exist.
    MNMap* M(int mp) const;
    // Switches the channel on with one map face per face and one map vertex per vertex,
    // corner indices equal to the vertex indices.
    void InitMap(int mp);
    void ClearMap(int mp);

    BOOL vDataSupport(int vd) const;
    void setVDataSupport(int vd, BOOL support = TRUE);
    float* vertexFloat(int vd) const;

    // Specified normals: null until SpecifyNormals.
    MNNormalSpec* GetSpecifiedNormals() { return normals.get(); }
    void SpecifyNormals();
    void ClearSpecifiedNormals();

    Box3 getBoundingBox(const Matrix3* tm = nullptr) const;
    // The area-weighted (unnormalised) normal of face i.
    Point3 FaceNormalSum(int i) const;

    // Conversions: each triangle becomes a polygon (maps, smoothing groups, material ids
    // and selections carried over); polygons are fanned into triangles from corner 0, with
    // the inner diagonals invisible.
    void SetFromTri(const Mesh& mesh);
    void OutToTri(Mesh& mesh) const;

    std::vector<MNVert> v;
    std::vector<MNEdge> e;
    std::vector<MNFace> f;

private:
    std::vector<MNMap> maps;
    std::vector<MNMap> hiddenMaps;  // channel -1 is entry 0
    struct VertexData {
        bool supported = false;
        std::vector<float> values;  // one per vertex
    };
    std::vector<VertexData> vData;
    std::unique_ptr<MNNormalSpec> normals;
};
