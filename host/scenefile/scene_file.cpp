#include "host/scenefile/scene_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <unistd.h>

#include "host/base/strings.h"
#include "host/core/interface.h"
#include "host/notify/notify.h"
#include "host/os/file_system.h"
#include "host/os/regular_file.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/pb2/param_range.h"
#include "host/pb2/pb_validator.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/class_directory.h"
#include "host/ref/cust_attrib.h"
#include "host/ref/hold.h"
#include "host/ref/indirect_ref_targ_container.h"
#include "host/ref/indirect_reference.h"
#include "host/ref/post_load_callback.h"
#include "host/render/render_effect.h"
#include "host/scene/inode.h"
#include "host/scene/scene.h"
#include "host/scenefile/builtin_classes.h"
#include "host/scenefile/chunk_io.h"
#include "host/scenefile/xref_scene.h"
#include "host/shade/mtl_base.h"

namespace {

// Chunk ids of the file's own structure.
enum : USHORT {
    FileChunk = 0x0001,
    VersionChunk = 0x0002,
    ObjectsChunk = 0x0010,
    ObjectChunk = 0x0011,
    ClassChunk = 0x0012,
    DataChunk = 0x0015,  // the object's own chunks
    RefsChunk = 0x0016,
    BlockChunk = 0x0017,
    ParamChunk = 0x0018,
    NodeChunk = 0x0019,
    NodeNameChunk = 0x001A,
    EffectsChunk = 0x0020,
    CameraChunk = 0x0021,
    IndirectRefsChunk = 0x001B,  // the targets an object uses without referencing them
    CustAttribsChunk = 0x0022,   // the object's custom attributes, by id
    XRefScenesChunk = 0x0023,    // the external scenes, by file and asset id
};

// Version 2: every class writes its own data (a material's name among it), meshes carry
// their channels and normals, custom attributes travel with their owners.
constexpr std::uint32_t FileVersion = 2;
constexpr ULONG NoId = 0xFFFFFFFF;
// A scene file is read whole: the limit keeps a wrong path (a device, a huge file) from
// taking the machine's memory.
constexpr std::uintmax_t MaxSceneFileBytes = std::uintmax_t{1} << 30;
// Objects in one file; each takes at least a chunk header, so the file's size bounds it too.
constexpr std::int32_t MaxObjects = 1 << 24;
// Nesting of nodes in one file. The host walks a node's parents for its transform and
// many tools walk the tree; a file as deep as this is no scene a user made.
constexpr int MaxNodeDepth = 1000;

enum NodeFlag : std::uint32_t {
    GroupHeadFlag = 1,
    GroupMemberFlag = 2,
    GroupOpenFlag = 4,
    RenderableFlag = 8,
    PrimaryVisibleFlag = 16,
    SecondaryVisibleFlag = 32,
    AtmosphericsFlag = 64,
    HiddenFlag = 128,
    SelectedFlag = 256,
};

bool IsNode(ReferenceTarget* t) {
    return t && t->SuperClassID() == BASENODE_CLASS_ID;
}

// Whether a parameter's values are kept in the block itself (and so written with it).
bool StoredInBlock(const ParamDef& d) {
    return !(IsRefType(d.type) && !IsTabType(d.type) && (d.flags & P_OWNERS_REF) != 0);
}

void ClearSceneAndEffects() {
    host::ResetScene();
    Interface* core = GetCOREInterface();
    while (core->NumEffects() > 0)
        core->DeleteEffect(core->NumEffects() - 1);
}

IIndirectReferenceMaker* IndirectMaker(ReferenceTarget* t) {
    return static_cast<IIndirectReferenceMaker*>(t->GetInterface(IID_IINDIRECTREFERENCEMAKER));
}

// The indirect references the object asks to keep; none kept is saved as none.
std::vector<ReferenceTarget*> PersistedIndirectRefs(ReferenceTarget* t) {
    std::vector<ReferenceTarget*> refs;
    IIndirectReferenceMaker* maker = IndirectMaker(t);
    if (!maker) return refs;
    for (int i = 0; i < maker->NumIndirectRefs(); ++i) {
        ReferenceTarget* r = maker->GetIndirectReference(i);
        refs.push_back(r && maker->ShouldPersistIndirectRef(r) ? r : nullptr);
    }
    return refs;
}

bool SavesItsReferences(ReferenceTarget* t) {
    const host::BuiltinSceneClass* builtin =
        host::FindBuiltinSceneClass(t->SuperClassID(), t->ClassID());
    return builtin && builtin->savesItsReferences;
}

// What a scene file holds of the external scenes: their files, which are read again when
// the scene opens, not their nodes. A snapshot (the undo of a merge) keeps their nodes.
enum class XRefContent { Files, Nodes };

class SceneWriter : public host::ChunkSave {
public:
    explicit SceneWriter(XRefContent xrefContent) : xrefContent(xrefContent) {}

    ULONG GetRefID(void* target) override {
        auto it = ids.find(static_cast<ReferenceTarget*>(target));
        return it == ids.end() ? NoId : it->second;
    }

    bool Write(std::string& error) {
        Collect();
        BeginChunk(FileChunk);
        BeginChunk(VersionChunk);
        WriteValue(this, FileVersion);
        EndChunk();
        BeginChunk(ObjectsChunk);
        for (ReferenceTarget* t : order)
            if (!WriteObject(t, error)) return false;
        EndChunk();
        BeginChunk(EffectsChunk);
        Interface* core = GetCOREInterface();
        WriteValue(this, static_cast<std::int32_t>(core->NumEffects()));
        for (int i = 0; i < core->NumEffects(); ++i)
            WriteValue(this, GetRefID(core->GetEffect(i)));
        EndChunk();
        BeginChunk(CameraChunk);
        WriteValue(this, GetRefID(host::RenderCameraNode()));
        EndChunk();
        if (xrefContent == XRefContent::Files) {
            const std::vector<host::XRefSceneRecord> scenes = host::XRefScenes();
            BeginChunk(XRefScenesChunk);
            WriteValue(this, static_cast<std::int32_t>(scenes.size()));
            for (const host::XRefSceneRecord& r : scenes) {
                // Absolute, so that the scene opens from any current folder.
                std::error_code ec;
                const std::filesystem::path file =
                    std::filesystem::absolute(host::TextPath(r.file.fileName), ec);
                WriteStoredText(this, ec ? r.file.fileName : host::PathText(file));
                WriteStoredText(this, r.file.assetId);
            }
            EndChunk();
        }
        EndChunk();
        return true;
    }

private:
    void Add(ReferenceTarget* t) {
        if (!t || t == host::SceneRoot() || ids.count(t)) return;
        // The external scenes' nodes come back from their files.
        if (xrefContent == XRefContent::Files && IsNode(t) &&
            host::IsNodeInXRefScene(static_cast<INode*>(t)))
            return;
        ids.emplace(t, static_cast<ULONG>(order.size()));
        order.push_back(t);
    }

    // Nodes first in tree order (a parent before its children), then the effects, then
    // everything they reference.
    void Collect() {
        host::WalkNodes(host::SceneRoot(), [&](INode* n) { Add(n); });
        Interface* core = GetCOREInterface();
        for (int i = 0; i < core->NumEffects(); ++i)
            Add(core->GetEffect(i));
        for (std::size_t k = 0; k < order.size(); ++k) {
            ReferenceTarget* t = order[k];
            for (ReferenceTarget* r : PersistedIndirectRefs(t))
                Add(r);
            if (ICustAttribContainer* c = t->GetCustAttribContainer())
                for (int i = 0; i < c->GetNumCustAttribs(); ++i)
                    Add(c->GetCustAttrib(i));
            if (SavesItsReferences(t)) continue;
            for (int i = 0; i < t->NumRefs(); ++i)
                Add(t->GetReference(i));
        }
    }

    bool WriteObject(ReferenceTarget* t, std::string& error) {
        const SClass_ID sclass = t->SuperClassID();
        const Class_ID cid = t->ClassID();
        const host::BuiltinSceneClass* builtin = host::FindBuiltinSceneClass(sclass, cid);
        auto* block = dynamic_cast<IParamBlock2*>(t);
        const bool node = IsNode(t);
        if (!builtin && !block && !node && !ClassDirectory::Instance().FindClass(sclass, cid)) {
            MSTR className;
            t->GetClassName(className);
            const std::wstring name = className.data();
            error =
                "cannot save an object of class \"" + std::string(name.begin(), name.end()) + "\"";
            return false;
        }
        BeginChunk(ObjectChunk);
        BeginChunk(ClassChunk);
        WriteValue(this, static_cast<std::uint32_t>(sclass));
        WriteValue(this, static_cast<std::uint32_t>(cid.PartA()));
        WriteValue(this, static_cast<std::uint32_t>(cid.PartB()));
        EndChunk();
        if (node) {
            WriteNode(static_cast<INode*>(t));
        } else if (block) {
            WriteBlock(block);
        } else {
            BeginChunk(DataChunk);
            const int depth = OpenChunkCount();
            const IOResult saved = builtin ? builtin->save(t, this) : t->Save(this);
            while (OpenChunkCount() > depth)
                EndChunk();  // an object that left a chunk open
            EndChunk();
            if (saved != IO_OK) {
                error = "an object could not save its data";
                return false;
            }
        }
        if (!block && !(builtin && builtin->savesItsReferences)) {
            BeginChunk(RefsChunk);
            WriteValue(this, static_cast<std::int32_t>(t->NumRefs()));
            for (int i = 0; i < t->NumRefs(); ++i)
                WriteValue(this, GetRefID(t->GetReference(i)));
            EndChunk();
        }
        if (const std::vector<ReferenceTarget*> indirect = PersistedIndirectRefs(t);
            !indirect.empty()) {
            BeginChunk(IndirectRefsChunk);
            WriteValue(this, static_cast<std::int32_t>(indirect.size()));
            for (ReferenceTarget* r : indirect)
                WriteValue(this, GetRefID(r));
            EndChunk();
        }
        if (ICustAttribContainer* c = t->GetCustAttribContainer()) {
            BeginChunk(CustAttribsChunk);
            WriteValue(this, static_cast<std::int32_t>(c->GetNumCustAttribs()));
            for (int i = 0; i < c->GetNumCustAttribs(); ++i)
                WriteValue(this, GetRefID(c->GetCustAttrib(i)));
            EndChunk();
        }
        EndChunk();
        return true;
    }

