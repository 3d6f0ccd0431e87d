#pragma once
// A gradation zone of the toon material.

#include <span>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4Zone : public Lnt4ClassDesc {
public:
    CDescLnt4Zone();
    void* Create(BOOL loading) override;
};

class Lnt4Zone : public Lnt4BlockObject {
public:
    Lnt4Zone();
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4ZoneBlockDescs();
