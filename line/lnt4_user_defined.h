#pragma once
// The user-defined attribute of line sets and toon materials.

#include <span>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4UserDefined : public Lnt4ClassDesc {
public:
    CDescLnt4UserDefined();
    void* Create(BOOL loading) override;
};

class Lnt4UserDefined : public Lnt4BlockObject {
public:
    Lnt4UserDefined();
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4UserDefinedBlockDescs();