    void WriteNode(INode* n) {
        BeginChunk(NodeNameChunk);
        WriteWString(n->GetName());
        EndChunk();
        BeginChunk(NodeChunk);
        INode* parent = n->GetParentNode();
        WriteValue(this, parent && !parent->IsRootNode() ? GetRefID(parent) : NoId);
        std::uint32_t flags = 0;
        const std::pair<BOOL, NodeFlag> bits[] = {
            {n->IsGroupHead(), GroupHeadFlag},
            {n->IsGroupMember(), GroupMemberFlag},
            {n->IsOpenGroupHead(), GroupOpenFlag},
            {n->Renderable(), RenderableFlag},
            {n->GetPrimaryVisibility(), PrimaryVisibleFlag},
            {n->GetSecondaryVisibility(), SecondaryVisibleFlag},
            {n->ApplyAtmospherics(), AtmosphericsFlag},
            {n->IsNodeHidden(), HiddenFlag},
            {n->Selected() ? TRUE : FALSE, SelectedFlag}};
        for (const auto& [on, bit] : bits)
            if (on) flags |= bit;
        WriteValue(this, flags);
        WriteValue(this, static_cast<std::uint32_t>(n->GetWireColor()));
        WriteValue(this, static_cast<std::uint32_t>(n->GetGBufID()));
        // The transform at time 0: the stand-in's scene files keep no animation.
        const Matrix3 tm = n->GetNodeTM(0);
        auto* own = dynamic_cast<host::SceneNode*>(n);
        const Matrix3 offset = own ? own->GetObjOffsetTM() : Matrix3();
        for (int r = 0; r < 4; ++r)
            WriteValue(this, tm.GetRow(r));
        for (int r = 0; r < 4; ++r)
            WriteValue(this, offset.GetRow(r));
        EndChunk();
    }

    void WriteBlock(IParamBlock2* block) {
        ParamBlockDesc2* desc = block->GetDesc();
        ClassDesc2* owner = desc->cd;
        BeginChunk(BlockChunk);
        WriteValue(this, static_cast<std::uint32_t>(owner ? owner->SuperClassID() : 0));
        const Class_ID cid = owner ? owner->ClassID() : Class_ID(0, 0);
        WriteValue(this, static_cast<std::uint32_t>(cid.PartA()));
        WriteValue(this, static_cast<std::uint32_t>(cid.PartB()));
        WriteValue(this, static_cast<std::int16_t>(desc->ID));
        WriteValue(this, GetRefID(block->GetOwner()));
        for (int k = 0; k < desc->Count(); ++k) {
            const ParamDef* def = desc->GetParamDefByIndex(k);
            if (!def || !StoredInBlock(*def) || BaseType(def->type) == TYPE_BITMAP) continue;
            const std::vector<PB2Value> values = block->StoredValues(def->ID);
            BeginChunk(ParamChunk);
            WriteValue(this, static_cast<std::int16_t>(def->ID));
            WriteValue(this, static_cast<std::int32_t>(def->type));
            WriteValue(this, static_cast<std::int32_t>(values.size()));
            for (const PB2Value& v : values)
                WriteParamValue(def->type, v);
            EndChunk();
        }
        EndChunk();
    }

    void WriteParamValue(int type, const PB2Value& v) {
        if (IsIntType(type)) {
            WriteValue(this, static_cast<std::int32_t>(v.i));
        } else if (IsFloatType(type)) {
            WriteValue(this, v.f);
        } else if (IsPoint3Type(type)) {
            WriteValue(this, v.p);
        } else if (IsStringType(type)) {
            WriteStoredText(this, v.s ? v.s : L"");
        } else if (IsRefType(type)) {
            WriteValue(this, GetRefID(v.r));
        }
    }

    XRefContent xrefContent;
    std::unordered_map<ReferenceTarget*, ULONG> ids;
    std::vector<ReferenceTarget*> order;
};

// A scene file opens with its file chunk's header: the id, then the chunk's length, which
// covers at most the whole file.
constexpr std::size_t SceneHeaderBytes = 6;

std::uint32_t HeaderLength(std::span<const std::uint8_t> header) {
    std::uint32_t length = 0;
    for (std::size_t i = 5; i >= 2; --i)
        length = (length << 8) | header[i];
    return length;
}

// Empty when the header opens a scene file of `size` bytes, else what is wrong: a file that
// is shorter than its header says was cut short, and is told so, not taken for another kind.
std::string SceneHeaderFault(std::span<const std::uint8_t> header, std::uintmax_t size) {
    if (header.size() < SceneHeaderBytes || (header[0] | (unsigned{header[1]} << 8)) != FileChunk ||
        HeaderLength(header) < SceneHeaderBytes)
        return "not a scene file";
    if (HeaderLength(header) > size)
        return "damaged scene file: it is cut short (" + std::to_string(size) + " of the " +
               std::to_string(HeaderLength(header)) + " bytes its header gives)";
    return {};
}

// What a node record holds beyond any object's: few objects are nodes.
struct NodeRecord {
    std::wstring name;
    std::uint32_t flags = 0;
    std::uint32_t wireColor = 0;
    std::uint32_t gbufId = 0;
    Matrix3 tm;
    Matrix3 offset;
};

// What the file says of one object, checked before anything is made. Whatever the object
// reads itself stays in the file's bytes, which outlive the records: the records of a
// file cost about what the file does, not a copy of it and more.
struct ObjectRecord {
    SClass_ID superClassId = 0;
    Class_ID classId;
    std::span<const std::uint8_t> data;  // the object's own chunks
    bool hasRefs = false;
    std::vector<ULONG> refs;
    // What few objects have, made when the file gives it.
    struct Rare {
        std::vector<ULONG> indirectRefs;
        bool hasCustAttribs = false;
        std::vector<ULONG> custAttribs;
    };
    std::unique_ptr<Rare> rare;
    // Nodes.
    bool isNode = false;
    ULONG parent = NoId;
    std::unique_ptr<NodeRecord> node;
    // Parameter blocks.
    bool isBlock = false;
    ParamBlockDesc2* blockDesc = nullptr;
    ULONG blockOwner = NoId;
    // A block's parameters stay in the file, checked, and are read again where they are
    // needed (ForEachStoredParam): a file of many small blocks holds millions of them. What
    // is kept are the objects their entries name, in file order.
    std::uint32_t paramsAt = 0;
    std::uint32_t paramsBytes = 0;
    std::vector<ULONG> refIds;  // by entry: the object it names, else NoId

