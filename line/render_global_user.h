#pragma once
// What the render glue asks line effects and toon materials before each frame.

#include "host/base/max_types.h"

class Lnt4RenderGlobalUser {
public:
    // Whether the object needs the frame render info for the frame at t.
    virtual bool NeedsFrameRenderInfo(TimeValue t) = 0;
    // Whether the object needs object motion data for the frame at t.
    virtual bool NeedsObjectMotion(TimeValue t) = 0;

protected:
    // Implementers are host objects deleted through the host; never through this interface.
    Lnt4RenderGlobalUser() = default;
    Lnt4RenderGlobalUser(const Lnt4RenderGlobalUser&) = default;
    Lnt4RenderGlobalUser& operator=(const Lnt4RenderGlobalUser&) = default;
    ~Lnt4RenderGlobalUser() = default;
};
