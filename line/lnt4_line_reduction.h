#pragma once
// A reduction settings map, which thins lines with distance.

#include <span>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4LineReduction : public Lnt4ClassDesc {
public:
    CDescLnt4LineReduction();
    void* Create(BOOL loading) override;
};

class Lnt4LineReduction : public Lnt4BlockObject {
public:
    Lnt4LineReduction();
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4LineReductionBlockDescs();
