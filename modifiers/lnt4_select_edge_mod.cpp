#include "modifiers/lnt4_select_edge_mod.h"

#include <bit>
#include <cstdint>
#include <vector>

#include <hold.h>
#include <iparamb2.h>
#include <iparamm2.h>
#include <maxapi.h>
#include <mesh.h>
#include <meshadj.h>
#include <mnmesh.h>
#include <plugapi.h>
#include <polyobj.h>
#include <ref.h>
#include <triobj.h>

#include "frame/language.h"
#include "frame/module_seams.h"
#include "frame/select_edge_mark.h"
#include "modifiers/modifier_edit.h"
#include "modifiers/tri_or_poly_object.h"

namespace {

// clang-format off
ParamBlockDesc2 selectEdgeBlockDesc0(
    0, L"main", 0, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI, 0,
    9109, 18001, 0, 0, nullptr,
    selectedge_mapChannel, L"mapChannel", TYPE_INT, 0, 8010, p_default, 98, p_range, 1, 99,
        p_ui, TYPE_SPINNER, EDITTYPE_INT, 1012, 1013, 1.0f, p_end,
    selectedge_applyBoundaryOnly, L"applyBoundaryOnly", TYPE_BOOL, P_ANIMATABLE, 8011,
        p_default, false, p_ui, TYPE_SINGLECHEKBOX, 1016, p_end,
    p_end);
// clang-format on
ParamBlockDesc2* const selectEdgeBlockDescs[] = {&selectEdgeBlockDesc0};

constexpr int SelectEdgeNameStringId = 18000;

// The host interface while a select edge modifier is edited; one modify panel, so one at a
// time.
IObjParam* selectEdgeEditInterface = nullptr;
constexpr float Unmarked = 0.75f;

// Vertices that count as selected by soft-selection weight, or null without weights.
template <class M>
const float* SoftWeights(M& mesh) {
    if (!mesh.vDataSupport(VDATA_SELECT)) return nullptr;
    return mesh.vertexFloat(VDATA_SELECT);
}

bool Heavy(const float* weights, int count, int v) {
    return v >= 0 && v < count && weights[v] > 0.5f;
}

}  // namespace

CDescLnt4SelectEdgeMod::CDescLnt4SelectEdgeMod()
    : Lnt4ClassDesc({.internalName = L"Lintra4_SelectEdgeMod",
                     .classId = SelectEdgeModClassID,
                     .superClassId = OSM_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = SelectEdgeNameStringId}) {}

void* CDescLnt4SelectEdgeMod::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4SelectEdgeMod>();
}

Lnt4SelectEdgeMod::Lnt4SelectEdgeMod() {
    GetLnt4SelectEdgeModDesc()->MakeAutoParamBlocks(this);
}

Lnt4SelectEdgeMod::~Lnt4SelectEdgeMod() {
    DeleteAllRefs();
}

Class_ID Lnt4SelectEdgeMod::ClassID() {
    return SelectEdgeModClassID;
}

void Lnt4SelectEdgeMod::GetClassName(MSTR& s) {
    s = StringOrEmpty(SelectEdgeNameStringId).c_str();
}

const MCHAR* Lnt4SelectEdgeMod::GetObjectName() {
    static const std::wstring name = StringOrEmpty(SelectEdgeNameStringId);
    return name.c_str();
}

void Lnt4SelectEdgeMod::BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) {
    selectEdgeEditInterface = ip;
    GetLnt4SelectEdgeModDesc()->BeginEditParams(ip, this, flags, prev);
    NotifyModifierEditBegins(*this, ip);
}

void Lnt4SelectEdgeMod::EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) {
    EndModifierEdit(*this, GetLnt4SelectEdgeModDesc(), selectEdgeEditInterface, ip, flags, next);
}

void Lnt4SelectEdgeMod::SetReference(int i, RefTargetHandle target) {
    if (i == 0) block = dynamic_cast<IParamBlock2*>(target);
}

