#include "host/shade/mtl_base.h"

#include "host/shade/texmap.h"

MtlBase& MtlBase::operator=(const MtlBase& m) {
    if (this != &m) {
        name = m.name;
        mtlFlags = m.mtlFlags;
        gbufID = m.gbufID;
    }
    return *this;
}

std::wstring MtlBase::GetFullName() {
    std::wstring cls;
    GetClassName(cls);
    if (cls.empty()) return name;
    return name + L" ( " + cls + L" )";
}

void MtlBase::SetMtlFlag(ULONG mask, BOOL val) {
    if (val)
        mtlFlags |= mask;
    else
        mtlFlags &= ~mask;
}

ULONG MtlBase::Requirements(int subMtlNum) {
    ULONG req = LocalRequirements(subMtlNum);
    const int maps = NumSubTexmaps();
    for (int i = 0; i < maps; ++i) {
        Texmap* m = GetSubTexmap(i);
        if (m != nullptr && SubTexmapOn(i)) req |= m->Requirements(subMtlNum);
    }
    return req;
}

void MtlBase::MappingsRequired(int subMtlNum, BitArray& mapreq, BitArray& bumpreq) {
    LocalMappingsRequired(subMtlNum, mapreq, bumpreq);
    const int maps = NumSubTexmaps();
    for (int i = 0; i < maps; ++i) {
        Texmap* m = GetSubTexmap(i);
        if (m != nullptr && SubTexmapOn(i)) m->MappingsRequired(subMtlNum, mapreq, bumpreq);
    }
}

// TODO: the name, flags and G-buffer id go into the scene file once the stand-in has
// its scene-file streams (ISave/ILoad); until then there is nothing to write to.
IOResult MtlBase::Save(ISave* /*isave*/) {
    return IO_OK;
}

IOResult MtlBase::Load(ILoad* /*iload*/) {
    return IO_OK;
}
