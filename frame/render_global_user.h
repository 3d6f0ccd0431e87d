#pragma once
// What the render glue asks line effects and toon materials before each frame.

#include <maxtypes.h>

class RenderGlobalContext;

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

// A material that takes part in the frame's preparation (the toon material): asked the two
// questions before each frame, it also builds its specific-transparency table when the
// frame's render phase closes. The render glue finds such materials among the render's
// materials through this interface, so it needs no knowledge of the material's class.
class Lnt4RenderGlobalMaterial : public Lnt4RenderGlobalUser {
public:
    virtual void PrepareSpecificTranspTable(RenderGlobalContext* context) = 0;

protected:
    Lnt4RenderGlobalMaterial() = default;
    Lnt4RenderGlobalMaterial(const Lnt4RenderGlobalMaterial&) = default;
    Lnt4RenderGlobalMaterial& operator=(const Lnt4RenderGlobalMaterial&) = default;
    ~Lnt4RenderGlobalMaterial() = default;
};