    Rare& Extra() {
        if (!rare) rare = std::make_unique<Rare>();
        return *rare;
    }
    std::span<const ULONG> IndirectRefs() const {
        return rare ? std::span<const ULONG>(rare->indirectRefs) : std::span<const ULONG>();
    }
    bool HasCustAttribs() const { return rare && rare->hasCustAttribs; }
    std::span<const ULONG> CustAttribs() const {
        return rare ? std::span<const ULONG>(rare->custAttribs) : std::span<const ULONG>();
    }
    NodeRecord& Node() {
        if (!node) node = std::make_unique<NodeRecord>();
        return *node;
    }
};

// One stored value of a parameter of `def`'s type, kept inside the parameter's range as
// every reader of outside values does (numbers inside their range, floats finite: a file
// must not ask the engine for sizes no user could set); an object is read as its id, a
// text into `text`, which v then points at.
bool ReadParamValue(host::ChunkLoad& in, const ParamDef& def, PB2Value& v, ULONG& refId,
                    std::wstring& text) {
    const int type = def.type;
    bool ok = true;
    if (IsIntType(type)) {
        std::int32_t i = 0;
        ok = ReadValue(&in, i) == IO_OK;
        v.i = i;
    } else if (IsFloatType(type)) {
        ok = ReadValue(&in, v.f) == IO_OK;
    } else if (IsPoint3Type(type)) {
        ok = ReadValue(&in, v.p) == IO_OK;
    } else if (IsStringType(type)) {
        ok = ReadStoredText(&in, text);
        v.s = text.empty() ? nullptr : text.data();
    } else if (IsRefType(type)) {
        ok = ReadValue(&in, refId) == IO_OK;
    }
    if (ok) v = host::KeepInRange(def, v);
    return ok;
}

// A parameter chunk's header: the parameter it stores (null when the block keeps it
// out: one this version does not have, of another type, or one its owner holds) and the
// count of its values, which follow. False when the header is damaged.
struct StoredParam {
    const ParamDef* def = nullptr;
    std::uint32_t count = 0;
    std::span<const ULONG> refIds;  // by entry, for a parameter that holds objects
};

// `why`, when given, says what is wrong with a damaged header.
bool ReadParamHeader(host::ChunkLoad& in, ParamBlockDesc2& desc, StoredParam& p,
                     std::string* why = nullptr) {
    std::int16_t id = 0;
    std::int32_t type = 0;
    std::int32_t count = 0;
    // The texts are built only for a failure someone asks about: every read of a parameter
    // passes here, and a file can hold millions of them.
    const auto fail = [&](auto text) {
        if (why) *why = text();
        return false;
    };
    if (ReadValue(&in, id) != IO_OK || ReadValue(&in, type) != IO_OK)
        return fail([] { return std::string("is too short for its parameter id and type"); });
    const ParamDef* def = desc.GetParamDef(id);
    const auto param = [&] {
        return "of parameter " + std::to_string(id) +
               (def ? " (\"" + host::ToUtf8(def->int_name) + "\")" : std::string());
    };
    std::string countFault;
    if (!ReadFittingCount(&in, count, 4, countFault))
        return fail([&] { return param() + " " + countFault; });
    p.def = def && def->type == type && StoredInBlock(*def) ? def : nullptr;
    p.count = static_cast<std::uint32_t>(count);
    if (p.def && !IsTabType(type) && count != 1)
        return fail([&] {
            return param() + " gives " + std::to_string(count) + " values; the parameter holds one";
        });
    return true;
}

// Calls visit(param, reader at its values) for each parameter a checked block record keeps,
// in file order.
template <class Visit>
void ForEachStoredParam(std::span<const std::uint8_t> file, const ObjectRecord& o, Visit&& visit) {
    if (!o.isBlock) return;
    host::ChunkLoad in(file.subspan(o.paramsAt, o.paramsBytes));
    std::size_t nextRef = 0;
    while (in.OpenChunk() == IO_OK) {
        StoredParam p;
        if (in.CurChunkID() == ParamChunk && ReadParamHeader(in, *o.blockDesc, p) && p.def) {
            if (IsRefType(p.def->type)) {
                p.refIds = std::span(o.refIds).subspan(nextRef, p.count);
                nextRef += p.count;
            }
            visit(p, in);
        }
        in.CloseChunk();
    }
}

struct ParsedScene {
    std::span<const std::uint8_t> data;  // the file, which the records point into
    // Grows without moving what it holds: a vector's growth held a file's records twice.
    std::deque<ObjectRecord> objects;
    std::vector<ULONG> effects;
    ULONG camera = NoId;
    std::vector<XRefFileRecord> xrefScenes;
    // Told only once every slot is known to hold its kind (ParseScene): a slot that names
    // what it cannot hold is the fault to report, whatever loop it also closes.
    std::string referenceLoop;  // the objects on it, empty when none
};

// A chunk of the file's own structure as a message names it: "references chunk (0x0016)".
std::string ChunkText(USHORT id) {
    static constexpr std::pair<USHORT, const char*> Names[] = {
        {FileChunk, "file"},
        {VersionChunk, "version"},
        {ObjectsChunk, "objects"},
        {ObjectChunk, "object"},
        {ClassChunk, "class"},
        {DataChunk, "data"},
        {RefsChunk, "references"},
        {BlockChunk, "parameter block"},
        {ParamChunk, "parameter"},
        {NodeChunk, "node"},
        {NodeNameChunk, "node name"},
        {IndirectRefsChunk, "indirect references"},
        {EffectsChunk, "effects"},
        {CameraChunk, "camera"},
        {CustAttribsChunk, "custom attributes"},
        {XRefScenesChunk, "external scenes"},
    };
    char id16[8];
    std::snprintf(id16, sizeof id16, "0x%04X", static_cast<unsigned>(id));
    for (const auto& [known, name] : Names)
        if (known == id) return std::string(name) + " chunk (" + id16 + ")";
    return std::string("chunk ") + id16;
}

std::string Hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(v));
    return text;
}

// What an object of the file is, as far as its record tells: a node by its name, a block by
// its descriptor, anything else by its class's name or, for a class no one loaded, its ids.
std::string ClassText(const ObjectRecord& o) {
    if (o.isNode || o.superClassId == BASENODE_CLASS_ID)
        return o.node && !o.node->name.empty() ? "node \"" + host::ToUtf8(o.node->name) + "\""
                                               : std::string("a node");
    if (o.isBlock && o.blockDesc)
        return "parameter block \"" + host::ToUtf8(o.blockDesc->int_name) + "\"";
    if (ClassDesc* cd = ClassDirectory::Instance().FindClass(o.superClassId, o.classId))
        if (const wchar_t* name = cd->ClassName(); name && *name)
            return "\"" + host::ToUtf8(name) + "\"";
    return "class " + Hex(o.classId.PartA()) + " " + Hex(o.classId.PartB()) + " of superclass " +
           Hex(o.superClassId);
}

// "object 12 (\"Lintra 4 Line\")": the object's id in the file and what it is.
std::string ObjectText(const ParsedScene& s, ULONG id) {
    return "object " + std::to_string(id) + " (" + ClassText(s.objects[id]) + ")";
}

class SceneParser {
public:
    explicit SceneParser(std::span<const std::uint8_t> data) : data(data), in(data) {}

    bool Parse(ParsedScene& out, std::string& error) {
        out.data = data;
        // Places in the file are kept in 32 bits; a file is far smaller (MaxSceneFileBytes).
        if (data.size() > std::numeric_limits<std::uint32_t>::max())
            return Fail(error, "the scene file is too large");
        if (std::string fault =
                SceneHeaderFault(data.first(std::min(data.size(), SceneHeaderBytes)), data.size());
            !fault.empty())
            return Fail(error, std::move(fault));
        if (in.OpenChunk() != IO_OK || in.CurChunkID() != FileChunk)
            return Fail(error, "not a scene file");
        bool versionSeen = false;
        IOResult r;
        while ((r = in.OpenChunk()) == IO_OK) {
            const USHORT id = in.CurChunkID();
            std::string why;  // what is wrong with the chunk, said after its name
            switch (id) {
                case VersionChunk: {
                    std::uint32_t version = 0;
                    if (ReadValue(&in, version) != IO_OK) {
                        why = "holds no version";
                        break;
                    }
                    if (version != FileVersion) {
                        error = "scene file version " + std::to_string(version) +
                                (version > FileVersion ? " is newer than" : " is older than") +
                                " this host reads (version " + std::to_string(FileVersion) + ")";
                        return false;
                    }
                    versionSeen = true;
                    break;
                }
                case ObjectsChunk:
                    if (!ParseObjects(out)) return Damaged(error, fault);
                    break;
                case EffectsChunk:
                    why = ReadIds(out.effects);
                    break;
                case CameraChunk:
                    if (ReadValue(&in, out.camera) != IO_OK) why = "holds no object id";
                    break;
                case XRefScenesChunk:
                    why = ReadXRefScenes(out.xrefScenes);
                    break;
                default:
                    break;
            }
            if (!why.empty()) return Damaged(error, "its " + ChunkText(id) + " " + why);
            in.CloseChunk();
        }
        if (r == IO_ERROR) return Damaged(error, BrokenChunk());
        if (!versionSeen) return Damaged(error, "it has no " + ChunkText(VersionChunk));
        if (!Check(out, error)) return false;
        out.referenceLoop = ReferenceLoop(out);
        return true;
    }

private:
    static bool Fail(std::string& error, std::string text) {
        error = std::move(text);
        return false;
    }
    static bool Damaged(std::string& error, const std::string& what) {
        return Fail(error, "damaged scene file: " + what);
    }

    // Why the chunk at the reader's place cannot be opened.
    std::string BrokenChunk() {
        if (in.Depth() >= MaxChunkDepth)
            return "the chunk at byte " + std::to_string(in.Offset()) + " nests deeper than " +
                   std::to_string(MaxChunkDepth) + " levels";
        return "no whole chunk at byte " + std::to_string(in.Offset()) + " (inside the " +
               ChunkText(in.CurChunkID()) + ")";
    }

    // Empty when read, else what is wrong with the chunk.
    std::string ReadXRefScenes(std::vector<XRefFileRecord>& scenes) {
        std::int32_t n = 0;
        std::string why;
        // Each record takes at least its two counts.
        if (!ReadFittingCount(&in, n, 8, why)) return why;
        scenes.resize(static_cast<std::size_t>(n));
        for (std::size_t k = 0; k < scenes.size(); ++k)
            if (!ReadStoredText(&in, scenes[k].fileName) || !ReadStoredText(&in, scenes[k].assetId))
                return "is cut short in entry " + std::to_string(k) + " of the " +
                       std::to_string(n) + " its count gives";
        return {};
    }

