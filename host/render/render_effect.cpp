#include "host/render/render_effect.h"

// Out of line, so the type information of these bases lives in the host library and
// run-time casts agree across plug-in modules.
SpecialFX::~SpecialFX() = default;
Effect::~Effect() = default;
