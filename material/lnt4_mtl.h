#pragma once
// The toon-shading material.

#include <span>

#include "frame/lnt4_class_desc.h"
#include "host/shade/mtl.h"
#include "line/lnt4_block_object_of.h"
#include "line/render_global_user.h"

class ParamBlockDesc2;
class RenderGlobalContext;

class CDescLnt4Mtl : public Lnt4ClassDesc {
public:
    CDescLnt4Mtl();
    void* Create(BOOL loading) override;
};

class Lnt4Mtl : public Lnt4BlockObjectOf<Mtl>, public Lnt4RenderGlobalUser {
public:
    explicit Lnt4Mtl(int loading);

    // Strokes and transparency tracing are not there yet, so the material needs neither.
    bool NeedsFrameRenderInfo(TimeValue /*t*/) override { return false; }
    bool NeedsObjectMotion(TimeValue /*t*/) override { return false; }
    // Builds the table of objects seen through this material for the view of context;
    // the table comes with the transparency tracer.
    virtual void PrepareSpecificTranspTable(RenderGlobalContext* /*context*/) {}

    // Whether the scene loader made it, which leaves defaults and attachments to the file.
    bool CreatedForLoading() const { return createdForLoading; }

private:
    bool createdForLoading;
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4MtlBlockDescs();
