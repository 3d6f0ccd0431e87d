#include "host/shade/mtl_base.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/scenefile/chunk_io.h"
#include "host/shade/texmap.h"

MtlBase& MtlBase::operator=(const MtlBase& m) {
    if (this != &m) {
        name = m.name;
        mtlFlags = m.mtlFlags;
        gbufID = m.gbufID;
    }
    return *this;
}

MSTR MtlBase::GetFullName() {
    MSTR cls;
    GetClassName(cls);
    if (cls.isNull()) return name;
    return name + L" ( " + cls + L" )";
}

void MtlBase::SetMtlFlag(ULONG mask, BOOL val) {
    if (val)
        mtlFlags |= mask;
    else
        mtlFlags &= ~mask;
}

ULONG MtlBase::Requirements(int subMtlNum) {
    ULONG req = LocalRequirements(subMtlNum);
    const int maps = NumSubTexmaps();
    for (int i = 0; i < maps; ++i) {
        Texmap* m = GetSubTexmap(i);
        if (m != nullptr && SubTexmapOn(i)) req |= m->Requirements(subMtlNum);
    }
    return req;
}

void MtlBase::MappingsRequired(int subMtlNum, BitArray& mapreq, BitArray& bumpreq) {
    LocalMappingsRequired(subMtlNum, mapreq, bumpreq);
    const int maps = NumSubTexmaps();
    for (int i = 0; i < maps; ++i) {
        Texmap* m = GetSubTexmap(i);
        if (m != nullptr && SubTexmapOn(i)) m->MappingsRequired(subMtlNum, mapreq, bumpreq);
    }
}

namespace {

// Flags that describe the scene rather than the editor's state of the moment.
constexpr ULONG StoredMtlFlags = MTL_TEX_DISPLAY_ENABLED | MTL_HW_MAT_ENABLED;

}  // namespace

// Plain values, no chunks of its own: the chunks in a material's data are the class's.
IOResult MtlBase::Save(ISave* isave) {
    return WriteStoredText(isave, name.data()) == IO_OK &&
                   WriteValue(isave, static_cast<std::uint32_t>(mtlFlags & StoredMtlFlags)) ==
                       IO_OK &&
                   WriteValue(isave, static_cast<std::uint32_t>(gbufID)) == IO_OK
               ? IO_OK
               : IO_ERROR;
}

// Empty data (a class that never saved the host part) keeps the defaults; anything else
// must be whole, and is applied only then.
IOResult MtlBase::Load(ILoad* iload) {
    if (host::Chunks(iload)->CurChunkLength() == 0) return IO_OK;
    std::wstring loadedName;
    std::uint32_t flags = 0;
    std::uint32_t gbuf = 0;
    if (!ReadStoredText(iload, loadedName) || ReadValue(iload, flags) != IO_OK ||
        ReadValue(iload, gbuf) != IO_OK)
        return IO_ERROR;
    name = loadedName.c_str();
    mtlFlags = (mtlFlags & ~StoredMtlFlags) | (flags & StoredMtlFlags);
    gbufID = gbuf;
    return IO_OK;
}

namespace {
enum : USHORT {
    HostPartChunk = 0x1000,
    HostValuesChunk = 0x1001,
};
}  // namespace

IOResult MtlBase::SaveHostPartAndValues(ISave* isave, const void* values, ULONG bytes) {
    isave->BeginChunk(HostPartChunk);
    IOResult r = MtlBase::Save(isave);
    isave->EndChunk();
    isave->BeginChunk(HostValuesChunk);
    ULONG written = 0;
    if (r == IO_OK) r = isave->WriteVoid(values, bytes, &written);
    isave->EndChunk();
    return r;
}

IOResult MtlBase::LoadHostPartAndValues(ILoad* iload, void* values, ULONG bytes) {
    std::vector<std::uint8_t> read;
    bool hostPart = false;
    IOResult r;
    while ((r = iload->OpenChunk()) == IO_OK) {
        bool ok = true;
        if (iload->CurChunkID() == HostPartChunk) {
            ok = MtlBase::Load(iload) == IO_OK;
            hostPart = true;
        } else if (iload->CurChunkID() == HostValuesChunk) {
            ULONG got = 0;
            read.resize(bytes);
            ok = host::Chunks(iload)->CurChunkLength() == bytes &&
                 iload->ReadVoid(read.data(), bytes, &got) == IO_OK;
        }
        if (!ok || iload->CloseChunk() != IO_OK) return IO_ERROR;
    }
    if (r != IO_END || !hostPart || read.size() != bytes) return IO_ERROR;
    std::memcpy(values, read.data(), bytes);
    return IO_OK;
}
