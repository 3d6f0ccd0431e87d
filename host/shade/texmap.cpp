#include "host/shade/texmap.h"

void Texmap::GetUVTransform(Matrix3& uvtrans) {
    uvtrans.IdentityMatrix();
}
