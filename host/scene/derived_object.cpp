#include "host/scene/derived_object.h"

#include "host/scene/inode.h"
#include "host/scene/mesh_normals.h"
#include "host/scene/poly_object.h"
#include "host/scene/tri_object.h"
#include "host/scenefile/chunk_io.h"

namespace host {

void DerivedObject::ObjectDeleter::operator()(Object* o) const {
    if (o != nullptr) o->DeleteThis();
}

DerivedObject::DerivedObject() = default;

DerivedObject::~DerivedObject() {
    ownedResult.reset();
    // The references are released before the object dies (DeleteAllRefs); this covers a
    // derived object deleted directly.
    DeleteAllRefs();
}

Object* DerivedObject::FindBaseObject() {
    return base != nullptr ? base->FindBaseObject() : nullptr;
}

int DerivedObject::CanConvertToType(Class_ID obtype) {
    return base != nullptr ? base->CanConvertToType(obtype) : 0;
}

int DerivedObject::IsRenderable() {
    return base != nullptr ? base->IsRenderable() : FALSE;
}

BOOL DerivedObject::IsShapeObject() {
    return base != nullptr ? base->IsShapeObject() : FALSE;
}

RefTargetHandle DerivedObject::GetReference(int i) {
    if (i == 0) return base;
    if (i >= 1 && i <= NumModifiers()) return mods[static_cast<std::size_t>(i - 1)].mod;
    return nullptr;
}

void DerivedObject::SetReference(int i, RefTargetHandle rtarg) {
    if (i == 0) base = dynamic_cast<Object*>(rtarg);
    if (i >= 1 && i <= NumModifiers())
        mods[static_cast<std::size_t>(i - 1)].mod = dynamic_cast<Modifier*>(rtarg);
    InvalidateCache();
}

RefResult DerivedObject::NotifyRefChanged(const Interval& /*changeInt*/,
                                          RefTargetHandle /*hTarget*/, PartID& /*partID*/,
                                          RefMessage message, BOOL /*propagate*/) {
    if (message == REFMSG_CHANGE || message == REFMSG_TARGET_DELETED) InvalidateCache();
    return REF_SUCCEED;
}

void DerivedObject::ReferenceObject(Object* obj) {
    ReplaceReference(0, obj);
}

Modifier* DerivedObject::GetModifier(int index) {
    return index >= 0 && index < NumModifiers() ? mods[static_cast<std::size_t>(index)].mod
                                                : nullptr;
}

ModContext* DerivedObject::GetModContext(int index) {
    return index >= 0 && index < NumModifiers() ? mods[static_cast<std::size_t>(index)].mc.get()
                                                : nullptr;
}

void DerivedObject::AddModifier(Modifier* mod, ModContext* mc, int before) {
    InsertModifier(mod, before, mc);
}

bool DerivedObject::InsertModifier(Modifier* mod, int index, ModContext* mc) {
    std::unique_ptr<ModContext> context(mc != nullptr ? mc : new ModContext());
    if (mod == nullptr) return false;
    if (index < 0) index = 0;
    if (index > NumModifiers()) index = NumModifiers();
    Entry entry;
    entry.mc = std::move(context);
    mods.insert(mods.begin() + index, std::move(entry));
    if (ReplaceReference(1 + index, mod) != REF_SUCCEED) {
        mods.erase(mods.begin() + index);
        return false;
    }
    InvalidateCache();
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    return true;
}

bool DerivedObject::RemoveModifier(int index) {
    if (index < 0 || index >= NumModifiers()) return false;
    // The slot stays until the reference is gone, so the indices still match.
    ReplaceReference(1 + index, nullptr);
    DropEmptySlots();
    InvalidateCache();
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    return true;
}

void DerivedObject::DropEmptySlots() {
    std::erase_if(mods, [](const Entry& e) { return e.mod == nullptr; });
    InvalidateCache();
}

int DerivedObject::FindModifier(Modifier* mod) const {
    if (mod == nullptr) return -1;
    for (std::size_t i = 0; i < mods.size(); ++i)
        if (mods[i].mod == mod) return static_cast<int>(i);
    return -1;
}

void DerivedObject::GetModifierList(Tab<Modifier*>& out, BOOL includeDisabled) {
    out.ZeroCount();
    for (const Entry& e : mods) {
        if (e.mod == nullptr || (!includeDisabled && !e.mod->IsEnabled())) continue;
        Modifier* m = e.mod;
        out.Append(1, &m);
    }
}

void DerivedObject::InvalidateCache() {
    cacheValid = false;
}

namespace {

// Moves triangle and polygon geometry into world space; other objects stay as they are.
void TransformGeometry(Object* obj, const Matrix3& tm) {
    if (auto* tri = dynamic_cast<TriObject*>(obj)) {
        for (Point3& p : tri->mesh.verts)
            p = p * tm;
        if (MeshNormalSpec* spec = tri->mesh.GetSpecifiedNormals()) {
            // Normals go through the inverse transpose.
            const Matrix3 inv = Inverse(tm);
            for (int i = 0; i < spec->GetNumNormals(); ++i) {
                Point3 n = spec->Normal(i);
                spec->Normal(i) = Normalize({DotProd(n, inv.GetRow(0)), DotProd(n, inv.GetRow(1)),
                                             DotProd(n, inv.GetRow(2))});
            }
        }
    } else if (auto* poly = dynamic_cast<PolyObject*>(obj)) {
        for (MNVert& v : poly->mm.v)
            v.p = v.p * tm;
    }
}

}  // namespace

ObjectState DerivedObject::Eval(TimeValue t, INode* node) {
    if (cacheValid && cached.Validity(t).InInterval(t)) return cached;
    ++evaluations;
    cacheValid = false;
    ownedResult.reset();
    cached = ObjectState();
    if (base == nullptr) return cached;

    ObjectState os = base->Eval(t);
    if (os.obj == nullptr) return cached;
    const Interval baseValid = base->ObjectValidity(t);
    std::unique_ptr<Object, ObjectDeleter> owned;

    // Modifiers change a copy; the base object is never changed by evaluation.
    auto makeWritable = [&] {
        if (owned) return;
        Object* copy = os.obj->MakeShallowCopy(ALL_CHANNELS);
        if (copy == nullptr && os.obj->CanConvertToType(triObjectClassID)) {
            copy = os.obj->ConvertToType(t, triObjectClassID);
            if (copy == os.obj) copy = nullptr;
        }
        if (copy == nullptr) return;  // handed on as it is
        for (int c = 0; c < NUM_OBJ_CHANS; ++c)
            copy->SetChannelValidity(c, os.obj->ChannelValidity(t, c) & baseValid);
        copy->UnlockObject();
        owned.reset(copy);
        os.obj = copy;
    };

    auto apply = [&](Entry& entry) {
        Object* before = os.obj;
        entry.mod->ModifyObject(t, *entry.mc, &os, node);
        if (os.obj == nullptr) os.obj = before;  // a modifier may not leave the state empty
        if (os.obj != before) {
            // The new object keeps the narrowing that came before it.
            for (int c = 0; c < NUM_OBJ_CHANS; ++c)
                os.obj->UpdateValidity(c, before->ChannelValidity(t, c));
            // An unlocked replacement is a temporary the pipeline now owns.
            std::unique_ptr<Object, ObjectDeleter> previous = std::move(owned);
            if (!os.obj->IsObjectLocked()) owned.reset(os.obj);
            if (previous.get() == os.obj) owned = std::move(previous);
        }
        const Interval local = entry.mod->LocalValidity(t);
        const ChannelMask changed = entry.mod->ChannelsChanged();
        for (int c = 0; c < NUM_OBJ_CHANS; ++c)
            if ((changed & (ChannelMask{1} << c)) != 0) os.obj->UpdateValidity(c, local);
    };

    auto applies = [](const Entry& e, SClass_ID sclass) {
        return e.mod != nullptr && e.mod->IsEnabled() &&
               (e.mod->SuperClassID() == WSM_CLASS_ID) == (sclass == WSM_CLASS_ID);
    };

    // Object-space modifiers from the bottom of the stack up.
    for (auto it = mods.rbegin(); it != mods.rend(); ++it)
        if (applies(*it, OSM_CLASS_ID)) {
            makeWritable();
            apply(*it);
        }

    Interval tmValid = FOREVER;
    Matrix3 objTM = node != nullptr ? node->GetObjTMBeforeWSM(t, &tmValid) : Matrix3();
    os.SetTM(&objTM, tmValid);

    bool hasWSM = false;
    for (const Entry& e : mods)
        hasWSM = hasWSM || applies(e, WSM_CLASS_ID);
    if (hasWSM) {
        makeWritable();
        TransformGeometry(os.obj, objTM);
        os.obj->UpdateValidity(GEOM_CHAN_NUM, tmValid);
        os.SetTM(nullptr, FOREVER);
        for (auto it = mods.rbegin(); it != mods.rend(); ++it)
            if (applies(*it, WSM_CLASS_ID)) apply(*it);
    }

    if (owned) owned->LockObject();
    ownedResult = std::move(owned);
    cached = os;
    cacheValid = true;
    return cached;
}

namespace {

enum : USHORT {
    StackCountChunk = 0x2000,
    LocalDataChunk = 0x2001,  // the stack index, then what the modifier wrote
};

constexpr std::int32_t MaxStoredModifiers = 1 << 16;

// Takes what a modifier writes of its local data, so that data it writes nothing of (a
// display cache, made only once the stack was evaluated) leaves no chunk: a scene saves the
// same bytes whether or not it was evaluated before.
class LocalDataSave : public host::ChunkSave {
public:
    explicit LocalDataSave(ISave& outer) : outer(outer) {}
    ULONG GetRefID(void* target) override { return host::Chunks(&outer)->GetRefID(target); }

private:
    ISave& outer;
};

}  // namespace

IOResult DerivedObject::Save(ISave* isave) {
    isave->BeginChunk(StackCountChunk);
    IOResult r = WriteValue(isave, static_cast<std::int32_t>(NumModifiers()));
    isave->EndChunk();
    for (std::size_t i = 0; i < mods.size() && r == IO_OK; ++i) {
        const Entry& e = mods[i];
        if (!e.mod || !e.mc || !e.mc->localData) continue;
        LocalDataSave local(*isave);
        r = e.mod->SaveLocalData(&local, e.mc->localData);
        while (local.OpenChunkCount() > 0)
            local.EndChunk();  // a modifier that left a chunk open
        if (r != IO_OK || local.Bytes().empty()) continue;
        isave->BeginChunk(LocalDataChunk);
        r = WriteValue(isave, static_cast<std::int32_t>(i));
        ULONG written = 0;
        if (r == IO_OK)
            r = isave->WriteVoid(local.Bytes().data(), static_cast<ULONG>(local.Bytes().size()),
                                 &written);
        isave->EndChunk();
    }
    return r;
}

IOResult DerivedObject::Load(ILoad* iload) {
    std::int32_t count = -1;
    std::vector<std::pair<int, std::vector<std::uint8_t>>> local;
    IOResult r;
    while ((r = iload->OpenChunk()) == IO_OK) {
        bool ok = true;
        if (iload->CurChunkID() == StackCountChunk) {
            ok = ReadValue(iload, count) == IO_OK && count >= 0 && count <= MaxStoredModifiers;
        } else if (iload->CurChunkID() == LocalDataChunk) {
            std::int32_t index = -1;
            ok = host::Chunks(iload)->CurChunkLength() >= 4 && ReadValue(iload, index) == IO_OK &&
                 index >= 0;
            std::vector<std::uint8_t> bytes(ok ? host::Chunks(iload)->CurChunkLength() - 4 : 0);
            ULONG got = 0;
            ok = ok &&
                 iload->ReadVoid(bytes.data(), static_cast<ULONG>(bytes.size()), &got) == IO_OK;
            local.emplace_back(index, std::move(bytes));
        }
        if (!ok || iload->CloseChunk() != IO_OK) return IO_ERROR;
    }
    if (r != IO_END || count < 0) return IO_ERROR;
    for (const auto& entry : local)
        if (entry.first >= count) return IO_ERROR;
    DeleteAllRefs();
    mods.clear();
    mods.resize(static_cast<std::size_t>(count));
    for (Entry& e : mods)
        e.mc = std::make_unique<ModContext>();
    localDataLoader.pending = std::move(local);
    iload->RegisterPostLoadCallback(&localDataLoader);
    return IO_OK;
}

// Local data a modifier cannot read is dropped: the modifier then works as on a new
// application. A slot whose modifier did not arrive leaves the stack.
void DerivedObject::LocalDataLoader::proc(ILoad* /*iload*/) {
    for (auto& [index, bytes] : pending) {
        if (index >= owner.NumModifiers()) continue;
        Entry& e = owner.mods[static_cast<std::size_t>(index)];
        if (!e.mod) continue;
        host::ChunkLoad in(bytes);
        LocalModData* ld = nullptr;
        if (e.mod->LoadLocalData(&in, &ld) == IO_OK) {
            delete e.mc->localData;  // the context owns its local data
            e.mc->localData = ld;
        } else {
            delete ld;
        }
    }
    pending.clear();
    owner.DropEmptySlots();
}

}  // namespace host
