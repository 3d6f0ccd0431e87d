#include "modifiers/lnt4_normcpy_mod.h"

#include <cwchar>

#include <gfx.h>
#include <hold.h>
#include <iColorMan.h>
#include <inode.h>
#include <ioapi.h>
#include <iparamb2.h>
#include <iparamm2.h>
#include <maxapi.h>
#include <plugapi.h>
#include <polyobj.h>
#include <ref.h>
#include <triobj.h>

#include "frame/language.h"
#include "frame/load_chunks.h"
#include "frame/module_seams.h"
#include "frame/open_rollout.h"
#include "modifiers/lnt4_normcpy_mod_dlg_proc.h"
#include "modifiers/map_channel_normals.h"
#include "modifiers/modifier_edit.h"
#include "modifiers/normal_copy.h"
#include "modifiers/tri_or_poly_object.h"

namespace {

constexpr int AnimReset = P_ANIMATABLE | P_RESET_DEFAULT;

// clang-format off
ParamBlockDesc2 normcpyBlockDesc0(
    0, L"basic", 0, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI, 0,
    9140, 12201, 0, 0, nullptr,
    normcpy_object, L"object", TYPE_INODE, 0, 2210, p_ui, TYPE_PICKNODEBUTTON, 1001, p_end,
    normcpy_geomEnable, L"geomEnable", TYPE_BOOL, AnimReset, 2211, p_default, true,
        p_ui, TYPE_SINGLECHEKBOX, 1002, p_end,
    normcpy_geomBlend, L"geomBlend", TYPE_FLOAT, AnimReset, 2212, p_default, 100.0f,
        p_range, 0.0, 100.0, p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, 1028, 1029, 1.0f, p_end,
    normcpy_mapchEnable, L"mapchEnable", TYPE_BOOL, AnimReset, 2213, p_default, false,
        p_ui, TYPE_SINGLECHEKBOX, 1003, p_end,
    normcpy_mapchBlend, L"mapchBlend", TYPE_FLOAT, AnimReset, 2214, p_default, 100.0f,
        p_range, 0.0, 100.0, p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, 1030, 1031, 1.0f, p_end,
    normcpy_mapchChannel, L"mapchChannel", TYPE_INT, AnimReset, 2215, p_default, 99,
        p_range, 1, 99, p_ui, TYPE_SPINNER, EDITTYPE_INT, 1032, 1033, 1.0f, p_end,
    normcpy_dispGeomEnable, L"dispGeomEnable", TYPE_BOOL, 0, 2216, p_default, false,
        p_ui, TYPE_SINGLECHEKBOX, 1004, p_end,
    normcpy_dispMapchEnable, L"dispMapchEnable", TYPE_BOOL, 0, 2217, p_default, false,
        p_ui, TYPE_SINGLECHEKBOX, 1005, p_end,
    normcpy_dispLength, L"dispLength", TYPE_FLOAT, 0, 2218, p_default, 10.0f,
        p_range, 0.0, 9999999.0, p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, 1034, 1035, 0.1f, p_end,
    p_end);
// clang-format on
ParamBlockDesc2* const normcpyBlockDescs[] = {&normcpyBlockDesc0};

constexpr int NormcpyNameStringId = 12200;
constexpr int NormcpyStatusStringIds[] = {0, 12290, 12291, 12292};
constexpr int NormcpyCountStringId = 12293;
// The interface colour of map-channel normal segments.
constexpr int MapChannelNormalColorId = 36;

// The edit in progress: one normal copy modifier is edited at a time.
IObjParam* normcpyEditInterface = nullptr;
Lnt4NormcpyMod* normcpyEditedMod = nullptr;
inline constexpr Class_ID NormcpyModClassID(0x56a3263b, 0x622a476f);

// The mesh's own normals where it has them, the missing ones built, kept in cache.
template <class Spec, class M>
void TakeNormals(Spec& cache, M& mesh) {
    cache.ClearAndFree();
    if (Spec* own = mesh.GetSpecifiedNormals()) cache = *own;
    cache.SetParent(&mesh);
    cache.CheckNormals();
    cache.SetParent(nullptr);
}

std::wstring StatusText(NormcpyStatus status) {
    const int id = NormcpyStatusStringIds[static_cast<int>(status)];
    return id ? StringOrEmpty(id) : std::wstring();
}

std::wstring CountText(int possible, int applications) {
    const std::wstring format = StringOrEmpty(NormcpyCountStringId);
    wchar_t text[256] = {};
    if (std::swprintf(text, 256, format.c_str(), possible, applications) < 0) return {};
    return text;
}

// The specified normals of an evaluated mesh object, with the parent they display against.
template <class F>
void WithSpecifiedNormals(Object* obj, F&& use) {
    if (auto* tri = dynamic_cast<TriObject*>(obj)) {
        if (MeshNormalSpec* spec = tri->GetMesh().GetSpecifiedNormals()) {
            spec->SetParent(&tri->GetMesh());
            use(*spec);
        }
    } else if (auto* poly = dynamic_cast<PolyObject*>(obj)) {
        if (MNNormalSpec* spec = poly->GetMesh().GetSpecifiedNormals()) {
            spec->SetParent(&poly->GetMesh());
            use(*spec);
        }
    }
}

std::vector<MapChannelSegment> MapChannelSegmentsOf(Object* obj, int channel, float length) {
    if (auto* tri = dynamic_cast<TriObject*>(obj))
        return MapChannelNormalSegments(tri->GetMesh(), channel, length);
    if (auto* poly = dynamic_cast<PolyObject*>(obj))
        return MapChannelNormalSegments(poly->GetMesh(), channel, length);
    return {};
}

}  // namespace

