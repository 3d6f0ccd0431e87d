#pragma once
// The stroke map of the toon material.

#include <span>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4Stroke : public Lnt4ClassDesc {
public:
    CDescLnt4Stroke();
    void* Create(BOOL loading) override;
};

class Lnt4Stroke : public Lnt4BlockObject {
public:
    Lnt4Stroke();
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4StrokeBlockDescs();

// Applies the saved defaults of "lintra4_stroke.ini" in the Configs folder to the
// stroke map's colour-range and reduction blocks; missing keys keep the built-in ones.
void LoadStrokeIniDefaults();
