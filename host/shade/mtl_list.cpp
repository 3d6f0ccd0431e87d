#include "host/shade/mtl_list.h"

#include "host/shade/mtl.h"

int MtlList::AddMtl(Mtl* m, BOOL checkUnique) {
    if (m == nullptr) return 0;
    if (checkUnique && FindMtl(m) >= 0) return 0;
    Append(1, &m);
    return 1;
}

int MtlList::FindMtl(Mtl* m) {
    const auto it = firstAt.find(m);
    return it != firstAt.end() ? it->second : -1;
}

int MtlList::FindMtlByName(MSTR& name) {
    // Names change under the list, so they are not indexed.
    for (int i = 0; i < Count(); ++i) {
        Mtl* m = (*this)[i];
        if (m != nullptr && m->GetName() == name) return i;
    }
    return -1;
}

int MtlList::Append(int n, Mtl** el, int /*allocExtra*/) {
    const int at = Tab::Append(n, el);
    for (int i = 0; i < n; ++i)
        firstAt.emplace(el[i], at + i);  // a repeat keeps its first index
    return at;
}

// Changes other than appending move entries anyway, so they index the list afresh.
int MtlList::Insert(int at, int n, Mtl* const* el) {
    Tab::Insert(at, n, el);
    Reindex();
    return at;
}

int MtlList::Delete(int start, int n) {
    Tab::Delete(start, n);
    Reindex();
    return Count();
}

void MtlList::SetCount(int n, BOOL /*resize*/) {
    Tab::SetCount(n);
    Reindex();
}

void MtlList::ZeroCount() {
    Tab::ZeroCount();
    firstAt.clear();
}

void MtlList::Reindex() {
    firstAt.clear();
    for (int i = 0; i < Count(); ++i)
        firstAt.emplace((*this)[i], i);
}