CDescLnt4NormcpyMod::CDescLnt4NormcpyMod()
    : Lnt4ClassDesc({.internalName = L"Lintra4_NormalCopyModifier",
                     .classId = NormcpyModClassID,
                     .superClassId = OSM_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = NormcpyNameStringId}) {}

void* CDescLnt4NormcpyMod::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4NormcpyMod>();
}

Lnt4NormcpyMod::Lnt4NormcpyMod() {
    ResetSourceCache();
    GetLnt4NormcpyModDesc()->MakeAutoParamBlocks(this);
}

Lnt4NormcpyMod::~Lnt4NormcpyMod() {
    DeleteAllRefs();
}

Class_ID Lnt4NormcpyMod::ClassID() {
    return NormcpyModClassID;
}

void Lnt4NormcpyMod::GetClassName(MSTR& s) {
    s = StringOrEmpty(NormcpyNameStringId).c_str();
}

const MCHAR* Lnt4NormcpyMod::GetObjectName() {
    static const std::wstring name = StringOrEmpty(NormcpyNameStringId);
    return name.c_str();
}

void Lnt4NormcpyMod::SetReference(int i, RefTargetHandle target) {
    if (i == 0) block = dynamic_cast<IParamBlock2*>(target);
}

IParamBlock2* Lnt4NormcpyMod::GetParamBlockByID(short id) {
    return block && block->ID() == id ? block : nullptr;
}

RefResult Lnt4NormcpyMod::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle hTarget,
                                           PartID& /*partID*/, RefMessage message,
                                           BOOL /*propagate*/) {
    if (message != REFMSG_CHANGE || !block || hTarget != block) return REF_SUCCEED;
    const ParamID changed = block->LastNotifyParamID();
    if (changed == normcpy_object) ResetSourceCache();
    if (IsEdited() && (changed == normcpy_geomEnable || changed == normcpy_mapchEnable ||
                       changed == normcpy_dispGeomEnable || changed == normcpy_dispMapchEnable))
        GetNormcpyModDlgProc().UpdateEnables(GetCOREInterface()->GetTime());
    return REF_SUCCEED;
}

ReferenceTarget* Lnt4NormcpyMod::Clone(RemapDir& remap) {
    auto* clone = new Lnt4NormcpyMod();  // the remap's caller takes ownership
    if (block) {
        SuspendAll noUndo(TRUE, TRUE);
        clone->ReplaceReference(0, remap.CloneRef(block));
    }
    BaseClone(this, clone, remap);
    return clone;
}

IOResult Lnt4NormcpyMod::Save(ISave* isave) {
    isave->BeginChunk(NormcpyModDataChunk);
    const IOResult saved = Modifier::Save(isave);
    isave->EndChunk();
    return saved;
}

IOResult Lnt4NormcpyMod::Load(ILoad* iload) {
    return LoadChunks(iload, [&](USHORT id) {
        return id == NormcpyModDataChunk ? Modifier::Load(iload) : IO_OK;
    });
}

Interval Lnt4NormcpyMod::LocalValidity(TimeValue t) {
    Interval valid = FOREVER;
    if (block == nullptr) return valid;
    if (block->GetINode(normcpy_object, t, valid) == nullptr) return valid;
    if (block->GetInt(normcpy_geomEnable, t, valid) != 0)
        block->GetFloat(normcpy_geomBlend, t, valid);
    if (block->GetInt(normcpy_mapchEnable, t, valid) != 0) {
        block->GetFloat(normcpy_mapchBlend, t, valid);
        block->GetInt(normcpy_mapchChannel, t, valid);
    }
    return valid;
}

