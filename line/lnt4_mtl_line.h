#pragma once
// The line-functions material, which overrides line settings per material.

#include <span>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4MtlLine : public Lnt4ClassDesc {
public:
    CDescLnt4MtlLine();
    void* Create(BOOL loading) override;
};

class Lnt4MtlLine : public Lnt4BlockObject {
public:
    Lnt4MtlLine();
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4MtlLineBlockDescs();
