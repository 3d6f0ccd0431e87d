#include "host/scene/modifier.h"

#include <cstdint>

#include "host/scenefile/chunk_io.h"

namespace {

enum : USHORT { ModifierFlagsChunk = 0x3000 };
constexpr std::uint32_t DisabledFlag = 1;

}  // namespace

IOResult Modifier::Save(ISave* isave) {
    isave->BeginChunk(ModifierFlagsChunk);
    const IOResult r = WriteValue(isave, static_cast<std::uint32_t>(IsEnabled() ? 0 : DisabledFlag));
    isave->EndChunk();
    return r;
}

IOResult Modifier::Load(ILoad* iload) {
    IOResult r;
    while ((r = iload->OpenChunk()) == IO_OK) {
        if (iload->CurChunkID() == ModifierFlagsChunk) {
            std::uint32_t flags = 0;
            if (ReadValue(iload, flags) != IO_OK) return IO_ERROR;
            if ((flags & DisabledFlag) != 0)
                DisableMod();
            else
                EnableMod();
        }
        if (iload->CloseChunk() != IO_OK) return IO_ERROR;
    }
    return r == IO_END ? IO_OK : IO_ERROR;
}