void Lnt4NormcpyMod::ResetSourceCache() {
    sourceKind = 0;
    sourceValid = NEVER;
}

int Lnt4NormcpyMod::UpdateSourceNormals(TimeValue t, INode* source) {
    if (sourceValid.InInterval(t)) return sourceKind;
    sourceValid = FOREVER;
    sourceKind = 0;
    ObjectState os = source->EvalWorldState(t);
    if (os.obj == nullptr) return sourceKind;
    PolyObject* poly = nullptr;
    TriObject* tri = nullptr;
    bool converted = false;
    GetTriOrPolyObject(t, os, poly, tri, converted);
    if (poly) {
        TakeNormals(polyNormals, poly->GetMesh());
        sourceKind = 2;
    } else if (tri) {
        TakeNormals(triNormals, tri->GetMesh());
        sourceKind = 1;
        // A temporary conversion is ours to delete.
        if (converted) tri->DeleteThis();
    }
    sourceValid &= os.Validity(t);
    return sourceKind;
}

void Lnt4NormcpyMod::ModifyObject(TimeValue t, ModContext& mc, ObjectState* os, INode* /*node*/) {
    if (mc.localData == nullptr) mc.localData = new LocalDisplayData();  // the context owns it
    auto* display = dynamic_cast<LocalDisplayData*>(mc.localData);
    if (display) *display = LocalDisplayData();
    if (os == nullptr || os->obj == nullptr || block == nullptr) return;

    INode* source = block->GetINode(normcpy_object, t);
    const int kind = source ? UpdateSourceNormals(t, source) : 0;

    PolyObject* poly = nullptr;
    TriObject* tri = nullptr;
    bool converted = false;
    GetTriOrPolyObject(t, *os, poly, tri, converted);
    if (poly == nullptr && tri == nullptr) return;

    NormalCopySettings settings;
    settings.geomBlend = block->GetFloat(normcpy_geomBlend, t) * 0.01f;
    settings.geomEnable = block->GetInt(normcpy_geomEnable, t) != 0;
    settings.mapchBlend = block->GetFloat(normcpy_mapchBlend, t) * 0.01f;
    settings.mapchEnable = block->GetInt(normcpy_mapchEnable, t) != 0;
    settings.channel = block->GetInt(normcpy_mapchChannel, t);

    bool match = false;
    if (tri) {
        Mesh& mesh = tri->GetMesh();
        mesh.SpecifyNormals();
        MeshNormalSpec* dest = mesh.GetSpecifiedNormals();
        dest->SetParent(&mesh);
        dest->CheckNormals();
        if (kind == 1)
            match = CopyTriNormalsToTri(mesh, triNormals, *dest, normalMap, settings);
        else if (kind == 2)
            match = CopyPolyNormalsToTri(mesh, polyNormals, *dest, normalMap, settings);
        dest->SetFlag(MESH_NORMAL_MODIFIER_SUPPORT);
    } else {
        MNMesh& mesh = poly->GetMesh();
        mesh.SpecifyNormals();
        MNNormalSpec* dest = mesh.GetSpecifiedNormals();
        dest->SetParent(&mesh);
        dest->CheckNormals();
        if (kind == 2)
            match = CopyPolyNormalsToPoly(mesh, polyNormals, *dest, normalMap, settings);
        else if (kind == 1)
            match = CopyTriNormalsToPoly(mesh, triNormals, *dest, normalMap, settings);
    }

    Interval valid = source ? sourceValid : FOREVER;
    if (converted) {
        os->obj = tri;
        tri->UnlockObject();
    }
    if (match) valid &= LocalValidity(t);
    os->obj->UpdateValidity(GEOM_CHAN_NUM, valid);
    os->obj->UpdateValidity(TEXMAP_CHAN_NUM, valid);
    if (display == nullptr) return;
    if (match) {
        display->showGeometry =
            settings.geomEnable && block->GetInt(normcpy_dispGeomEnable, t) != 0 ? 1 : 0;
        display->showMapChannel =
            settings.mapchEnable && block->GetInt(normcpy_dispMapchEnable, t) != 0 ? 1 : 0;
        display->status = NormcpyStatus::Possible;
    } else {
        display->status = source ? NormcpyStatus::Mismatch : NormcpyStatus::NoSource;
    }
    RefreshStatusText();
}

