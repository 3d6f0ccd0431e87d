#pragma once
// The host's triangle mesh: vertices, faces with smoothing groups, edge visibility and
// material ids, map channels, per-vertex data, selections and specified normals.

#include <memory>
#include <vector>

#include "host/base/bit_array.h"
#include "host/base/box3.h"
#include "host/base/geom.h"
#include "host/base/large_pages.h"
#include "host/base/matrix3.h"
#include "host/base/win_types.h"

class MeshNormalSpec;

// A mesh's per-vertex and per-face lists: a list of a large page or more comes on large pages
// of its own, so that filling a large mesh faults in a few large pages instead of a page
// every 4 KiB.
template <class T>
using MeshList = std::vector<T, host::LargeListAllocator<T>>;

using UVVert = Point3;
using MtlID = unsigned short;

// Edge-visibility bits of Face::flags: edge k runs from corner k to corner (k + 1) mod 3.
inline constexpr DWORD EDGE_A = 1;
inline constexpr DWORD EDGE_B = 2;
inline constexpr DWORD EDGE_C = 4;
inline constexpr DWORD EDGE_ALL = EDGE_A | EDGE_B | EDGE_C;

class Face {
public:
    DWORD v[3] = {0, 0, 0};
    DWORD smGroup = 0;  // smoothing-group bits; 0 = faceted
    DWORD flags = 0;    // edge visibility in the low bits, the material id in the top 16

    void setVerts(DWORD a, DWORD b, DWORD c) { v[0] = a, v[1] = b, v[2] = c; }
    // getVert, getMatID and getEdgeVis are not const members: a const Face is read
    // through its fields or a copy.
    DWORD getVert(int i) { return i >= 0 && i < 3 ? v[i] : 0; }
    void setSmGroup(DWORD g) { smGroup = g; }
    DWORD getSmGroup() const { return smGroup; }
    void setMatID(MtlID id) { flags = (flags & 0xFFFF) | (static_cast<DWORD>(id) << 16); }
    MtlID getMatID() { return static_cast<MtlID>(flags >> 16); }
    void setEdgeVis(int edge, bool visible);
    void setEdgeVisFlags(bool a, bool b, bool c);
    int getEdgeVis(int edge) { return edge >= 0 && edge < 3 && (flags >> edge & 1) != 0 ? 1 : 0; }
    // The edge (0..2) joining corners holding v0 and v1 in either order, or -1.
    int GetEdgeIndex(DWORD v0, DWORD v1) const;
};

// A map face: three map-vertex indices, one per face corner.
class TVFace {
public:
    DWORD t[3] = {0, 0, 0};

    TVFace() = default;
    TVFace(DWORD a, DWORD b, DWORD c) : t{a, b, c} {}
    void setTVerts(int a, int b, int c) {
        t[0] = static_cast<DWORD>(a), t[1] = static_cast<DWORD>(b), t[2] = static_cast<DWORD>(c);
    }
    DWORD getTVert(int i) const { return i >= 0 && i < 3 ? t[i] : 0; }
    bool operator==(const TVFace&) const = default;
};

// One map channel: its own vertices and one map face per mesh face when in use.
struct MeshMap {
    bool supported = false;
    MeshList<UVVert> tv;
    MeshList<TVFace> tf;
};

// Selection-level bits of Mesh::selLevel; the field is never 0.
inline constexpr DWORD MESH_OBJECT = 1;
inline constexpr DWORD MESH_VERTEX = 2;
inline constexpr DWORD MESH_FACE = 4;
inline constexpr DWORD MESH_EDGE = 8;

// Map channels 0..MAX_MESHMAPS-1; the hidden channels are -1..-NUM_HIDDENMAPS.
inline constexpr int MAX_MESHMAPS = 100;
inline constexpr int NUM_HIDDENMAPS = 2;
// Per-vertex float channels; channel 0 holds the soft-selection weights.
inline constexpr int MAX_VERTEX_DATA = 100;
inline constexpr int VDATA_SELECT = 0;

class Mesh {
public:
    MeshList<Point3> verts;
    MeshList<Face> faces;
    DWORD selLevel = MESH_OBJECT;
    BitArray vertSel;  // one bit per vertex
    BitArray faceSel;  // one bit per face
    BitArray edgeSel;  // bit 3f + e for edge e of face f

