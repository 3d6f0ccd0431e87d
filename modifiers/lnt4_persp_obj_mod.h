#pragma once
// The perspective object modifier.

#include <span>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4PerspectiveObjMod : public Lnt4ClassDesc {
public:
    CDescLnt4PerspectiveObjMod();
    void* Create(BOOL loading) override;
};

class Lnt4PerspectiveObjMod : public Lnt4BlockObject {
public:
    Lnt4PerspectiveObjMod();
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4PerspectiveObjModBlockDescs();
