#pragma once
// The select edge modifier, which marks selected edges in a map channel.

#include <span>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4SelectEdgeMod : public Lnt4ClassDesc {
public:
    CDescLnt4SelectEdgeMod();
    void* Create(BOOL loading) override;
};

class Lnt4SelectEdgeMod : public Lnt4BlockObject {
public:
    Lnt4SelectEdgeMod();
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4SelectEdgeModBlockDescs();