MSTR Lnt4SelectEdgeMod::SubAnimName(int i) {
    return MSTR((i == 0 ? StringOrEmpty(selectEdgeBlockDesc0.title) : std::wstring()).c_str());
}

IParamBlock2* Lnt4SelectEdgeMod::GetParamBlockByID(short id) {
    return block && block->ID() == id ? block : nullptr;
}

RefResult Lnt4SelectEdgeMod::NotifyRefChanged(const Interval& /*changeInt*/,
                                              RefTargetHandle /*hTarget*/, PartID& /*partID*/,
                                              RefMessage /*message*/, BOOL /*propagate*/) {
    return REF_SUCCEED;
}

ReferenceTarget* Lnt4SelectEdgeMod::Clone(RemapDir& remap) {
    auto* clone = new Lnt4SelectEdgeMod();  // the remap's caller takes ownership
    if (block) {
        SuspendAll noUndo(TRUE, TRUE);
        clone->ReplaceReference(0, remap.CloneRef(block));
    }
    BaseClone(this, clone, remap);
    return clone;
}

void Lnt4SelectEdgeMod::ModifyObject(TimeValue t, ModContext& /*mc*/, ObjectState* os,
                                     INode* /*node*/) {
    if (os == nullptr || os->obj == nullptr || block == nullptr) return;
    const int channel = block->GetInt(selectedge_mapChannel, 0);
    const bool boundaryOnly = block->GetInt(selectedge_applyBoundaryOnly, t) != 0;
    PolyObject* poly = nullptr;
    TriObject* tri = nullptr;
    bool converted = false;
    GetTriOrPolyObject(t, *os, poly, tri, converted);
    if (poly) WriteSelectEdgeMarks(poly->GetMesh(), channel, boundaryOnly);
    if (tri) WriteSelectEdgeMarks(tri->GetMesh(), channel, boundaryOnly);
    if (converted) {
        os->obj = tri;
        tri->UnlockObject();
    }
}

