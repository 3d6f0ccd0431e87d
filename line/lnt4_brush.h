#pragma once
// A brush settings map.

#include <span>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4Brush : public Lnt4ClassDesc {
public:
    CDescLnt4Brush();
    void* Create(BOOL loading) override;
};

class Lnt4Brush : public Lnt4BlockObject {
public:
    Lnt4Brush();
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4BrushBlockDescs();
