#pragma once
// The line render effect.

#include <span>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4Line : public Lnt4ClassDesc {
public:
    CDescLnt4Line();
    void* Create(BOOL loading) override;
};

class Lnt4Line : public Lnt4BlockObject {
public:
    Lnt4Line();
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4LineBlockDescs();