    // A count and as many ids, which fill the chunk: empty when read, else what is wrong.
    std::string ReadIds(std::vector<ULONG>& ids) {
        std::int32_t n = 0;
        std::string why;
        if (!ReadFittingCount(&in, n, 4, why)) return why;
        const std::uint64_t bytes = in.CurChunkLength() - sizeof n;
        if (bytes != static_cast<std::uint64_t>(n) * sizeof(ULONG))
            return "gives a count of " + std::to_string(n) + ", but holds " +
                   std::to_string(bytes / sizeof(ULONG)) +
                   (bytes / sizeof(ULONG) == 1 ? " entry" : " entries") +
                   (bytes % sizeof(ULONG) != 0
                        ? " and " + std::to_string(bytes % sizeof(ULONG)) + " bytes more"
                        : std::string());
        ids.resize(static_cast<std::size_t>(n));
        for (ULONG& id : ids)
            ReadValue(&in, id);  // the chunk holds them all, as checked above
        return {};
    }

    // Sets `fault` and answers false.
    bool Fault(std::string text) {
        fault = std::move(text);
        return false;
    }

    bool ParseObjects(ParsedScene& out) {
        IOResult r;
        while ((r = in.OpenChunk()) == IO_OK) {
            if (in.CurChunkID() == ObjectChunk) {
                if (out.objects.size() >= static_cast<std::size_t>(MaxObjects))
                    return Fault("it holds more than " + std::to_string(MaxObjects) + " objects");
                out.objects.emplace_back();
                if (!ParseObject(out.objects.back(), out.objects.size() - 1)) return false;
            }
            in.CloseChunk();
        }
        return r == IO_END || Fault(BrokenChunk());
    }

    bool ParseObject(ObjectRecord& o, std::size_t index) {
        bool classSeen = false;
        const auto object = [&] {
            return "object " + std::to_string(index) +
                   (classSeen ? " (" + ClassText(o) + ")" : std::string()) + ": ";
        };
        IOResult r;
        while ((r = in.OpenChunk()) == IO_OK) {
            const USHORT id = in.CurChunkID();
            std::string why;
            switch (id) {
                case ClassChunk: {
                    std::uint32_t s = 0;
                    std::uint32_t a = 0;
                    std::uint32_t b = 0;
                    if (ReadValue(&in, s) != IO_OK || ReadValue(&in, a) != IO_OK ||
                        ReadValue(&in, b) != IO_OK)
                        why = "is too short for a class";
                    o.superClassId = s;
                    o.classId = Class_ID(a, b);
                    classSeen = why.empty();
                    break;
                }
                case DataChunk:
                    o.data = data.subspan(in.Offset(), in.CurChunkLength());
                    break;
                case RefsChunk:
                    o.hasRefs = true;
                    why = ReadIds(o.refs);
                    break;
                case IndirectRefsChunk:
                    why = ReadIds(o.Extra().indirectRefs);
                    break;
                case CustAttribsChunk:
                    o.Extra().hasCustAttribs = true;
                    why = ReadIds(o.Extra().custAttribs);
                    break;
                case NodeNameChunk:
                    if (in.ReadWStringChunk(o.Node().name) != IO_OK)
                        why = "holds an odd number of bytes, which is no UTF-16 text";
                    break;
                case NodeChunk:
                    o.isNode = true;
                    if (!ParseNode(o)) why = "is too short for a node";
                    break;
                case BlockChunk:
                    o.isBlock = true;
                    if (!ParseBlock(o)) return Fault(object() + fault);
                    break;
                default:
                    break;
            }
            if (!why.empty()) return Fault(object() + "its " + ChunkText(id) + " " + why);
            in.CloseChunk();
        }
        if (r == IO_ERROR) return Fault(object() + BrokenChunk());
        return classSeen || Fault(object() + "it has no " + ChunkText(ClassChunk));
    }

    bool ParseNode(ObjectRecord& o) {
        NodeRecord& n = o.Node();
        Point3 rows[8];
        if (ReadValue(&in, o.parent) != IO_OK || ReadValue(&in, n.flags) != IO_OK ||
            ReadValue(&in, n.wireColor) != IO_OK || ReadValue(&in, n.gbufId) != IO_OK)
            return false;
        for (Point3& p : rows)
            if (ReadValue(&in, p) != IO_OK) return false;
        n.tm = Matrix3(rows[0], rows[1], rows[2], rows[3]);
        n.offset = Matrix3(rows[4], rows[5], rows[6], rows[7]);
        return true;
    }

    // False with `fault` set when the block chunk is damaged.
    bool ParseBlock(ObjectRecord& o) {
        std::uint32_t s = 0;
        std::uint32_t a = 0;
        std::uint32_t b = 0;
        std::int16_t id = 0;
        // Built only for a fault: every block of the file passes here.
        const auto chunk = [] { return "its " + ChunkText(BlockChunk); };
        if (ReadValue(&in, s) != IO_OK || ReadValue(&in, a) != IO_OK ||
            ReadValue(&in, b) != IO_OK || ReadValue(&in, id) != IO_OK ||
            ReadValue(&in, o.blockOwner) != IO_OK)
            return Fault(chunk() + " is too short for its header");
        ClassDesc* found = ClassDirectory::Instance().FindClass(s, Class_ID(a, b));
        auto* cd = dynamic_cast<ClassDesc2*>(found);
        o.blockDesc = cd ? cd->GetParamBlockDescByID(id) : nullptr;
        if (!o.blockDesc) {
            ObjectRecord owner;
            owner.superClassId = s;
            owner.classId = Class_ID(a, b);
            return Fault(chunk() + " names block " + std::to_string(id) + " of " +
                         ClassText(owner) +
                         (found ? ", which the class does not have" : ", which is not loaded"));
        }
        o.paramsAt = static_cast<std::uint32_t>(in.Offset());
        o.paramsBytes =
            static_cast<std::uint32_t>(in.CurChunkLength() - (sizeof s + sizeof a + sizeof b +
                                                              sizeof id + sizeof o.blockOwner));
        IOResult r;
        for (int entry = 0; (r = in.OpenChunk()) == IO_OK; ++entry) {
            std::string why;
            if (in.CurChunkID() == ParamChunk && !ParseParam(o, why))
                return Fault("its " + ChunkText(ParamChunk) + " number " + std::to_string(entry) +
                             " " + why);
            in.CloseChunk();
        }
        return r == IO_END || Fault(BrokenChunk());
    }

    // A parameter this version does not have, or of another type, is left at its default.
    bool ParseParam(ObjectRecord& o, std::string& why) {
        StoredParam p;
        if (!ReadParamHeader(in, *o.blockDesc, p, &why)) return false;
        if (!p.def) return true;
        PB2Value v;
        std::wstring text;
        for (std::uint32_t k = 0; k < p.count; ++k) {
            ULONG refId = NoId;
            if (!ReadParamValue(in, *p.def, v, refId, text)) {
                why = "of parameter \"" + host::ToUtf8(p.def->int_name) +
                      "\" is cut short in value " + std::to_string(k) + " of the " +
                      std::to_string(p.count) + " its count gives";
                return false;
            }
            if (IsRefType(p.def->type)) o.refIds.push_back(refId);
        }
        return true;
    }

