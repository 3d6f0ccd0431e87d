#pragma once
// A line set: which objects get which lines with which brushes.

#include <span>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4Lineset : public Lnt4ClassDesc {
public:
    CDescLnt4Lineset();
    void* Create(BOOL loading) override;
};

class Lnt4Lineset : public Lnt4BlockObject {
public:
    explicit Lnt4Lineset(int loading);

    // Whether the scene loader made it, which leaves defaults and attachments to the file.
    bool CreatedForLoading() const { return createdForLoading; }

private:
    bool createdForLoading;
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4LinesetBlockDescs();
