#pragma once
// The reflection/refraction map that draws lines into reflections.

#include <span>

#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"

class ParamBlockDesc2;

class CDescLnt4RefMap : public Lnt4ClassDesc {
public:
    CDescLnt4RefMap();
    void* Create(BOOL loading) override;
};

class Lnt4RefMap : public Lnt4BlockObject {
public:
    Lnt4RefMap();
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4RefMapBlockDescs();

// Applies the saved defaults of "lintra4_refmap.ini" in the Configs folder to the
// reflection/refraction map's colour-range block; missing keys keep the built-in ones.
void LoadRefMapIniDefaults();
