#pragma once
// The line merge helper.

#include <span>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4HelperLineMerge : public Lnt4ClassDesc {
public:
    CDescLnt4HelperLineMerge();
    void* Create(BOOL loading) override;
};

class Lnt4HelperLineMerge : public Lnt4BlockObject {
public:
    Lnt4HelperLineMerge();
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4HelperLineMergeBlockDescs();