    // Every id names an object of the file, of the kind its place needs.
    bool Check(const ParsedScene& s, std::string& error) {
        const std::size_t n = s.objects.size();
        auto valid = [&](ULONG id) { return id == NoId || id < n; };
        // "object 99, which the file does not hold (it holds 40)", or what the id names.
        const auto named = [&](ULONG id) {
            if (id == NoId) return std::string("nothing");
            if (id >= n)
                return "object " + std::to_string(id) +
                       ", which the file does not hold (it holds " + std::to_string(n) + ")";
            return ObjectText(s, id);
        };
        for (std::size_t k = 0; k < n; ++k) {
            const ObjectRecord& o = s.objects[k];
            const auto damaged = [&](const std::string& what) {
                return Damaged(error, ObjectText(s, static_cast<ULONG>(k)) + ": " + what);
            };
            if (o.isNode && o.superClassId != BASENODE_CLASS_ID)
                return damaged("it has a " + ChunkText(NodeChunk) + " but is of superclass " +
                               Hex(o.superClassId) + ", not a node");
            if (!valid(o.parent) || (o.parent != NoId && !s.objects[o.parent].isNode))
                return damaged("a node's parent is not a node: its parent is " + named(o.parent));
            if (!valid(o.blockOwner)) return damaged("its owner is " + named(o.blockOwner));
            for (std::size_t i = 0; i < o.refs.size(); ++i)
                if (!valid(o.refs[i]))
                    return damaged("a reference names no object: its slot " + std::to_string(i) +
                                   " names " + named(o.refs[i]));
            const std::span<const ULONG> indirect = o.IndirectRefs();
            for (std::size_t i = 0; i < indirect.size(); ++i)
                if (!valid(indirect[i]) || (indirect[i] != NoId && s.objects[indirect[i]].isBlock))
                    return damaged("a reference names no object: its indirect reference " +
                                   std::to_string(i) + " names " + named(indirect[i]));
            const std::span<const ULONG> attribs = o.CustAttribs();
            for (std::size_t i = 0; i < attribs.size(); ++i) {
                const ULONG id = attribs[i];
                if (id == NoId || id >= n || s.objects[id].superClassId != CUST_ATTRIB_CLASS_ID)
                    return damaged("a custom attribute is not a custom attribute: its entry " +
                                   std::to_string(i) + " is " + named(id));
            }
            std::string misfit;  // the first entry that names what its parameter cannot hold
            ForEachStoredParam(s.data, o, [&](const StoredParam& p, host::ChunkLoad&) {
                for (std::size_t i = 0; i < p.refIds.size() && misfit.empty(); ++i) {
                    const ULONG id = p.refIds[i];
                    if (!valid(id) || (id != NoId && !FitsParam(p.def->type, s.objects[id])))
                        misfit = "entry " + std::to_string(i) + " of \"" +
                                 host::ToUtf8(p.def->int_name) + "\" is " + named(id);
                }
            });
            if (!misfit.empty())
                return Fail(error, "damaged scene file: a parameter names the wrong object (" +
                                       ObjectText(s, static_cast<ULONG>(k)) + ": " + misfit + ")");
        }
        std::vector<bool> listed(n, false);
        for (std::size_t i = 0; i < s.effects.size(); ++i) {
            const ULONG id = s.effects[i];
            if (id == NoId || id >= n || s.objects[id].superClassId != RENDER_EFFECT_CLASS_ID)
                return Damaged(error, "an effect is not an effect: entry " + std::to_string(i) +
                                          " of the effect list is " + named(id));
            if (listed[id])
                return Damaged(error, "an effect is listed twice: entry " + std::to_string(i) +
                                          " of the effect list is " + named(id));
            listed[id] = true;
        }
        if (!valid(s.camera) || (s.camera != NoId && !s.objects[s.camera].isNode))
            return Damaged(error, "the render camera is not a node: the " + ChunkText(CameraChunk) +
                                      " names " + named(s.camera));
        if (s.camera != NoId && !ShowsACamera(s, s.camera))
            return Damaged(error, "the render camera is not a camera: the " +
                                      ChunkText(CameraChunk) + " names " + named(s.camera));
        // Parents come before their children, so the tree cannot loop.
        std::vector<int> depth(n, 0);
        for (std::size_t k = 0; k < n; ++k) {
            const ULONG parent = s.objects[k].parent;
            if (parent == NoId) continue;
            if (parent >= k)
                return Damaged(error, "a node comes before its parent: " +
                                          ObjectText(s, static_cast<ULONG>(k)) + " has parent " +
                                          ObjectText(s, parent));
            depth[k] = depth[parent] + 1;
            if (depth[k] >= MaxNodeDepth)
                return Fail(error, "the scene file nests nodes deeper than " +
                                       std::to_string(MaxNodeDepth) + " levels");
        }
        return true;
    }

    // A camera node's object is a camera, or a camera under modifiers.
    static bool ShowsACamera(const ParsedScene& s, ULONG node) {
        const ObjectRecord& n = s.objects[node];
        ULONG id = n.refs.size() > 1 ? n.refs[1] : NoId;
        for (std::size_t hops = 0; id != NoId && hops < s.objects.size(); ++hops) {
            const ObjectRecord& o = s.objects[id];
            if (o.superClassId == CAMERA_CLASS_ID) return true;
            if (o.superClassId != GEN_DERIVOB_CLASS_ID || o.refs.empty()) return false;
            id = o.refs[0];
        }
        return false;
    }

    // The references the objects will hold, as the file gives them: a node's material and
    // object, an object's references and the referencing parameters of blocks. A loop
    // among them would make every change notify itself without end, which the reference
    // system refuses when a scene is built; the file is refused before anything is made.
    // Only dependencies count, as in the reference system: the items of an indirect-reference
    // container and indirect references may lead back to their holder.
    // Answers the loop, "object 3 (…) -> object 5 (…) -> object 3 (…)", or empty.
    static std::string ReferenceLoop(const ParsedScene& s) {
        const std::size_t n = s.objects.size();
        const auto targets = [&](std::size_t k, auto&& visit) {
            const ObjectRecord& o = s.objects[k];
            const bool dependsOnRefs = o.superClassId != REF_TARGET_CLASS_ID ||
                                       o.classId != INDIRECT_REFTARG_CONTAINER_CLASS_ID;
            for (ULONG id : o.refs)
                if (id != NoId && dependsOnRefs) visit(id);
            ForEachStoredParam(s.data, o, [&](const StoredParam& p, host::ChunkLoad&) {
                if ((p.def->flags & P_NO_REF) != 0) return;
                for (ULONG id : p.refIds)
                    if (id != NoId) visit(id);
            });
        };
        // Depth first without recursion: a deep chain must not take the stack.
        enum : std::uint8_t { Unseen, Open, Done };
        std::vector<std::uint8_t> state(n, Unseen);
        std::vector<std::pair<std::size_t, std::vector<ULONG>>> stack;
        for (std::size_t start = 0; start < n; ++start) {
            if (state[start] != Unseen) continue;
            state[start] = Open;
            stack.emplace_back(start, std::vector<ULONG>{});
            targets(start, [&](ULONG id) { stack.back().second.push_back(id); });
            while (!stack.empty()) {
                auto& [at, next] = stack.back();
                if (next.empty()) {
                    state[at] = Done;
                    stack.pop_back();
                    continue;
                }
                const ULONG id = next.back();
                next.pop_back();
                if (state[id] == Open) return LoopText(s, stack, id);
                if (state[id] == Done) continue;
                state[id] = Open;
                stack.emplace_back(id, std::vector<ULONG>{});
                targets(id, [&](ULONG t) { stack.back().second.push_back(t); });
            }
        }
        return {};
    }

    // The loop that closes at `id`, from its place on the walk's stack; a long one is cut.
    static std::string LoopText(
        const ParsedScene& s, const std::vector<std::pair<std::size_t, std::vector<ULONG>>>& stack,
        ULONG id) {
        constexpr std::size_t Shown = 8;
        std::size_t from = 0;
        while (from < stack.size() && stack[from].first != id)
            ++from;
        std::string text;
        for (std::size_t k = from; k < stack.size(); ++k) {
            if (k - from == Shown) {
                text += "... -> ";
                break;
            }
            text += ObjectText(s, static_cast<ULONG>(stack[k].first)) + " -> ";
        }
        return text + ObjectText(s, id);
    }

    static bool FitsParam(int type, const ObjectRecord& o) {
        switch (BaseType(type)) {
            case TYPE_INODE:
                return o.isNode;
            case TYPE_MTL:
                return o.superClassId == MATERIAL_CLASS_ID;
            case TYPE_TEXMAP:
                return o.superClassId == TEXMAP_CLASS_ID;
            default:
                return !o.isBlock;
        }
    }

    std::span<const std::uint8_t> data;
    host::ChunkLoad in;
    std::string fault;  // what a Parse step that answered false found wrong
};

enum class LoadMode { Open, Merge };

// Makes the objects of a checked file. Everything that can fail (unknown classes, objects
// refusing their data, more references than an object has) happens before the scene is
// touched; what was made is then let go again.
class SceneBuilder {
public:
    SceneBuilder(const ParsedScene& scene, LoadMode mode, INode* parent)
        : scene(scene), mode(mode), parent(parent), made(scene.objects.size(), nullptr) {}

    bool Build(std::string& error) {
        SuspendAll suspend(TRUE, TRUE);
        if (!MakeObjects(error) || !CheckReferences(error)) {
            host::ClearPostLoadCallbacks();
            return false;
        }
        Commit();
        return true;
    }

    // Makes the objects and checks every reference, then lets them go: what Build would
    // refuse before the scene changes, with nothing changed.
    bool Check(std::string& error) {
        SuspendAll suspend(TRUE, TRUE);
        const bool ok = MakeObjects(error) && CheckReferences(error);
        host::ClearPostLoadCallbacks();
        return ok;
    }

    static constexpr const char* LoopText = "damaged scene file: its references make a loop";

