#pragma once
// The toon material's advanced settings material.

#include <span>

#include "frame/lnt4_class_desc.h"
#include "host/base/max_types.h"
#include "host/shade/mtl.h"
#include "line/lnt4_block_object_of.h"

class ParamBlockDesc2;

class CDescLnt4MtlEx : public Lnt4ClassDesc {
public:
    CDescLnt4MtlEx();
    void* Create(BOOL loading) override;
};

class Lnt4MtlEx : public Lnt4BlockObjectOf<Mtl> {
public:
    Lnt4MtlEx();

    // Whether specific transparency is on at t; it comes with the advanced settings.
    bool IsSpecificTranspOn(TimeValue /*t*/) { return false; }
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4MtlExBlockDescs();
