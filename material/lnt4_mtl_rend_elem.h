#pragma once
// The toon material's render element.

#include <span>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4MtlRendElem : public Lnt4ClassDesc {
public:
    CDescLnt4MtlRendElem();
    void* Create(BOOL loading) override;
};

class Lnt4MtlRendElem : public Lnt4BlockObject {
public:
    Lnt4MtlRendElem();
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4MtlRendElemBlockDescs();
