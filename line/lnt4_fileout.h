#pragma once
// The file output effect, which writes the lines as EPS or Illustrator EPS.

#include <span>

#include "frame/lnt4_class_desc.h"
#include "host/render/render_effect.h"
#include "line/lnt4_block_object_of.h"

class ParamBlockDesc2;

class CDescLnt4Fileout : public Lnt4ClassDesc {
public:
    CDescLnt4Fileout();
    void* Create(BOOL loading) override;
};

class Lnt4Fileout : public Lnt4BlockObjectOf<Effect> {
public:
    Lnt4Fileout();
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4FileoutBlockDescs();
