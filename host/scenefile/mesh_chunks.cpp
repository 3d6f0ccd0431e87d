#include "host/scenefile/mesh_chunks.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "host/scene/mesh.h"
#include "host/scene/mesh_normals.h"
#include "host/scene/mn_mesh.h"
#include "host/scenefile/chunk_io.h"

namespace {

// Writes values in order; the first failure sticks.
struct MeshWriter {
    ISave* isave;
    bool ok = true;
    template <class T>
    void operator()(const T& v) {
        ok = ok && WriteValue(isave, v) == IO_OK;
    }
    void Count(std::size_t n) { (*this)(static_cast<std::int32_t>(n)); }
    void Bits(const BitArray& bits) {
        Count(static_cast<std::size_t>(bits.GetSize()));
        for (int i = 0; i < bits.GetSize(); ++i)
            (*this)(static_cast<std::uint8_t>(bits[i]));
    }
};

// Reads values in order; the first failure sticks and every later read fails.
struct MeshReader {
    ILoad* iload;
    bool ok = true;
    template <class T>
    void operator()(T& v) {
        ok = ok && ReadValue(iload, v) == IO_OK;
    }
    // A point of the mesh, which must be finite as an OBJ file's must: `what` names it for
    // the fault ("vertex 3").
    void Finite(Point3& p, const char* what, std::size_t index) {
        (*this)(p);
        if (!ok || (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))) return;
        char text[160];
        std::snprintf(text, sizeof text, "%s %zu is not a finite point (%g, %g, %g)", what, index,
                      static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z));
        host::Chunks(iload)->NoteFault(text, sizeof p);
        ok = false;
    }
    // A count of items of `itemBytes` each, which must fit the data it came in.
    std::size_t Count(std::size_t itemBytes) {
        std::int32_t n = -1;
        ok = ok && ReadFittingCount(iload, n, itemBytes);
        return ok ? static_cast<std::size_t>(n) : 0;
    }
    void Bits(BitArray& bits) {
        const std::size_t n = Count(1);
        bits.SetSize(static_cast<int>(n));
        for (std::size_t i = 0; i < n && ok; ++i) {
            std::uint8_t on = 0;
            (*this)(on);
            bits.Set(static_cast<int>(i), on);
        }
    }
    void Index(int& v, std::size_t limit) {
        (*this)(v);
        ok = ok && v >= 0 && static_cast<std::size_t>(v) < limit;
    }
    void Index(DWORD& v, std::size_t limit) {
        (*this)(v);
        ok = ok && v < limit;
    }
};

void SaveMeshMaps(Mesh& mesh, MeshWriter& out) {
    out(static_cast<std::int32_t>(mesh.getNumMaps()));
    for (int mp = -NUM_HIDDENMAPS; mp < mesh.getNumMaps(); ++mp) {
        const MeshMap* map = mesh.mapSupport(mp) ? mesh.Map(mp) : nullptr;
        out(static_cast<std::uint8_t>(map ? 1 : 0));
        if (!map) continue;
        out.Count(map->tv.size());
        for (const UVVert& p : map->tv)
            out(p);
        out.Count(map->tf.size());
        for (const TVFace& f : map->tf)
            out(f.t);
    }
}

void LoadMeshMaps(Mesh& mesh, MeshReader& in) {
    std::int32_t numMaps = 0;
    in(numMaps);
    in.ok = in.ok && numMaps >= 0 && numMaps <= MAX_MESHMAPS;
    if (!in.ok) return;
    mesh.setNumMaps(numMaps);
    for (int mp = -NUM_HIDDENMAPS; mp < numMaps && in.ok; ++mp) {
        std::uint8_t supported = 0;
        in(supported);
        if (!supported || !in.ok) continue;
        mesh.setMapSupport(mp);
        MeshMap* map = mesh.Map(mp);
        map->tv.resize(in.Count(sizeof(UVVert)));
        for (std::size_t i = 0; i < map->tv.size(); ++i)
            in.Finite(map->tv[i], "map vertex", i);
        map->tf.resize(in.Count(sizeof(TVFace)));
        in.ok = in.ok && map->tf.size() == mesh.faces.size();
        for (TVFace& f : map->tf)
            for (DWORD& t : f.t)
                in.Index(t, map->tv.size());
    }
}

