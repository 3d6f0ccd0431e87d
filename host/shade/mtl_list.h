#pragma once
// A list of materials, each at most once when added with the duplicate check.

#include <string>

#include "host/base/tab.h"
#include "host/base/win_types.h"

class Mtl;

class MtlList : public Tab<Mtl*> {
public:
    // Appends m; with checkUnique a material already listed is not added again. Null
    // is never added. Answers 1 when m was added, else 0.
    int AddMtl(Mtl* m, BOOL checkUnique = TRUE);
    // Index of m, or -1.
    int FindMtl(Mtl* m) const;
    // Index of the first material with that name, or -1.
    int FindMtlByName(const std::wstring& name) const;
    void RemoveEntry(int n) { Delete(n, 1); }
    void Empty() { ZeroCount(); }
};
