#pragma once
// The external line reference effect.

#include <span>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4LineXref : public Lnt4ClassDesc {
public:
    CDescLnt4LineXref();
    void* Create(BOOL loading) override;
};

class Lnt4LineXref : public Lnt4BlockObject {
public:
    Lnt4LineXref();
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4LineXrefBlockDescs();
