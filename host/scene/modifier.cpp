#include "host/scene/modifier.h"

#include <cstdint>

#include "host/scenefile/chunk_io.h"

namespace {
constexpr std::uint32_t DisabledFlag = 1;
}  // namespace

// Plain values, no chunks of its own: the chunks in a modifier's data are the class's.
IOResult Modifier::Save(ISave* isave) {
    return WriteValue(isave, static_cast<std::uint32_t>(IsEnabled() ? 0 : DisabledFlag));
}

// Empty data (a class that never saved the host part) keeps the modifier as it is.
IOResult Modifier::Load(ILoad* iload) {
    if (host::Chunks(iload)->CurChunkLength() == 0) return IO_OK;
    std::uint32_t flags = 0;
    if (ReadValue(iload, flags) != IO_OK) return IO_ERROR;
    if ((flags & DisabledFlag) != 0)
        DisableMod();
    else
        EnableMod();
    return IO_OK;
}