void WriteSelectEdgeMarks(Mesh& mesh, int channel, bool boundaryOnly) {
    const int nf = mesh.getNumFaces();
    const int nv = mesh.getNumVerts();
    std::vector<bool> selected(static_cast<std::size_t>(nf) * 3, false);
    auto edgeBit = [](int f, int k) { return static_cast<std::size_t>(f) * 3 + k; };
    const float* weights = mesh.selLevel != 0 ? SoftWeights(mesh) : nullptr;
    if (weights) {
        for (int f = 0; f < nf; ++f) {
            const Face& face = mesh.faces[static_cast<std::size_t>(f)];
            if ((mesh.selLevel & MESH_FACE) != 0) {
                bool all = true;
                for (int k = 0; k < 3; ++k)
                    all = all && Heavy(weights, nv, static_cast<int>(face.v[k]));
                for (int k = 0; all && k < 3; ++k)
                    selected[edgeBit(f, k)] = true;
            } else {
                for (int k = 0; k < 3; ++k)
                    if (Heavy(weights, nv, static_cast<int>(face.v[k])) &&
                        Heavy(weights, nv, static_cast<int>(face.v[(k + 1) % 3])))
                        selected[edgeBit(f, k)] = true;
            }
        }
    } else {
        for (int f = 0; f < nf; ++f) {
            const Face& face = mesh.faces[static_cast<std::size_t>(f)];
            for (int k = 0; k < 3; ++k) {
                bool on = false;
                if ((mesh.selLevel & MESH_VERTEX) != 0)
                    on = mesh.vertSel[static_cast<int>(face.v[k])] != 0 &&
                         mesh.vertSel[static_cast<int>(face.v[(k + 1) % 3])] != 0;
                if ((mesh.selLevel & MESH_FACE) != 0) on = on || mesh.faceSel[f] != 0;
                if ((mesh.selLevel & MESH_EDGE) != 0) on = on || mesh.edgeSel[3 * f + k] != 0;
                if (on) selected[edgeBit(f, k)] = true;
            }
        }
    }

    mesh.setMapSupport(channel, TRUE);
    if (mesh.getNumMapVerts(channel) != 3 * nf) mesh.setNumMapVerts(channel, 3 * nf, FALSE);
    if (mesh.getNumMapFaces(channel) != nf) mesh.setNumMapFaces(channel, nf, FALSE);
    MeshMap* map = mesh.Map(channel);
    if (map == nullptr) return;
    for (int f = 0; f < nf; ++f)
        map->tf[static_cast<std::size_t>(f)].setTVerts(3 * f, 3 * f + 1, 3 * f + 2);
    for (UVVert& v : map->tv)
        v = UVVert(Unmarked, Unmarked, Unmarked);

    if (boundaryOnly) {
        const bool faceLevel = weights == nullptr && (mesh.selLevel & MESH_FACE) != 0;
        std::vector<bool> inside(static_cast<std::size_t>(nf), false);
        for (int f = 0; f < nf; ++f)
            inside[static_cast<std::size_t>(f)] =
                (faceLevel && mesh.faceSel[f] != 0) ||
                (selected[edgeBit(f, 0)] && selected[edgeBit(f, 1)] && selected[edgeBit(f, 2)]);
        const AdjEdgeList edges(mesh);
        for (const MEdge& e : edges.edges) {
            if (e.f[0] == UNDEFINED || e.f[1] == UNDEFINED) continue;
            if (e.f[0] >= static_cast<DWORD>(nf) || e.f[1] >= static_cast<DWORD>(nf)) continue;
            if (!inside[e.f[0]] || !inside[e.f[1]]) continue;
            for (DWORD f : e.f) {
                const int k = mesh.faces[f].GetEdgeIndex(e.v[0], e.v[1]);
                if (k >= 0) selected[edgeBit(static_cast<int>(f), k)] = false;
            }
        }
    }

    const float mark = std::bit_cast<float>(SelectEdgeMarkBits);
    for (int f = 0; f < nf; ++f)
        for (int k = 0; k < 3; ++k)
            if (selected[edgeBit(f, k)]) {
                map->tv[edgeBit(f, k)][k] = mark;
                map->tv[edgeBit(f, (k + 1) % 3)][k] = mark;
            }
}