void SaveMeshNormals(Mesh& mesh, MeshWriter& out) {
    MeshNormalSpec* spec = mesh.GetSpecifiedNormals();
    out(static_cast<std::uint8_t>(spec ? 1 : 0));
    if (!spec) return;
    out(spec->GetFlags());
    out.Count(static_cast<std::size_t>(spec->GetNumNormals()));
    for (int i = 0; i < spec->GetNumNormals(); ++i) {
        out(spec->Normal(i));
        out(static_cast<std::uint8_t>(spec->GetNormalExplicit(i)));
    }
    out.Count(static_cast<std::size_t>(spec->GetNumFaces()));
    for (int f = 0; f < spec->GetNumFaces(); ++f)
        for (int c = 0; c < 3; ++c) {
            out(static_cast<std::int32_t>(spec->Face(f).GetNormalID(c)));
            out(static_cast<std::uint8_t>(spec->Face(f).GetSpecified(c)));
        }
}

void LoadMeshNormals(Mesh& mesh, MeshReader& in) {
    std::uint8_t has = 0;
    in(has);
    if (!has || !in.ok) return;
    mesh.SpecifyNormals();
    MeshNormalSpec* spec = mesh.GetSpecifiedNormals();
    DWORD flags = 0;
    in(flags);
    const std::size_t normals = in.Count(sizeof(Point3) + 1);
    spec->SetNumNormals(static_cast<int>(normals));
    for (int i = 0; i < static_cast<int>(normals) && in.ok; ++i) {
        std::uint8_t explicitNormal = 0;
        in.Finite(spec->Normal(i), "normal", static_cast<std::size_t>(i));
        in(explicitNormal);
        spec->SetNormalExplicit(i, explicitNormal != 0);
    }
    const std::size_t faces = in.Count(3 * 5);
    spec->SetNumFaces(static_cast<int>(faces));
    for (int f = 0; f < static_cast<int>(faces) && in.ok; ++f)
        for (int c = 0; c < 3; ++c) {
            std::int32_t id = -1;
            std::uint8_t specified = 0;
            in(id);
            in(specified);
            // -1 is an unset corner.
            in.ok = in.ok && id >= -1 && id < static_cast<std::int32_t>(normals);
            spec->Face(f).SetNormalID(c, id);
            spec->Face(f).SetSpecified(c, specified != 0);
        }
    spec->SetFlag(0xFFFFFFFF, false);
    spec->SetFlag(flags);
}

}  // namespace

