#pragma once
// A brush detail map.

#include <span>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4BrushDetail : public Lnt4ClassDesc {
public:
    CDescLnt4BrushDetail();
    void* Create(BOOL loading) override;
};

class Lnt4BrushDetail : public Lnt4BlockObject {
public:
    Lnt4BrushDetail();
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4BrushDetailBlockDescs();

// Applies the saved defaults of "lintra4_brush.ini" in the Configs folder to every block
// of the brush detail map; missing keys keep the built-in ones.
void LoadBrushDetailIniDefaults();
