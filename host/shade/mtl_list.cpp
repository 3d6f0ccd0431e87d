#include "host/shade/mtl_list.h"

#include "host/shade/mtl.h"

int MtlList::AddMtl(Mtl* m, BOOL checkUnique) {
    if (m == nullptr) return 0;
    if (checkUnique && FindMtl(m) >= 0) return 0;
    Append(1, &m);
    return 1;
}

int MtlList::FindMtl(Mtl* m) const {
    for (int i = 0; i < Count(); ++i)
        if ((*this)[i] == m) return i;
    return -1;
}

int MtlList::FindMtlByName(const std::wstring& name) const {
    for (int i = 0; i < Count(); ++i) {
        Mtl* m = (*this)[i];
        if (m != nullptr && m->GetName() == name) return i;
    }
    return -1;
}
