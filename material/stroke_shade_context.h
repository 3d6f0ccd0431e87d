#pragma once
// The shade context a stroke map is evaluated through for a gradation zone: it answers every
// query as the shading call's context does and carries the zone's animation index and stroke
// scale down to the map's sampler, which the coordinates generator reaches with nothing but a
// shade context and u, v. It lives on the stack of one evaluation.

#include <cstdint>

#include "material/forwarding_shade_context.h"

class StrokeShadeContext : public ForwardingShadeContext {
public:
    StrokeShadeContext(ShadeContext& wrapped, std::int32_t animationIndex, float strokeScale)
        : ForwardingShadeContext(wrapped),
          animationIndex(animationIndex),
          strokeScale(strokeScale) {}

    // The host's default, not the wrapped context's interfaces.
    BaseInterface* GetInterface(Interface_ID id) override { return ShadeContext::GetInterface(id); }

    const std::int32_t animationIndex;
    const float strokeScale;
};