    Mesh();
    Mesh(const Mesh& o);
    Mesh& operator=(const Mesh& o);
    Mesh(Mesh&&) noexcept;
    Mesh& operator=(Mesh&&) noexcept;
    ~Mesh();

    int getNumVerts() const { return static_cast<int>(verts.size()); }
    int getNumFaces() const { return static_cast<int>(faces.size()); }
    // Resize the vertices (and the vertex selection and vertex data) or the faces (and the
    // face and edge selections and the map faces of every supported channel). Without keep
    // the old contents are dropped. A negative count is refused (FALSE).
    // The selections follow the new count whatever synchSel says.
    BOOL setNumVerts(int n, BOOL keep = FALSE, BOOL synchSel = TRUE);
    BOOL setNumFaces(int n, BOOL keep = FALSE, BOOL synchSel = TRUE);
    // Vertex i; out-of-range reads answer the origin and writes are ignored.
    Point3 getVert(int i) const;
    void setVert(int i, const Point3& p);
    // The face's 16-bit material id; 0 for a face outside the mesh.
    MtlID getFaceMtlIndex(int f) const;
    void setFaceMtlIndex(int f, MtlID id);

    // Map channels. Channels outside -NUM_HIDDENMAPS..MAX_MESHMAPS-1 are never supported.
    int getNumMaps() const { return numMaps; }
    // Channels at or above n lose their support and data; n is clamped to 0..MAX_MESHMAPS.
    void setNumMaps(int n, BOOL keep = FALSE);
    BOOL mapSupport(int mp) const;
    // Turning support on grows the channel count as needed and gives the channel one map
    // face per face; turning it off frees the channel.
    void setMapSupport(int mp, BOOL support = TRUE);
    int getNumMapVerts(int mp) const;
    int getNumMapFaces(int mp) const;
    void setNumMapVerts(int mp, int n, BOOL keep = FALSE);
    // oldCt (the faces the map had before) is not needed: the channel knows its own count.
    void setNumMapFaces(int mp, int n, BOOL keep = FALSE, int oldCt = 0);
    // Null when the channel is unsupported or holds no vertices (faces).
    UVVert* mapVerts(int mp);
    TVFace* mapFaces(int mp);
    // The channel record, or null for a channel out of range.
    MeshMap* Map(int mp);

    // Per-vertex float data (one float per vertex).
    BOOL vDataSupport(int vd) const;
    void setVDataSupport(int vd, BOOL support = TRUE);
    // Null when the channel is unsupported.
    float* vertexFloat(int vd);

    // Selection level bits; 0 is refused and leaves the level unchanged.
    void SetSelLevel(DWORD level);

    // Specified normals: null until SpecifyNormals made them.
    MeshNormalSpec* GetSpecifiedNormals() { return normals.get(); }
    void SpecifyNormals();
    void ClearSpecifiedNormals();

    // The box around the vertices; an empty box for a mesh without vertices. With tm,
    // the box of the transformed vertices.
    Box3 getBoundingBox(const Matrix3* tm = nullptr) const;
    // The unit normal of face f (counter-clockwise corners face the viewer).
    Point3 FaceNormal(int f) const;

    void FreeAll();

private:
    static bool MapIndexValid(int mp) { return mp >= -NUM_HIDDENMAPS && mp < MAX_MESHMAPS; }
    const MeshMap* MapAt(int mp) const;

    // The channel's record, made on first use; an existing record stays where it is until
    // the mesh is assigned or freed.
    MeshMap& MapSlot(int mp);

    int numMaps = 2;  // the host starts with the vertex-colour and first texture channel
    // By channel, hidden channels first, up to the highest one used: a mesh carries only the
    // channels it uses, so an empty mesh stays small and cheap to make and move.
    std::vector<std::unique_ptr<MeshMap>> maps;
    struct VertexData {
        bool supported = false;
        std::vector<float> values;  // one per vertex
    };
    std::vector<VertexData> vData;
    std::unique_ptr<MeshNormalSpec> normals;
};
