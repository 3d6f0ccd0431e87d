#pragma once
// Atmospheric effects (fog, volume light): they change what is seen along a ray between
// two points, and the render global context carries the render's one atmosphere.

#include "host/base/geom.h"
#include "host/base/max_types.h"
#include "host/render/render_effect.h"

class ShadeContext;

inline constexpr SClass_ID ATMOSPHERIC_CLASS_ID = 0x1010;

class Atmospheric : public SpecialFX {
public:
    SClass_ID SuperClassID() override { return ATMOSPHERIC_CLASS_ID; }
    // Changes colour and transparency seen along the ray from p0 to p1 (camera space);
    // isBG when the ray ends on the background. The default adds nothing.
    virtual void Shade(ShadeContext& /*sc*/, const Point3& /*p0*/, const Point3& /*p1*/,
                       Color& /*color*/, Color& /*trans*/, BOOL /*isBG*/ = FALSE) {}
};
