#include "frame/default_parts_after_load.h"

#include <utility>

#include <ioapi.h>

namespace {

std::uint32_t Bit(int ref) {
    return ref >= 0 && ref < 32 ? std::uint32_t{1} << ref : 0;
}

}  // namespace

DefaultPartsAfterLoad::DefaultPartsAfterLoad(std::function<void(int ref)> build)
    : build(std::move(build)) {}

void DefaultPartsAfterLoad::Await(std::initializer_list<int> refs) {
    for (int ref : refs)
        owed |= Bit(ref);
}

void DefaultPartsAfterLoad::Settle(int ref) {
    owed &= ~Bit(ref);
}

void DefaultPartsAfterLoad::Register(ILoad* iload) {
    if (owed != 0 && iload) iload->RegisterPostLoadCallback(this);
}

void DefaultPartsAfterLoad::proc(ILoad* /*iload*/) {
    // Taken first: building a part sets its reference, which settles it again.
    const std::uint32_t parts = std::exchange(owed, 0);
    for (int ref = 0; ref < 32; ++ref)
        if ((parts & Bit(ref)) != 0) build(ref);
}
