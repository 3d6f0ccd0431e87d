#include "host/shade/light_desc.h"

BOOL LightDesc::Illuminate(ShadeContext& /*sc*/, Point3& /*normal*/, Color& /*color*/,
                           Point3& /*dir*/, float& /*dot_nl*/, float& /*diffuseCoef*/) {
    return FALSE;
}