    // The nodes a successful Build made, parents before children.
    std::vector<INode*> MadeNodes() const {
        std::vector<INode*> out;
        for (std::size_t k = 0; k < scene.objects.size(); ++k)
            if (scene.objects[k].isNode && made[k]) out.push_back(static_cast<INode*>(made[k]));
        return out;
    }

private:
    bool MakeObjects(std::string& error) {
        keep.reserve(scene.objects.size());
        for (std::size_t k = 0; k < scene.objects.size(); ++k) {
            const ObjectRecord& o = scene.objects[k];
            if (o.isNode) continue;
            ReferenceTarget* t = nullptr;
            const host::BuiltinSceneClass* builtin =
                host::FindBuiltinSceneClass(o.superClassId, o.classId);
            if (o.isBlock) {
                t = OwnersBlock(k);
                if (!t) t = CreateParameterBlock2(o.blockDesc, nullptr);
            } else if (builtin) {
                t = builtin->create();
            } else if (ClassDirectory::Instance().FindClass(o.superClassId, o.classId)) {
                t = static_cast<ReferenceTarget*>(
                    ClassDirectory::Instance().CreateInstance(o.superClassId, o.classId, true));
            }
            if (!t) {
                error = NotLoadedText(k);
                return false;
            }
            made[k] = t;
            keep.emplace_back(t);
            if (t->SuperClassID() != o.superClassId ||
                (!o.isBlock && !(t->ClassID() == o.classId))) {
                error = NotLoadedText(k);
                return false;
            }
            if (o.isBlock) continue;
            host::ChunkLoad own(o.data);
            const IOResult r = builtin ? builtin->load(t, &own) : t->Load(&own);
            if (r != IO_OK) {
                MSTR name;
                t->GetClassName(name);
                error = "damaged scene file: an object of class \"" + host::ToUtf8(name.data()) +
                        "\" could not read its data (object " + std::to_string(k) +
                        HoldingNodeText(k) + ", its " + ChunkText(DataChunk) + ")" +
                        (own.Fault().empty() ? std::string() : ": " + own.Fault());
                return false;
            }
        }
        return true;
    }

    // " of node \"Box\"" when a node of the file holds object k as its object (its
    // reference 1), else empty: the name a user knows the object by.
    std::string HoldingNodeText(std::size_t k) const {
        for (const ObjectRecord& o : scene.objects)
            if (o.isNode && o.refs.size() > 1 && o.refs[1] == k && o.node && !o.node->name.empty())
                return " of node \"" + host::ToUtf8(o.node->name) + "\"";
        return {};
    }

    // The block the owner made for the slot the file puts block k in, when it is of the
    // file's descriptor: the file's values go into it, and no second block is made only to
    // replace the first. Owners come before their blocks in a file the host wrote; a block
    // is taken once, for the first slot that names it.
    IParamBlock2* OwnersBlock(std::size_t k) {
        if (ownerSlots.empty()) {
            ownerSlots.assign(scene.objects.size(), -1);
            for (std::size_t j = 0; j < scene.objects.size(); ++j) {
                const std::vector<ULONG>& refs = scene.objects[j].refs;
                for (std::size_t i = 0; i < refs.size(); ++i) {
                    const ULONG id = refs[i];
                    if (id != NoId && id < ownerSlots.size() && ownerSlots[id] < 0 &&
                        scene.objects[id].isBlock && scene.objects[id].blockOwner == j)
                        ownerSlots[id] = static_cast<int>(i);
                }
            }
        }
        const ObjectRecord& o = scene.objects[k];
        const int slot = ownerSlots[k];
        if (slot < 0 || o.blockOwner >= k || !made[o.blockOwner]) return nullptr;
        ReferenceTarget* owner = made[o.blockOwner];
        auto* block = dynamic_cast<IParamBlock2*>(owner->GetReference(slot));
        if (!block || block->GetDesc() != o.blockDesc) return nullptr;
        // A block the owner also holds in an earlier slot is that slot's to take, not twice.
        for (int j = 0; j < slot; ++j)
            if (owner->GetReference(j) == block) return nullptr;
        return block;
    }

    // A node takes a material and an object. Any other slot takes what its owner's
    // SetReference keeps: the target is offered as the host's loader offers it (a node as
    // a stand-in node, since nodes are made later) and the slot read back, then the slot
    // gets its own target again. A block goes only where the owner holds that block.
    bool Fits(ReferenceTarget* maker, int slot, ULONG targetId) {
        const ObjectRecord& target = scene.objects[targetId];
        if (maker == nullptr) {
            if (slot == 0) return target.superClassId == MATERIAL_CLASS_ID;
            return !target.isNode && !target.isBlock &&
                   dynamic_cast<Object*>(made[targetId]) != nullptr;
        }
        ReferenceTarget* now = maker->GetReference(slot);
        auto* block = dynamic_cast<IParamBlock2*>(now);
        if (target.isBlock || block)
            return target.isBlock && block && target.blockDesc == block->GetDesc();
        if (target.isNode && !offeredNode) offeredNode.emplace();
        ReferenceTarget* offered = target.isNode ? &*offeredNode : made[targetId];
        maker->SetReference(slot, offered);
        const bool kept = maker->GetReference(slot) == offered;
        maker->SetReference(slot, now);
        return kept;
    }

    // A block's object values pass the parameter's validator, the owner's answer to what
    // the parameter takes beyond its type (nodes, made later, are left to their type).
    bool CheckBlockValues(std::size_t k, std::string& error) {
        const ObjectRecord& o = scene.objects[k];
        ReferenceMaker* owner = o.blockOwner == NoId ? nullptr : made[o.blockOwner];
        bool ok = true;
        ForEachStoredParam(scene.data, o, [&](const StoredParam& p, host::ChunkLoad& in) {
            const ParamDef* def = p.def;
            if (!ok || !def->validator || BaseType(def->type) == TYPE_INODE) return;
            ReadValues(p, in, values, texts);
            for (std::size_t i = 0; i < values.size() && ok; ++i) {
                PB2Value v = values[i];
                if (def->validator->Validate(v, owner, def->ID, static_cast<int>(i))) continue;
                error = "damaged scene file: a parameter names the wrong kind of object (entry " +
                        std::to_string(i) + " of \"" + host::ToUtf8(def->int_name) + "\" names " +
                        (v.r ? "\"" + ClassNameOf(v.r) + "\"" : std::string("nothing")) + ")";
                ok = false;
            }
        });
        return ok;
    }

    // A parameter's stored values as the file gives them (checked when it was read), with
    // the objects made here (a node not yet: nodes are made last). The texts are held in
    // `texts`, one per value, which the values point at.
    void ReadValues(const StoredParam& p, host::ChunkLoad& in, std::vector<PB2Value>& out,
                    std::vector<std::wstring>& texts) const {
        out.assign(p.count, PB2Value{});
        texts.assign(p.count, std::wstring());
        for (std::size_t k = 0; k < out.size(); ++k) {
            ULONG refId = NoId;
            ReadParamValue(in, *p.def, out[k], refId, texts[k]);
            if (!p.refIds.empty() && p.refIds[k] != NoId) out[k].r = made[p.refIds[k]];
        }
    }

    static std::string ClassNameOf(ReferenceTarget* t) {
        MSTR name;
        t->GetClassName(name);
        return host::ToUtf8(name.data());
    }

    bool CheckReferences(std::string& error) {
        for (std::size_t k = 0; k < scene.objects.size(); ++k) {
            const ObjectRecord& o = scene.objects[k];
            if (o.isBlock && !CheckBlockValues(k, error)) return false;
            if (o.isBlock) continue;
            const int slots = o.isNode ? 2 : made[k]->NumRefs();
            if (static_cast<int>(o.refs.size()) > slots) {
                error = MoreReferencesText(k, "references", o.refs.size(), slots);
                return false;
            }
            if (!o.IndirectRefs().empty()) {
                IIndirectReferenceMaker* maker = o.isNode ? nullptr : IndirectMaker(made[k]);
                const int held = maker ? maker->NumIndirectRefs() : 0;
                if (static_cast<int>(o.IndirectRefs().size()) > held) {
                    error =
                        MoreReferencesText(k, "indirect references", o.IndirectRefs().size(), held);
                    return false;
                }
            }
            for (std::size_t i = 0; i < o.refs.size(); ++i) {
                if (o.refs[i] == NoId) continue;
                if (!Fits(o.isNode ? nullptr : made[k], static_cast<int>(i), o.refs[i])) {
                    error = "damaged scene file: a reference names the wrong kind of object (" +
                            SlotText(k, i) + ")";
                    return false;
                }
            }
        }
        return true;
    }

    std::string NotLoadedText(std::size_t k) const {
        return "the scene file names a class that is not loaded: " +
               ObjectText(scene, static_cast<ULONG>(k));
    }

    // "… (object 5 (\"Multi/Sub-Object\") lists 12 references; its class has 10)".
    std::string MoreReferencesText(std::size_t k, const char* kind, std::size_t listed,
                                   int held) const {
        return "damaged scene file: more references than the object has (" +
               ObjectText(scene, static_cast<ULONG>(k)) + " lists " + std::to_string(listed) + " " +
               kind + "; its class has " + std::to_string(held) + ")";
    }

    // "slot 7 of \"Lintra 4\" names \"Mesh\"", in the classes' own names.
    std::string SlotText(std::size_t owner, std::size_t slot) {
        const auto className = [&](std::size_t id) {
            if (scene.objects[id].isNode) return std::string("a node");
            if (scene.objects[id].isBlock) return std::string("a parameter block");
            return "\"" + ClassNameOf(made[id]) + "\"";
        };
        return "slot " + std::to_string(slot) + " of " + className(owner) + " names " +
               className(scene.objects[owner].refs[slot]);
    }

