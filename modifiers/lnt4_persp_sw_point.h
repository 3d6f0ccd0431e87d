#pragma once
// A switch point of the perspective camera modifier.

#include <span>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4PerspectiveSWPoint : public Lnt4ClassDesc {
public:
    CDescLnt4PerspectiveSWPoint();
    void* Create(BOOL loading) override;
};

class Lnt4PerspectiveSWPoint : public Lnt4BlockObject {
public:
    Lnt4PerspectiveSWPoint();
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4PerspectiveSWPointBlockDescs();
