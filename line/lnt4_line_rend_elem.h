#pragma once
// The line render element.

#include <span>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4LineRendElem : public Lnt4ClassDesc {
public:
    CDescLnt4LineRendElem();
    void* Create(BOOL loading) override;
};

class Lnt4LineRendElem : public Lnt4BlockObject {
public:
    Lnt4LineRendElem();
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4LineRendElemBlockDescs();