void Lnt4NormcpyMod::BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) {
    normcpyEditInterface = ip;
    normcpyEditedMod = this;
    Lnt4NormcpyModDlgProc& proc = GetNormcpyModDlgProc();
    proc.SetThing(this);
    GetLnt4NormcpyModDesc()->BeginEditParams(ip, this, flags, prev);
    if (IParamMap2* map = GetLnt4NormcpyModDesc()->GetParamMap(&normcpyBlockDesc0))
        InstallRolloutProc(map, &proc);
    NotifyModifierEditBegins(*this, ip);
    RefreshStatusText();
}

void Lnt4NormcpyMod::EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) {
    // Another instance's edit is not this one's to end: only the flag is cleared then.
    IObjParam* kept = IsEdited() ? normcpyEditInterface : nullptr;
    EndModifierEdit(*this, GetLnt4NormcpyModDesc(), kept, ip, flags, next);
    if (normcpyEditedMod == this) {
        normcpyEditInterface = nullptr;
        normcpyEditedMod = nullptr;
    }
}

bool Lnt4NormcpyMod::IsEdited() const {
    return normcpyEditedMod == this && normcpyEditInterface != nullptr;
}

void Lnt4NormcpyMod::RefreshStatusText() {
    if (!IsEdited()) return;
    ModContextList contexts;
    INodeTab nodes;
    normcpyEditInterface->GetModContexts(contexts, nodes);
    auto shown = [&](int i) -> LocalDisplayData* {
        INode* node = nodes[i];
        if (!contexts[i] || !node || !node->Selected()) return nullptr;
        return dynamic_cast<LocalDisplayData*>(contexts[i]->localData);
    };
    std::wstring text;
    if (contexts.Count() == nodes.Count()) {
        if (contexts.Count() == 1) {
            if (LocalDisplayData* data = shown(0)) text = StatusText(data->status);
        } else {
            int possible = 0;
            for (int i = 0; i < contexts.Count(); ++i)
                if (LocalDisplayData* data = shown(i);
                    data && data->status == NormcpyStatus::Possible)
                    ++possible;
            text = CountText(possible, contexts.Count());
        }
    }
    GetNormcpyModDlgProc().SetStatusText(text);
}

LocalDisplayData* Lnt4NormcpyMod::DisplayDataOf(INode* node, ModContext* mc) const {
    if (!IsEdited() || !block || !node || !node->Selected() || !mc) return nullptr;
    return dynamic_cast<LocalDisplayData*>(mc->localData);
}

int Lnt4NormcpyMod::Display(TimeValue t, INode* node, ViewExp* vpt, int /*flags*/, ModContext* mc) {
    LocalDisplayData* data = DisplayDataOf(node, mc);
    if (!data || !vpt || (!data->showGeometry && !data->showMapChannel)) return 0;
    GraphicsWindow* gw = vpt->getGW();
    const DWORD limits = gw->getRndLimits();
    gw->setRndLimits(limits & ~GW_ILLUM);
    gw->setTransform(node->GetObjectTM(t));
    const float length = block->GetFloat(normcpy_dispLength, t);
    const ObjectState os = node->EvalWorldState(t);
    if (data->showGeometry)
        WithSpecifiedNormals(os.obj, [&](auto& spec) {
            spec.SetDisplayLength(length);
            spec.Display(gw);
        });
    if (data->showMapChannel) {
        gw->setColor(LINE_COLOR, GetUIColor(MapChannelNormalColorId));
        for (const MapChannelSegment& s :
             MapChannelSegmentsOf(os.obj, block->GetInt(normcpy_mapchChannel, t), length)) {
            Point3 ends[2] = {s.from, s.to};
            gw->polyline(2, ends, nullptr, nullptr, 0, nullptr);
        }
    }
    gw->setRndLimits(limits);
    return 0;
}

void Lnt4NormcpyMod::GetWorldBoundBox(TimeValue t, INode* node, ViewExp* /*vpt*/, Box3& box,
                                      ModContext* mc) {
    LocalDisplayData* data = DisplayDataOf(node, mc);
    if (!data) return;
    const Matrix3 tm = node->GetObjectTM(t);
    const float length = block->GetFloat(normcpy_dispLength, t);
    const ObjectState os = node->EvalWorldState(t);
    if (data->showGeometry)
        WithSpecifiedNormals(os.obj, [&](auto& spec) {
            spec.SetDisplayLength(length);
            box += spec.GetDisplayBox(&tm);
        });
    if (data->showMapChannel)
        box += MapChannelSegmentsBox(
            MapChannelSegmentsOf(os.obj, block->GetInt(normcpy_mapchChannel, t), length), &tm);
}

std::span<ParamBlockDesc2* const> GetLnt4NormcpyModBlockDescs() {
    return normcpyBlockDescs;
}
