#include "host/render/render_effect.h"

#include <cstdint>

#include "host/scenefile/chunk_io.h"

// Out of line, so the type information of these bases lives in the host library and
// run-time casts agree across plug-in modules.
SpecialFX::~SpecialFX() = default;
Effect::~Effect() = default;

namespace {
constexpr std::uint32_t EffectDisabledFlag = 1;
}  // namespace

IOResult Effect::Save(ISave* isave) {
    const std::uint32_t flags = Active(0) ? 0 : EffectDisabledFlag;
    return WriteStoredText(isave, name) == IO_OK ? WriteValue(isave, flags) : IO_ERROR;
}

// Empty data (a class that never saved the host part) keeps the effect as it is.
IOResult Effect::Load(ILoad* iload) {
    if (host::Chunks(iload)->CurChunkLength() == 0) return IO_OK;
    std::wstring loadedName;
    std::uint32_t flags = 0;
    if (!ReadStoredText(iload, loadedName) || ReadValue(iload, flags) != IO_OK) return IO_ERROR;
    name = std::move(loadedName);
    SetActive((flags & EffectDisabledFlag) == 0);
    return IO_OK;
}
