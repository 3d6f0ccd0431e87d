#pragma once
// The line render effect.

#include <memory>
#include <span>

#include "frame/lnt4_class_desc.h"
#include "host/render/render_effect.h"
#include "line/lnt4_block_object_of.h"
#include "line/render_global_user.h"

class Bitmap;
class CheckAbortCallback;
class Lnt4RefMap;
class ParamBlockDesc2;
class Point4;
class RenderGlobalContext;
namespace Lnt4Lib {
class LineEffect;
}

class CDescLnt4Line : public Lnt4ClassDesc {
public:
    CDescLnt4Line();
    void* Create(BOOL loading) override;
};

class Lnt4Line : public Lnt4BlockObjectOf<Effect>, public Lnt4RenderGlobalUser {
public:
    Lnt4Line();

    // An effect without line sets that list objects or materials needs neither.
    bool NeedsFrameRenderInfo(TimeValue /*t*/) override { return false; }
    bool NeedsObjectMotion(TimeValue /*t*/) override { return false; }

    // Draws the effect's lines into a reflection map's bitmap after the host rendered the
    // map; nothing is drawn until the effect draws lines at all.
    virtual void DrawForReferenceMap(Lnt4RefMap* /*map*/, TimeValue /*t*/, Bitmap* /*bitmap*/,
                                     RenderGlobalContext* /*context*/,
                                     CheckAbortCallback* /*abort*/, BOOL /*mirror*/,
                                     Point4* /*clipPlanes*/, int /*clipPlaneCount*/) {}

    // The engine object with the frame's detection and connection results.
    const std::shared_ptr<Lnt4Lib::LineEffect>& GetEngineLineEffect() const { return lineEffect; }
    void SetEngineLineEffect(std::shared_ptr<Lnt4Lib::LineEffect> effect);

private:
    std::shared_ptr<Lnt4Lib::LineEffect> lineEffect;
};

// Drops the effect's engine object, so its results are not reused in another frame.
void ReleaseLineEffect(Lnt4Line* line);

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4LineBlockDescs();
