#pragma once
// A parameter's entries inside a block: a table's in a Tab of its own, a single value's in
// place. Objects are made of many blocks of mostly single values (a line set has more than a
// hundred with its brushes), so a single value keeps only what its type stores: a number, a
// point or a pointer, in 24 bytes with its kind; a text is a pointer to the block's copy
// (the block keeps its texts; see KeptText), null when empty. A single value answers as a
// table of one entry; while a splice replaces
// it, it has none for a moment. Entries are read and written as whole PB2Values holding
// only their type's field. Not for plug-in code.

#include <cstdint>
#include <string>
#include <vector>

#include "host/base/tab.h"
#include "host/pb2/param_types.h"

struct ParamDef;

namespace host::pb2_internal {

class ParamValues {
public:
    explicit ParamValues(const ParamDef& def);
    ParamValues(ParamValues&& o) noexcept;
    ParamValues& operator=(ParamValues&&) = delete;
    ParamValues(const ParamValues&) = delete;
    ParamValues& operator=(const ParamValues&) = delete;
    ~ParamValues();

    // The table, or null for a single value.
    Tab<PB2Value>* Table() const { return kind == Kind::Table ? u.table : nullptr; }

    int Count() const { return kind == Kind::Table ? u.table->Count() : count; }
    // Entry i; out of range throws MaxSDKTabOutOfRange.
    PB2Value Get(int i) const;
    void Set(int i, const PB2Value& v);
    bool Equals(int i, const PB2Value& v) const;
    ReferenceTarget* Ref(int i) const;
    void SetRef(int i, ReferenceTarget* r);
    // The stored text of entry i, never null.
    const MCHAR* Text(int i) const;
    std::vector<PB2Value> All() const;

    int SetCount(int n);
    void Insert(int at, int n, const PB2Value* el);
    void Delete(int at, int n);
    int SlotOf(int entry) const { return Table() ? u.table->SlotOf(entry) : entry; }
    int IndexOfSlot(int slot) const {
        if (Table()) return u.table->IndexOfSlot(slot);
        return slot == 0 && count == 1 ? 0 : -1;
    }
    std::uint64_t SlotGeneration() const { return Table() ? u.table->SlotGeneration() : 0; }

private:
    // Which field of PB2Value a single value keeps.
    enum class Kind : std::uint8_t { None, Int, Float, Point, Text, Ref, Bitmap, Table };

    void Check(int i) const;
    void Clear();  // back to the type's empty value, keeping the kind

    union Payload {
        // First, so that {} zeroes all of it: {} sets only a union's first member, and an
        // int would leave the upper half of a pointer as whatever the memory held.
        std::uint64_t words[2];
        int i;
        float f;
        float p[3];
        ReferenceTarget* r;
        PBBitmap* bm;
        MCHAR* s;              // the block's; null for an empty text
        Tab<PB2Value>* table;  // owned
    } u{};
    static_assert(sizeof(Payload) == sizeof(Payload::words));
    Kind kind;
    std::uint8_t count = 1;  // entries of a single value: 0 or 1
};

}  // namespace host::pb2_internal
