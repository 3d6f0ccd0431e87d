#pragma once
// Specified normals of a triangle mesh: a normal list and, per face, the normal index of
// each corner. Corners can be marked specified (their index is kept) and normals explicit
// (their value is kept); CheckNormals builds everything else from the parent mesh's
// smoothing groups.

#include <vector>

#include "host/base/box3.h"
#include "host/base/geom.h"
#include "host/base/win_types.h"
#include "host/scene/mesh.h"
#include "host/scene/normal_display.h"

class GraphicsWindow;

// Flags of a mesh's record of specified normals.
inline constexpr DWORD MESH_NORMAL_NORMALS_BUILT = 0x01;
inline constexpr DWORD MESH_NORMAL_MODIFIER_SUPPORT = 0x20;

class MeshNormalFace {
public:
    // -1 for an unset corner or a corner outside 0..2.
    int GetNormalID(int corner) { return NormalIDOf(corner); }
    void SetNormalID(int corner, int id) {
        if (InRange(corner)) normalID[corner] = id;
    }
    bool GetSpecified(int corner) const { return InRange(corner) && (specified >> corner & 1); }
    void SetSpecified(int corner, bool on = true) {
        if (InRange(corner)) specified = on ? specified | 1 << corner : specified & ~(1 << corner);
    }

private:
    // The record's own const reads (the SDK's accessor is not const).
    friend class MeshNormalSpec;
    int NormalIDOf(int corner) const { return InRange(corner) ? normalID[corner] : -1; }
    static bool InRange(int corner) { return corner >= 0 && corner < 3; }
    int normalID[3] = {-1, -1, -1};
    int specified = 0;  // bit per corner
};

class MeshNormalSpec {
public:
    // The mesh CheckNormals builds from; not owned.
    void SetParent(Mesh* mesh) { parent = mesh; }
    Mesh* GetParent() const { return parent; }

    int GetNumFaces() const { return static_cast<int>(faces.size()); }
    // New faces have unset, unspecified corners; a negative count is refused.
    bool SetNumFaces(int n);
    int GetNumNormals() const { return static_cast<int>(normals.size()); }
    // New normals are zero and not explicit; a negative count is refused.
    bool SetNumNormals(int n);

    // Face i and normal i; an index outside the lists throws std::out_of_range.
    MeshNormalFace& Face(int i);
    // Normal i stays writable through a const object: the normals are the mesh's data,
    // not this record's own state.
    Point3& Normal(int i) const;
    // The normal index of a face corner, or -1 outside the lists.
    int GetNormalIndex(int face, int corner) const;
    void SetNormalIndex(int face, int corner, int normal);
    // The normal of a face corner (zero when unset).
    Point3 GetNormal(int face, int corner) const;

    bool GetNormalExplicit(int i) const { return i >= 0 && i < GetNumNormals() && explicitN[i]; }
    void SetNormalExplicit(int i, bool on) {
        if (i >= 0 && i < GetNumNormals()) explicitN[i] = on;
    }

    DWORD GetFlags() const { return flags; }
    bool GetFlag(DWORD f) const { return (flags & f) != 0; }
    void SetFlag(DWORD f, bool on = true) { flags = on ? flags | f : flags & ~f; }
    void ClearFlag(DWORD f) { SetFlag(f, false); }

    // Matches the face count to the parent, gives every unspecified corner a normal shared
    // with the corners at the same vertex whose faces share a smoothing group, recomputes
    // every normal that is not explicit and sets MESH_NORMAL_NORMALS_BUILT. Without a
    // parent nothing happens.
    void CheckNormals();
    // Drops faces, normals and flags.
    void ClearAndFree();

    // The viewport display (host/scene/normal_display.h) of the parent's corners; nothing
    // without a parent.
    float GetDisplayLength() const { return displayLength; }
    void SetDisplayLength(float length) { displayLength = length; }
    void Display(GraphicsWindow* gw) const;
    // The box of what Display draws, through tm when given.
    Box3 GetDisplayBox(const Matrix3* tm = nullptr) const;

private:
    std::vector<host::NormalSegment> DisplaySegments() const;

    Mesh* parent = nullptr;
    MeshList<MeshNormalFace> faces;
    MeshList<Point3> normals;
    std::vector<bool> explicitN;
    DWORD flags = 0;
    float displayLength = host::DefaultNormalDisplayLength;
};