    void Commit() {
        Interface* core = GetCOREInterface();
        if (mode != LoadMode::Merge) ClearSceneAndEffects();
        INode* top = parent ? parent : host::SceneRoot();
        for (std::size_t k = 0; k < scene.objects.size(); ++k) {
            const ObjectRecord& o = scene.objects[k];
            if (!o.isNode) continue;
            INode* under = o.parent == NoId ? top : static_cast<INode*>(made[o.parent]);
            host::SceneNode* node = host::CreateNode(o.node->name.c_str(), under);
            made[k] = node;
            // Before its children come: setting a transform then touches this node alone.
            SetNodeData(node, *o.node);
        }
        for (std::size_t k = 0; k < scene.objects.size(); ++k) {
            const ObjectRecord& o = scene.objects[k];
            if (!o.isBlock) continue;
            auto* block = static_cast<IParamBlock2*>(made[k]);
            ForEachStoredParam(scene.data, o, [&](const StoredParam& p, host::ChunkLoad& in) {
                ReadValues(p, in, values, texts);
                block->LoadStoredValues(p.def->ID, values);
            });
        }
        for (std::size_t k = 0; k < scene.objects.size(); ++k) {
            const ObjectRecord& o = scene.objects[k];
            if (o.isBlock) continue;
            // The loader sets every slot the file lists, an empty one too: an object made for
            // loading tells a slot the file left empty from one the file does not list.
            for (std::size_t i = 0; i < o.refs.size(); ++i) {
                const int slot = static_cast<int>(i);
                ReferenceTarget* target = o.refs[i] == NoId ? nullptr : made[o.refs[i]];
                if (made[k]->GetReference(slot) != target)
                    made[k]->ReplaceReference(slot, target);
                else if (!target)
                    made[k]->SetReference(slot, nullptr);
            }
        }
        // The file's custom attributes replace those the constructor attached.
        for (std::size_t k = 0; k < scene.objects.size(); ++k) {
            const ObjectRecord& o = scene.objects[k];
            if (!o.HasCustAttribs()) continue;
            ReferenceTarget* owner = made[k];
            if (!owner->GetCustAttribContainer()) owner->AllocCustAttribContainer();
            ICustAttribContainer* c = owner->GetCustAttribContainer();
            while (c->GetNumCustAttribs() > 0)
                c->RemoveCustAttrib(c->GetNumCustAttribs() - 1);
            for (ULONG id : o.CustAttribs())
                c->AppendCustAttrib(static_cast<CustAttrib*>(made[id]));
        }
        for (std::size_t k = 0; k < scene.objects.size(); ++k) {
            const ObjectRecord& o = scene.objects[k];
            const std::span<const ULONG> indirect = o.IndirectRefs();
            if (indirect.empty()) continue;
            IIndirectReferenceMaker* maker = IndirectMaker(made[k]);
            for (std::size_t i = 0; i < indirect.size(); ++i)
                if (indirect[i] != NoId)
                    maker->SetIndirectReference(static_cast<int>(i), made[indirect[i]]);
        }
        for (std::size_t k = 0; k < scene.objects.size(); ++k) {
            const ObjectRecord& o = scene.objects[k];
            if (o.isBlock && o.blockOwner != NoId)
                static_cast<IParamBlock2*>(made[k])->SetOwner(made[o.blockOwner]);
        }
        if (mode != LoadMode::Merge) {
            for (ULONG id : scene.effects)
                core->AddEffect(static_cast<Effect*>(made[id]));
            host::SetRenderCameraNode(
                scene.camera == NoId ? nullptr : static_cast<INode*>(made[scene.camera]));
        }
        // The post-load steps run while every loaded object is alive (an object may have
        // registered one); what nothing took (a merge's effects) goes after them.
        host::ChunkLoad none({});
        host::RunPostLoadCallbacks(&none);
        keep.clear();
    }

    static void SetNodeData(host::SceneNode* n, const NodeRecord& o) {
        n->SetGroupHead((o.flags & GroupHeadFlag) != 0);
        n->SetGroupMember((o.flags & GroupMemberFlag) != 0);
        n->SetGroupHeadOpen((o.flags & GroupOpenFlag) != 0);
        n->SetRenderable((o.flags & RenderableFlag) != 0);
        n->SetPrimaryVisibility((o.flags & PrimaryVisibleFlag) != 0);
        n->SetSecondaryVisibility((o.flags & SecondaryVisibleFlag) != 0);
        n->SetApplyAtmospherics((o.flags & AtmosphericsFlag) != 0);
        n->Hide((o.flags & HiddenFlag) != 0);
        n->SetSelected((o.flags & SelectedFlag) != 0);
        n->SetWireColor(o.wireColor);
        n->SetGBufID(o.gbufId);
        n->SetObjOffsetTM(o.offset);
        n->SetNodeTM(0, o.tm);
    }

    const ParsedScene& scene;
    LoadMode mode;
    INode* parent;
    std::vector<ReferenceTarget*> made;       // by the file's ids
    std::vector<host::TargetKeepAlive> keep;  // until the references hold what they need
    // What a slot is offered where the file names a node, made only then; never kept.
    std::optional<host::SceneNode> offeredNode;
    std::vector<int> ownerSlots;   // by block: its slot in its owner, else -1
    std::vector<PB2Value> values;  // one parameter's, read again from the file
    std::vector<std::wstring> texts;  // their texts
};

// Reads and checks a file; a file whose references loop is refused, but a slot that names
// the wrong kind of object is told first (the objects are made and let go to learn it).
bool ParseScene(std::span<const std::uint8_t> data, ParsedScene& out, std::string& error) {
    if (!SceneParser(data).Parse(out, error)) return false;
    if (out.referenceLoop.empty()) return true;
    if (!SceneBuilder(out, LoadMode::Merge, nullptr).Check(error)) return false;
    error = std::string(SceneBuilder::LoopText) + " (" + out.referenceLoop + ")";
    return false;
}

std::atomic<std::uint64_t> bytesWritten{0};

bool SaveBytes(std::vector<std::uint8_t>& out, std::string& error,
               XRefContent xrefContent = XRefContent::Nodes) {
    SceneWriter writer(xrefContent);
    if (!writer.Write(error)) return false;
    out = writer.TakeBytes();
    bytesWritten.fetch_add(out.size(), std::memory_order_relaxed);
    return true;
}

bool LoadBytes(std::span<const std::uint8_t> data, LoadMode mode, INode* parent,
               std::string& error) {
    ParsedScene scene;
    if (!ParseScene(data, scene, error)) return false;
    SceneBuilder builder(scene, mode, parent);
    return builder.Build(error);
}

// The undo step of a merge holds what the merge changed, not the scene: the trees of nodes
// it hung into the scene and the effect lists before and after. What the plug-ins changed
// in objects that were there (line sets, parameters) their own records in the same step
// undo, after this record on redo and before it on undo.
class MergeRestore : public RestoreObj {
public:
    explicit MergeRestore(INode* parent) : parent(parent), effectsBefore(EffectList()) {}

    // After the merge: the merged nodes still in the scene (some may have gone again)
    // whose parent is none of them.
    void Merged(const std::vector<INode*>& made) {
        const std::unordered_set<INode*> mine(made.begin(), made.end());
        for (INode* n : made)
            if (host::IsInScene(n) && mine.count(n->GetParentNode()) == 0)
                trees.push_back({host::TargetKeepAlive(n), {}});
        effectsAfter = EffectList();
    }
    void Restore(int isUndo) override {
        if (!isUndo) return;  // a failed merge made nothing this record brings back
        SetEffects(effectsBefore);
        for (auto it = trees.rbegin(); it != trees.rend(); ++it)
            it->holds = host::TakeOutNodes(static_cast<INode*>(it->top.Get()));
    }
    void Redo() override {
        for (Tree& t : trees)
            host::PutBackNodes(static_cast<INode*>(t.top.Get()), static_cast<INode*>(parent.Get()),
                               std::move(t.holds));
        SetEffects(effectsAfter);
    }
    int Size() override {
        std::size_t bytes = sizeof(*this) + (effectsBefore.size() + effectsAfter.size()) *
                                                sizeof(host::TargetKeepAlive);
        for (const Tree& t : trees)
            bytes += sizeof(Tree) + t.holds.size() * sizeof(host::TargetKeepAlive);
        return static_cast<int>(bytes);
    }
    std::wstring Description() override { return L"Merge"; }

private:
    struct Tree {
        host::TargetKeepAlive top;
        std::vector<host::TargetKeepAlive> holds;  // while taken out
    };
    static std::vector<host::TargetKeepAlive> EffectList() {
        Interface* core = GetCOREInterface();
        std::vector<host::TargetKeepAlive> out;
        for (int i = 0; i < core->NumEffects(); ++i)
            out.emplace_back(core->GetEffect(i));
        return out;
    }
    // Only the entries after the part both lists share change.
    static void SetEffects(const std::vector<host::TargetKeepAlive>& wanted) {
        Interface* core = GetCOREInterface();
        std::size_t same = 0;
        while (same < wanted.size() && static_cast<int>(same) < core->NumEffects() &&
               core->GetEffect(static_cast<int>(same)) == wanted[same].Get())
            ++same;
        while (core->NumEffects() > static_cast<int>(same))
            core->DeleteEffect(core->NumEffects() - 1);
        for (std::size_t k = same; k < wanted.size(); ++k)
            core->AddEffect(static_cast<Effect*>(wanted[k].Get()));
    }