void WriteSelectEdgeMarks(MNMesh& mesh, int channel, bool boundaryOnly) {
    const int nf = mesh.FNum();
    const int ne = mesh.ENum();
    const int nv = mesh.VNum();
    std::vector<bool> selected(static_cast<std::size_t>(ne), false);
    auto select = [&](int e) {
        if (e >= 0 && e < ne) selected[static_cast<std::size_t>(e)] = true;
    };
    auto isSelected = [&](int e) {
        return e >= 0 && e < ne && selected[static_cast<std::size_t>(e)];
    };
    // Each side of each face whose two ends pass the test.
    auto selectSides = [&](auto vertexOn) {
        for (const MNFace& face : mesh.f)
            for (int k = 0; k < face.deg && k < static_cast<int>(face.edg.size()); ++k)
                if (vertexOn(face.vtx[k]) && vertexOn(face.vtx[(k + 1) % face.deg]))
                    select(face.edg[k]);
    };
    const float* weights = mesh.selLevel != MNM_SL_OBJECT ? SoftWeights(mesh) : nullptr;
    if (weights) {
        auto heavy = [&](int v) { return Heavy(weights, nv, v); };
        if (mesh.selLevel == MNM_SL_FACE) {
            for (const MNFace& face : mesh.f) {
                bool all = true;
                for (int v : face.vtx)
                    all = all && heavy(v);
                if (all)
                    for (int e : face.edg)
                        select(e);
            }
        } else {
            selectSides(heavy);
        }
    } else if (mesh.selLevel == MNM_SL_VERTEX) {
        BitArray flagged;
        if (mesh.getVerticesByFlag(flagged, MN_SEL))
            selectSides([&](int v) { return flagged[v] != 0; });
    } else if (mesh.selLevel == MNM_SL_EDGE) {
        BitArray flagged;
        if (mesh.getEdgesByFlag(flagged, MN_SEL))
            for (int e = 0; e < ne; ++e)
                if (flagged[e]) select(e);
    } else if (mesh.selLevel == MNM_SL_FACE) {
        for (const MNFace& face : mesh.f)
            if (face.GetFlag(MN_SEL))
                for (int e : face.edg)
                    select(e);
    }

    if (channel >= mesh.MNum()) mesh.SetMapNum(channel + 1);
    MNMap* map = mesh.M(channel);
    if (map == nullptr) return;
    if (map->FNum() == 0) mesh.InitMap(channel);
    map->SetFlag(MN_DEAD, false);
    map->setNumFaces(nf);
    int corners = 0;
    for (const MNFace& face : mesh.f)
        corners += face.deg;
    map->VAlloc(corners, false);
    map->setNumVerts(corners);
    for (UVVert& v : map->v)
        v = UVVert(Unmarked, Unmarked, Unmarked);
    std::vector<int> firstCorner(static_cast<std::size_t>(nf), 0);
    for (int i = 0, s = 0; i < nf; ++i) {
        const int deg = mesh.f[static_cast<std::size_t>(i)].deg;
        firstCorner[static_cast<std::size_t>(i)] = s;
        MNMapFace& mf = map->f[static_cast<std::size_t>(i)];
        if (mf.deg != deg) mf.SetSize(deg);
        for (int k = 0; k < deg; ++k)
            mf.tv[static_cast<std::size_t>(k)] = s + k;
        s += deg;
    }

    if (boundaryOnly) {
        const bool faceLevel = weights == nullptr && mesh.selLevel == MNM_SL_FACE;
        auto inside = [&](int fi) {
            if (fi < 0 || fi >= nf) return false;
            const MNFace& face = mesh.f[static_cast<std::size_t>(fi)];
            if (faceLevel && face.GetFlag(MN_SEL)) return true;
            for (int e : face.edg)
                if (!isSelected(e)) return false;
            return true;
        };
        std::vector<bool> removed(static_cast<std::size_t>(ne), false);
        for (int e = 0; e < ne; ++e) {
            const MNEdge& edge = mesh.e[static_cast<std::size_t>(e)];
            removed[static_cast<std::size_t>(e)] =
                isSelected(e) && edge.f1 >= 0 && edge.f2 >= 0 && inside(edge.f1) && inside(edge.f2);
        }
        for (int e = 0; e < ne; ++e)
            if (removed[static_cast<std::size_t>(e)]) selected[static_cast<std::size_t>(e)] = false;
    }

    for (int i = 0; i < nf; ++i) {
        const MNFace& face = mesh.f[static_cast<std::size_t>(i)];
        const int s = firstCorner[static_cast<std::size_t>(i)];
        const int d = face.deg;
        for (int k = 0; k < d && k < static_cast<int>(face.edg.size()); ++k) {
            if (!isSelected(face.edg[k])) continue;
            if (k < d - 1) {
                const std::uint32_t bits =
                    SelectEdgeMarkBits + ((static_cast<std::uint32_t>(k) & 0xFEu) << 22);
                const int comp = k % 2 == 0 ? 0 : 1;
                map->v[static_cast<std::size_t>(s + k)][comp] = std::bit_cast<float>(bits);
                map->v[static_cast<std::size_t>(s + k + 1)][comp] = std::bit_cast<float>(bits);
            } else {
                const float mark = std::bit_cast<float>(SelectEdgeMarkBits);
                map->v[static_cast<std::size_t>(s + d - 1)][2] = mark;
                map->v[static_cast<std::size_t>(s)][2] = mark;
            }
        }
    }
}

std::span<ParamBlockDesc2* const> GetLnt4SelectEdgeModBlockDescs() {
    return selectEdgeBlockDescs;
}
