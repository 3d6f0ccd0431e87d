#include "line/max_texmap_interface.h"

#include <imtl.h>

#include "frame/lnt4_lib_shade_context.h"

Lnt4Lib::ColorFloat& MaxTexmapInterface::EvalColor(Lnt4Lib::ColorFloat& out,
                                                   Lnt4Lib::TexmapContext& context) {
    Lnt4LibShadeContext sc(context, 0);
    const AColor c = map->EvalColor(sc);
    out = {c.r, c.g, c.b, c.a};
    return out;
}

float MaxTexmapInterface::EvalMono(Lnt4Lib::TexmapContext& context) {
    Lnt4Lib::ColorFloat c;
    EvalColor(c, context);
    return (c.r + c.g + c.b) * 0.33333334f;
}

std::shared_ptr<Lnt4Lib::TexmapInterface> MakeTexmapInterface(Texmap* map) {
    if (!map) return nullptr;
    return std::make_shared<MaxTexmapInterface>(map);
}
