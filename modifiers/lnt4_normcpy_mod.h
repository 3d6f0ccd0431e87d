#pragma once
// The normal copy modifier.

#include <span>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4NormcpyMod : public Lnt4ClassDesc {
public:
    CDescLnt4NormcpyMod();
    void* Create(BOOL loading) override;
};

class Lnt4NormcpyMod : public Lnt4BlockObject {
public:
    Lnt4NormcpyMod();
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4NormcpyModBlockDescs();
