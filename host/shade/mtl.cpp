#include "host/shade/mtl.h"

#include <string>

Color Mtl::GetSelfIllumColor(int /*mtlNum*/, BOOL /*backFace*/) {
    return Color(0.0f, 0.0f, 0.0f);
}

ULONG Mtl::Requirements(int subMtlNum) {
    ULONG req = MtlBase::Requirements(subMtlNum);
    for (int i = 0; i < NumSubMtls(); ++i) {
        Mtl* m = GetSubMtl(i);
        if (m != nullptr) req |= m->Requirements(subMtlNum);
    }
    return req;
}

void Mtl::MappingsRequired(int subMtlNum, BitArray& mapreq, BitArray& bumpreq) {
    for (int i = 0; i < NumSubMtls(); ++i) {
        Mtl* m = GetSubMtl(i);
        if (m != nullptr) m->MappingsRequired(subMtlNum, mapreq, bumpreq);
    }
    MtlBase::MappingsRequired(subMtlNum, mapreq, bumpreq);
}

MSTR Mtl::GetSubMtlTVName(int i) {
    MSTR s = GetSubMtlSlotName(i);
    if (s.isNull()) s = (L"Material #" + std::to_wstring(i + 1)).c_str();
    return s;
}
