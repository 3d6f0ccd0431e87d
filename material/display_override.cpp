#include "material/display_override.h"

namespace {

DisplayOverride record;

}  // namespace

const DisplayOverride& GetDisplayOverride() {
    return record;
}

void SetDisplayOverride(const DisplayOverride& values) {
    record = values;
}
