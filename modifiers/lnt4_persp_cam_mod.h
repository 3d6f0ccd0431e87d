#pragma once
// The perspective camera modifier.

#include <span>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4PerspectiveCamMod : public Lnt4ClassDesc {
public:
    CDescLnt4PerspectiveCamMod();
    void* Create(BOOL loading) override;
};

class Lnt4PerspectiveCamMod : public Lnt4BlockObject {
public:
    Lnt4PerspectiveCamMod();
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4PerspectiveCamModBlockDescs();
