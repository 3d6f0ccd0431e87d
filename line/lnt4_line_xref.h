#pragma once
// The external line reference effect.

#include <span>

#include "frame/lnt4_block_object_of.h"
#include "frame/lnt4_class_desc.h"
#include "host/base/tab.h"
#include "host/render/render_effect.h"

class Lnt4Line;
class ParamBlockDesc2;

class CDescLnt4LineXref : public Lnt4ClassDesc {
public:
    CDescLnt4LineXref();
    void* Create(BOOL loading) override;
};

class Lnt4LineXref : public Lnt4BlockObjectOf<Effect> {
public:
    Lnt4LineXref();

    // The line effects of the referenced scenes, in their order; none until references
    // are resolved.
    virtual Tab<Lnt4Line*> GetLineEffects() { return {}; }
};

// Has every line effect the reference holds drop its engine object.
void ReleaseXrefLineEffects(Lnt4LineXref* xref);

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4LineXrefBlockDescs();