    host::TargetKeepAlive parent;
    std::vector<host::TargetKeepAlive> effectsBefore;
    std::vector<host::TargetKeepAlive> effectsAfter;
    std::vector<Tree> trees;
};

// Ends the host's open undo step also when a handler throws.
class MergeHold {
public:
    MergeHold() { theHold.Begin(); }
    ~MergeHold() {
        if (open) theHold.Accept(L"Merge");
    }
    MergeHold(const MergeHold&) = delete;
    MergeHold& operator=(const MergeHold&) = delete;
    void Cancel() {
        theHold.Cancel();
        open = false;
    }

private:
    bool open = true;
};

// What stands at a path that is neither a file nor a folder, said so that a user knows it.
std::string KindOfNonFile(const std::filesystem::path& path) {
    std::error_code ec;
    switch (std::filesystem::status(path, ec).type()) {
        case std::filesystem::file_type::fifo:
            return "is a named pipe, not a scene file";
        case std::filesystem::file_type::character:
        case std::filesystem::file_type::block:
            return "is a device, not a scene file";
        case std::filesystem::file_type::socket:
            return "is a socket, not a scene file";
        default:
            return "is not a regular file";
    }
}

// Fills `into` from the descriptor's current place; a file that ends sooner fails.
bool ReadAll(int fd, std::span<std::uint8_t> into, std::string& error) {
    while (!into.empty()) {
        const ssize_t got = ::read(fd, into.data(), into.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            error = got < 0 ? std::strerror(errno) : "the file is shorter than it was";
            return false;
        }
        into = into.subspan(static_cast<std::size_t>(got));
    }
    return true;
}

// The chunks directly inside the file chunk, walked by their headers alone: each must lie
// within the file chunk and they must fill it. A header that claims far more than the scene
// holds (a file padded out to its claim) is refused here with its place, before the file is
// read whole.
std::string TopChunksFault(int fd, std::uint32_t length) {
    std::uint64_t at = SceneHeaderBytes;
    while (at < length) {
        std::uint8_t header[SceneHeaderBytes];
        ssize_t got = -1;
        do {
            got = ::pread(fd, header, sizeof header, static_cast<off_t>(at));
        } while (got < 0 && errno == EINTR);
        if (got < 0) return std::string("cannot read: ") + std::strerror(errno);
        const std::uint32_t chunk = HeaderLength(header);
        if (static_cast<std::size_t>(got) < sizeof header || length - at < sizeof header ||
            chunk < SceneHeaderBytes || chunk > length - at)
            return "damaged scene file: no whole chunk at byte " + std::to_string(at) + " of the " +
                   std::to_string(length) + " its header gives";
        at += chunk;
    }
    return {};
}

// Opens the scene in `data`, read from `openedFrom` when that is known, so that a chain of
// external references coming back to it is refused as a loop.
bool OpenBytes(std::span<const std::uint8_t> data, const std::filesystem::path* openedFrom,
               std::string& error) {
    ParsedScene scene;
    if (!ParseScene(data, scene, error)) return false;
    // The external scenes' files, and the files they reference, must be there before
    // anything changes.
    std::vector<host::XRefSceneChain> chains(scene.xrefScenes.size());
    for (std::size_t i = 0; i < chains.size(); ++i)
        if (!host::ReadXRefSceneChain(scene.xrefScenes[i], openedFrom, chains[i], error))
            return false;
    int sceneType = 0;
    BroadcastNotification(NOTIFY_FILE_PRE_OPEN, &sceneType);
    bool opened = SceneBuilder(scene, LoadMode::Open, nullptr).Build(error);
    for (std::size_t i = 0; opened && i < chains.size(); ++i)
        opened = host::AddXRefSceneChain(chains[i], error);
    // Every open that started ends with one of the two, so what a receiver began at the
    // start it can end.
    BroadcastNotification(opened ? NOTIFY_FILE_POST_OPEN : NOTIFY_FILE_OPEN_FAILED,
                          opened ? nullptr : &sceneType);
    return opened;
}

}  // namespace

namespace host {

bool SaveSceneBytes(std::vector<std::uint8_t>& out, std::string& error) {
    BroadcastNotification(NOTIFY_FILE_PRE_SAVE);
    const bool ok = SaveBytes(out, error, XRefContent::Files);
    BroadcastNotification(NOTIFY_FILE_POST_SAVE);
    return ok;
}

bool SaveSceneFile(const std::filesystem::path& path, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!SaveSceneBytes(bytes, error)) return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool ReadSceneFileBytes(const std::filesystem::path& path, std::vector<std::uint8_t>& out,
                        std::string& error) {
    FileFault fault = FileFault::None;
    std::uint64_t size = 0;
    std::string why;
    FileHandle file = OpenCappedFile(path, MaxSceneFileBytes, size, fault, why);
    if (!file) {
        error = fault == FileFault::Missing      ? "no scene file " + path.string()
                : fault == FileFault::NotRegular ? path.string() + " " + KindOfNonFile(path)
                : fault == FileFault::Folder     ? path.string() + " " + why
                                                 : "cannot read " + path.string() + ": " + why;
        return false;
    }
    // The header first: a large file of another kind, or one that claims more than it holds,
    // is refused before it is read whole.
    std::vector<std::uint8_t> bytes(std::min<std::uint64_t>(size, SceneHeaderBytes));
    std::string headerFault;
    if (!ReadAll(file.Get(), bytes, headerFault)) headerFault = "cannot read: " + headerFault;
    if (headerFault.empty()) headerFault = SceneHeaderFault(bytes, size);
    const std::uint32_t length = headerFault.empty() ? HeaderLength(bytes) : 0;
    if (headerFault.empty()) headerFault = TopChunksFault(file.Get(), length);
    if (!headerFault.empty()) {
        error = path.string() + ": " + headerFault;
        return false;
    }
    // Only the file chunk: what follows it is no part of the scene, however large.
    const std::size_t headerSize = bytes.size();
    bytes.resize(length);
    if (!ReadAll(file.Get(), std::span(bytes).subspan(headerSize), error)) {
        error = "cannot read " + path.string() + ": " + error;
        return false;
    }
    out = std::move(bytes);
    return true;
}

bool ReadSceneXRefFiles(std::span<const std::uint8_t> data, std::vector<XRefFileRecord>& files,
                        std::string& error) {
    ParsedScene scene;
    if (!ParseScene(data, scene, error)) return false;
    files = std::move(scene.xrefScenes);
    return true;
}

bool LoadSceneBytes(std::span<const std::uint8_t> data, std::string& error) {
    return OpenBytes(data, nullptr, error);
}

bool LoadSceneFile(const std::filesystem::path& path, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!ReadSceneFileBytes(path, bytes, error)) return false;
    if (OpenBytes(bytes, &path, error)) return true;
    error = path.string() + ": " + error;
    return false;
}

bool MergeSceneBytes(std::span<const std::uint8_t> data, std::string& error, INode* parent,
                     std::vector<XRefFileRecord>* leftOut) {
    // Checked before the notifications: a file that cannot merge starts no merge.
    ParsedScene scene;
    if (!ParseScene(data, scene, error)) return false;
    if (leftOut) *leftOut = scene.xrefScenes;
    MergeHold hold;
    auto* record = new MergeRestore(parent ? parent : host::SceneRoot());
    theHold.Put(record);  // the hold owns it, first in the step so that it undoes last
    BroadcastNotification(NOTIFY_FILE_PRE_MERGE);
    SceneBuilder builder(scene, LoadMode::Merge, parent);
    const bool merged = builder.Build(error);
    // Kept through the notification, which may delete merged nodes again.
    std::vector<host::TargetKeepAlive> made;
    for (INode* n : builder.MadeNodes())
        made.emplace_back(n);
    BroadcastNotification(NOTIFY_FILE_POST_MERGE);
    if (!merged) {
        hold.Cancel();
        return false;
    }
    std::vector<INode*> nodes;
    for (const host::TargetKeepAlive& n : made)
        nodes.push_back(static_cast<INode*>(n.Get()));
    record->Merged(nodes);
    return true;
}

bool MergeSceneFile(const std::filesystem::path& path, std::string& error, INode* parent,
                    std::vector<XRefFileRecord>* leftOut) {
    std::vector<std::uint8_t> bytes;
    if (!ReadSceneFileBytes(path, bytes, error)) return false;
    if (MergeSceneBytes(bytes, error, parent, leftOut)) return true;
    error = path.string() + ": " + error;
    return false;
}

bool AddSceneFileNodes(std::span<const std::uint8_t> data, INode* parent, std::string& error) {
    return LoadBytes(data, LoadMode::Merge, parent, error);
}

std::uint64_t SceneBytesWritten() {
    return bytesWritten.load(std::memory_order_relaxed);
}

void NewScene() {
    BroadcastNotification(NOTIFY_SYSTEM_PRE_NEW);
    ClearSceneAndEffects();
}

void ResetSceneAndEffects() {
    BroadcastNotification(NOTIFY_SYSTEM_PRE_RESET);
    ClearSceneAndEffects();
}

}  // namespace host
