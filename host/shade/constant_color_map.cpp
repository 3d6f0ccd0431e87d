#include "host/shade/constant_color_map.h"

#include "host/ref/remap_dir.h"

namespace host {

ReferenceTarget* ConstantColorMap::Clone(RemapDir& remap) {
    auto* m = new ConstantColorMap(color);
    static_cast<MtlBase&>(*m) = *this;
    m->defaultSlotType = defaultSlotType;
    BaseClone(this, m, remap);
    return m;
}

ConstantColorMap* NewConstantColorMap(const AColor& c) {
    return new ConstantColorMap(c);
}
}  // namespace host