namespace host {

IOResult SaveMesh(const Mesh& source, ISave* isave) {
    // The accessors that name a channel are not const; nothing here changes the mesh.
    Mesh& mesh = const_cast<Mesh&>(source);
    MeshWriter out{isave};
    out.Count(mesh.verts.size());
    for (const Point3& p : mesh.verts)
        out(p);
    out.Count(mesh.faces.size());
    for (const Face& f : mesh.faces) {
        out(f.v);
        out(f.smGroup);
        out(f.flags);
    }
    out(mesh.selLevel);
    out.Bits(mesh.vertSel);
    out.Bits(mesh.faceSel);
    out.Bits(mesh.edgeSel);
    SaveMeshMaps(mesh, out);
    out.Count(MAX_VERTEX_DATA);
    for (int vd = 0; vd < MAX_VERTEX_DATA; ++vd) {
        const float* values = mesh.vDataSupport(vd) ? mesh.vertexFloat(vd) : nullptr;
        out(static_cast<std::uint8_t>(values ? 1 : 0));
        if (values)
            for (int i = 0; i < mesh.getNumVerts(); ++i)
                out(values[i]);
    }
    SaveMeshNormals(mesh, out);
    return out.ok ? IO_OK : IO_ERROR;
}

IOResult LoadMesh(Mesh& mesh, ILoad* iload) {
    MeshReader in{iload};
    Mesh loaded;
    loaded.setNumVerts(static_cast<int>(in.Count(sizeof(Point3))));
    for (std::size_t i = 0; i < loaded.verts.size(); ++i)
        in.Finite(loaded.verts[i], "vertex", i);
    loaded.setNumFaces(static_cast<int>(in.Count(sizeof(Face))));
    for (Face& f : loaded.faces) {
        for (DWORD& v : f.v)
            in.Index(v, loaded.verts.size());
        in(f.smGroup);
        in(f.flags);
    }
    DWORD selLevel = MESH_OBJECT;
    in(selLevel);
    loaded.SetSelLevel(selLevel);
    in.Bits(loaded.vertSel);
    in.Bits(loaded.faceSel);
    in.Bits(loaded.edgeSel);
    LoadMeshMaps(loaded, in);
    std::int32_t vdCount = 0;
    in(vdCount);
    in.ok = in.ok && vdCount >= 0 && vdCount <= MAX_VERTEX_DATA;
    for (int vd = 0; vd < vdCount && in.ok; ++vd) {
        std::uint8_t supported = 0;
        in(supported);
        if (!supported || !in.ok) continue;
        loaded.setVDataSupport(vd);
        float* values = loaded.vertexFloat(vd);
        for (int i = 0; i < loaded.getNumVerts(); ++i)
            in(values[i]);
    }
    LoadMeshNormals(loaded, in);
    if (!in.ok) return IO_ERROR;
    mesh = std::move(loaded);
    if (MeshNormalSpec* spec = mesh.GetSpecifiedNormals()) spec->SetParent(&mesh);
    return IO_OK;
}

IOResult SavePolyMesh(const MNMesh& source, ISave* isave) {
    MNMesh& mesh = const_cast<MNMesh&>(source);  // as in SaveMesh
    MeshWriter out{isave};
    out.Count(mesh.v.size());
    for (const MNVert& v : mesh.v) {
        out(v.p);
        out(v.flags);
    }
    out.Count(mesh.f.size());
    for (const MNFace& f : mesh.f) {
        out.Count(f.vtx.size());
        for (int v : f.vtx)
            out(static_cast<std::int32_t>(v));
        out(f.smGroup);
        out(f.material);
        out(f.flags);
    }
    out.Count(mesh.e.size());
    for (const MNEdge& e : mesh.e)
        out(e.flags);
    out(static_cast<std::int32_t>(mesh.selLevel));
    out(static_cast<std::int32_t>(mesh.MNum()));
    for (int mp = -NUM_HIDDENMAPS; mp < mesh.MNum(); ++mp) {
        const MNMap* map = mesh.M(mp);
        out(map->flags);
        out.Count(map->v.size());
        for (const UVVert& p : map->v)
            out(p);
        out.Count(map->f.size());
        for (const MNMapFace& f : map->f) {
            out.Count(f.tv.size());
            for (int t : f.tv)
                out(static_cast<std::int32_t>(t));
        }
    }
    return out.ok ? IO_OK : IO_ERROR;
}

IOResult LoadPolyMesh(MNMesh& mesh, ILoad* iload) {
    MeshReader in{iload};
    MNMesh loaded;
    const std::size_t verts = in.Count(sizeof(Point3) + sizeof(DWORD));
    for (std::size_t i = 0; i < verts && in.ok; ++i) {
        Point3 p;
        in.Finite(p, "vertex", i);
        loaded.NewVert(p);
        in(loaded.v.back().flags);
    }
    const std::size_t faces = in.Count(4);
    for (std::size_t i = 0; i < faces && in.ok; ++i) {
        std::vector<int> vtx(in.Count(4));
        for (int& v : vtx)
            in.Index(v, verts);
        DWORD smGroup = 0;
        MtlID material = 0;
        DWORD flags = 0;
        in(smGroup);
        in(material);
        in(flags);
        in.ok = in.ok &&
                loaded.NewFace(static_cast<int>(vtx.size()), vtx.data(), smGroup, material) >= 0;
        if (in.ok) loaded.f.back().flags = flags;
    }
    if (!in.ok) return IO_ERROR;
    loaded.FillInMesh();
    // FillInMesh makes the edges in the order the saved mesh had them.
    in.ok = in.Count(sizeof(DWORD)) == loaded.e.size();
    for (MNEdge& e : loaded.e)
        in(e.flags);
    std::int32_t selLevel = 0;
    std::int32_t numMaps = 0;
    in(selLevel);
    in(numMaps);
    in.ok = in.ok && numMaps >= 0 && numMaps <= MAX_MESHMAPS;
    if (!in.ok) return IO_ERROR;
    loaded.selLevel = selLevel;
    loaded.SetMapNum(numMaps);
    for (int mp = -NUM_HIDDENMAPS; mp < numMaps && in.ok; ++mp) {
        MNMap* map = loaded.M(mp);
        in(map->flags);
        map->v.resize(in.Count(sizeof(UVVert)));
        for (std::size_t i = 0; i < map->v.size(); ++i)
            in.Finite(map->v[i], "map vertex", i);
        map->f.resize(in.Count(4));
        // A live channel has a map face of the same degree for every face.
        const bool live = !map->GetFlag(MN_DEAD);
        in.ok = in.ok && (!live || map->f.size() == loaded.f.size());
        for (std::size_t k = 0; k < map->f.size() && in.ok; ++k) {
            MNMapFace& f = map->f[k];
            f.SetSize(static_cast<int>(in.Count(4)));
            in.ok = in.ok && (!live || f.deg == loaded.f[k].deg);
            for (int& t : f.tv)
                in.Index(t, map->v.size());
        }
    }
    if (!in.ok) return IO_ERROR;
    mesh = loaded;
    return IO_OK;
}

}  // namespace host
