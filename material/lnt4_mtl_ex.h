#pragma once
// The toon material's advanced settings material.

#include <span>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4MtlEx : public Lnt4ClassDesc {
public:
    CDescLnt4MtlEx();
    void* Create(BOOL loading) override;
};

class Lnt4MtlEx : public Lnt4BlockObject {
public:
    Lnt4MtlEx();
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4MtlExBlockDescs();
