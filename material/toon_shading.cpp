#include "material/toon_shading.h"

#include "host/shade/mtl.h"
#include "material/lnt4_mtl.h"

void ShadeToonMaterial(Lnt4Mtl& mtl, ShadeContext& sc) {
    // Until the toon shading core exists, the surface is its Basic Material's.
    if (Mtl* basicMtl = mtl.GetSubMtl(0)) basicMtl->Shade(sc);
}
