#pragma once
// The toon-shading material.

#include <span>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4Mtl : public Lnt4ClassDesc {
public:
    CDescLnt4Mtl();
    void* Create(BOOL loading) override;
};

class Lnt4Mtl : public Lnt4BlockObject {
public:
    explicit Lnt4Mtl(int loading);

    // Whether the scene loader made it, which leaves defaults and attachments to the file.
    bool CreatedForLoading() const { return createdForLoading; }

private:
    bool createdForLoading;
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4MtlBlockDescs();
