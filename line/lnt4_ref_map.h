#pragma once
// The reflection/refraction map that draws lines into reflections.

#include <span>

#include "engine/detection_settings.h"
#include "engine/draw_settings.h"
#include "frame/lnt4_block_object.h"
#include "frame/lnt4_class_desc.h"
#include "host/base/max_types.h"

class ParamBlockDesc2;

class CDescLnt4RefMap : public Lnt4ClassDesc {
public:
    CDescLnt4RefMap();
    void* Create(BOOL loading) override;
};

class Lnt4RefMap : public Lnt4BlockObject {
public:
    Lnt4RefMap();

    // The map's own line settings over the effect's, for drawing into the map: they may
    // change the size factor. The map's line parameters arrive with its full behaviour;
    // until then the effect's settings stand.
    void ApplyReflectionLineOverrides(float& /*sizeFactor*/,
                                      Lnt4Lib::LineDetectionSettings& /*detection*/,
                                      Lnt4Lib::LineDrawSettings& /*draw*/, TimeValue /*t*/,
                                      int /*mirror*/) {}
};

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4RefMapBlockDescs();

// Applies the saved defaults of "lintra4_refmap.ini" in the Configs folder to the
// reflection/refraction map's colour-range block; missing keys keep the built-in ones.
void LoadRefMapIniDefaults();
