#pragma once
// The stroke map of the toon material.

#include <span>

#include "frame/lnt4_block_object_of.h"
#include "frame/lnt4_class_desc.h"
#include "host/shade/texmap.h"

class ParamBlockDesc2;
class ShadeContext;

class CDescLnt4Stroke : public Lnt4ClassDesc {
public:
    CDescLnt4Stroke();
    void* Create(BOOL loading) override;
};

class Lnt4Stroke : public Lnt4BlockObjectOf<Texmap> {
public:
    Lnt4Stroke();

    // Colour (not premultiplied) and blend mode of the hatching at a shading point, for
    // gradation zones. Paints nothing until the hatching itself is built.
    void EvalStrokeColor(ShadeContext& sc, AColor& colour, int& blendMode, int animationIndex,
                         float strokeScale);
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4StrokeBlockDescs();

// Applies the saved defaults of "lintra4_stroke.ini" in the Configs folder to the
// stroke map's colour-range and reduction blocks; missing keys keep the built-in ones.
void LoadStrokeIniDefaults();
