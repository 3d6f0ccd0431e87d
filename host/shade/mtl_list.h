#pragma once
// A list of materials, each at most once when added with the duplicate check.

#include <unordered_map>

#include "host/base/str_class.h"
#include "host/base/tab.h"
#include "host/base/win_types.h"

class Mtl;

// Keeps, beside the ordered list, where each material first stands, so that adding with
// the duplicate check and finding stay constant time however long a scene's list grows.
// Every change goes through the members here, which hide the table's writable ones.
class MtlList : public Tab<Mtl*> {
public:
    // Appends m; with checkUnique a material already listed is not added again. Null
    // is never added. Answers 1 when m was added, else 0.
    int AddMtl(Mtl* m, BOOL checkUnique = TRUE);
    // Index of the first entry that is m, or -1.
    int FindMtl(Mtl* m);
    // Index of the first material with that name, or -1.
    int FindMtlByName(MSTR& name);
    void RemoveEntry(int n) { Delete(n, 1); }
    void Empty() { ZeroCount(); }

    Mtl* const& operator[](int i) const { return Tab::operator[](i); }
    Mtl* const* Addr(int i) const { return &Tab::operator[](i); }
    auto begin() const { return Tab::begin(); }
    auto end() const { return Tab::end(); }
    // allocExtra (room to grow by) is the table's business here.
    int Append(int n, Mtl** el, int allocExtra = 0);
    int Insert(int at, int n, Mtl* const* el);
    int Delete(int start, int n);
    void SetCount(int n, BOOL resize = TRUE);
    void ZeroCount();

private:
    void Reindex();
    std::unordered_map<Mtl*, int> firstAt;  // every listed entry, null included
};
