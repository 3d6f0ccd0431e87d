#include "host/pb2/iparam_block2.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "host/pb2/param_block_desc2.h"
#include "host/pb2/param_map2_internal.h"
#include "host/pb2/param_values.h"
#include "host/pb2/pb_accessor.h"
#include "host/ref/hold.h"
#include "host/ref/ref_internal.h"
#include "host/ref/remap_dir.h"

using host::pb2_internal::ParamValues;

// A parameter's storage; its definition is the descriptor's at the same index.
struct IParamBlock2::Param {
    ParamValues values;
};

// The held entries of each target by table slot, so that finding the entry of a target
// being deleted (or sending a message) in a table of many thousands is a look-up rather
// than a scan. Kept in step by SetReference and built again once a table moved its slots.
struct IParamBlock2::EntryIndex {
    struct Place {
        std::size_t param;
        int slot;
    };
    std::unordered_multimap<ReferenceTarget*, Place> places;
    std::vector<std::uint64_t> generations;  // of each parameter's table, when recorded
};

struct IParamBlock2::Rare {
    std::vector<PendingDeleted> pendingDeleted;  // entries whose target is being deleted
    std::wstring accessorText;                   // a text an accessor's Get answered, for GetStr
    // The texts of the string parameters, each kept once for the block's life: values read
    // from the block (by the plug-in, by undo records) point into it, so they stay valid.
    std::set<std::wstring, std::less<>> texts;
    std::unique_ptr<EntryIndex> entryIndex;
    std::vector<KeyMark> keyMarks;  // keys set while animating
};

// Where the parameters start in a block's allocation.
constexpr std::size_t ParamsOffset = (sizeof(IParamBlock2) + alignof(IParamBlock2::Param) - 1) /
                                     alignof(IParamBlock2::Param) * alignof(IParamBlock2::Param);

IParamBlock2::Rare& IParamBlock2::Extra() {
    if (!rare) rare = std::make_unique<Rare>();
    return *rare;
}

namespace {

bool IsTable(const ParamDef& d) {
    return IsTabType(d.type);
}
// Held in the owner's reference rather than the block (single values only).
bool InOwnersRef(const ParamDef& d) {
    return IsRefType(d.type) && !IsTable(d) && (d.flags & P_OWNERS_REF) != 0;
}
// Held as one of the block's own references.
bool RefHeld(const ParamDef& d) {
    return IsRefType(d.type) && (d.flags & P_NO_REF) == 0 && !InOwnersRef(d);
}

// Keeps only the field the type stores, so values compare by what they mean.
PB2Value Normalized(const ParamDef& d, const PB2Value& v) {
    PB2Value out;
    if (IsIntType(d.type)) {
        out.i = v.i;
    } else if (IsFloatType(d.type)) {
        out.f = v.f;
    } else if (IsPoint3Type(d.type)) {
        out.p = v.p;
    } else if (IsStringType(d.type)) {
        out.s = v.s;
    } else if (IsRefType(d.type)) {
        out.r = v.r;
    } else if (BaseType(d.type) == TYPE_BITMAP) {
        out.bm = v.bm;
    }
    return out;
}

class HoldSuspend {
public:
    HoldSuspend() { theHold.Suspend(); }
    ~HoldSuspend() { theHold.Resume(); }
    HoldSuspend(const HoldSuspend&) = delete;
    HoldSuspend& operator=(const HoldSuspend&) = delete;
};

// What an undo record of a parameter restores after it put the values back.
enum class RestoreKind : int {
    Value = 0,  // a value that is not a table
    Entry = 1,  // one table entry
    Table = 2,  // a change of the table's structure, reported through TabChanged
};

tab_changes Inverse(tab_changes change) {
    switch (change) {
        case tab_insert:
        case tab_append:
            return tab_delete;
        case tab_delete:
            return tab_insert;
        default:
            return change;
    }
}

}  // namespace

// The undo record's and the class descriptor's way into a block.
struct ParamBlockAccess {
    // The block's copy of a text, or null for the empty text.
    static MCHAR* KeptText(IParamBlock2& b, const MCHAR* s) {
        if (!s || !*s) return nullptr;
        auto& texts = b.Extra().texts;
        auto it = texts.find(std::wstring_view(s));
        if (it == texts.end()) it = texts.emplace(s).first;
        return const_cast<MCHAR*>(it->c_str());
    }

    static ParamDef* Def(const IParamBlock2& b, const IParamBlock2::Param& p) { return b.DefOf(p); }

    static int RefIndexOf(IParamBlock2& b, const IParamBlock2::Param* target, int entry) {
        int index = 0;
        for (IParamBlock2::Param& p : b.params) {
            if (&p == target) return RefHeld(*Def(b, p)) ? index + entry : -1;
            if (RefHeld(*Def(b, p))) index += p.values.Count();
        }
        return -1;
    }

    // Replaces `eraseCount` entries from `at` with `inserted`, references included; the
    // entries around them keep their references, so an edit costs what it touches. The
    // caller records undo; the hold is suspended here so the reference layer records
    // nothing of its own. The range is clamped to the table.
    static void Splice(IParamBlock2& b, IParamBlock2::Param& p, int at, int eraseCount,
                       const std::vector<PB2Value>& inserted) {
        HoldSuspend suspend;
        const int count = p.values.Count();
        at = std::clamp(at, 0, count);
        eraseCount = std::clamp(eraseCount, 0, count - at);
        const bool held = RefHeld(*Def(b, p));
        // Targets that come back must survive the moment they are let go below.
        std::vector<host::TargetKeepAlive> staying;
        if (held) {
            for (const PB2Value& v : inserted)
                if (v.r) staying.emplace_back(v.r);
            for (int k = at; k < at + eraseCount; ++k)
                if (k < p.values.Count() && p.values.Ref(k))
                    b.ReplaceReference(RefIndexOf(b, &p, k), nullptr);
        }
        // Releasing may have run handlers that edited the table.
        at = std::min(at, p.values.Count());
        eraseCount = std::min(eraseCount, p.values.Count() - at);
        p.values.Delete(at, eraseCount);
        std::vector<PB2Value> fresh;
        fresh.reserve(inserted.size());
        for (const PB2Value& v : inserted) {
            fresh.push_back(Normalized(*Def(b, p), v));
            fresh.back().s = KeptText(b, fresh.back().s);
            if (held) fresh.back().r = nullptr;
        }
        if (!fresh.empty()) p.values.Insert(at, static_cast<int>(fresh.size()), fresh.data());
        ShiftPendingDeleted(b, Def(b, p)->ID, at, eraseCount, static_cast<int>(fresh.size()));
        if (held) {
            for (std::size_t k = 0; k < inserted.size(); ++k)
                if (inserted[k].r)
                    b.ReplaceReference(RefIndexOf(b, &p, at + static_cast<int>(k)), inserted[k].r);
        }
    }

    // Entries waiting for their deleted target to be cleared follow the entries after an
    // edit; those the edit removed are no longer waited for.
    static void ShiftPendingDeleted(IParamBlock2& b, ParamID id, int at, int erased, int inserted) {
        if (!b.rare) return;
        auto& pending = b.rare->pendingDeleted;
        std::erase_if(pending, [&](const IParamBlock2::PendingDeleted& e) {
            return e.id == id && e.tabIndex >= at && e.tabIndex < at + erased;
        });
        for (IParamBlock2::PendingDeleted& e : pending)
            if (e.id == id && e.tabIndex >= at + erased) e.tabIndex += inserted - erased;
    }

    // Every entry replaced by `values`.
    static void Replace(IParamBlock2& b, IParamBlock2::Param& p,
                        const std::vector<PB2Value>& values) {
        Splice(b, p, 0, p.values.Count(), values);
    }

    // Entries [at, at + n), clamped to the table. Read by index: reading the table whole
    // would close its gaps, and an undo record must cost what the edit touches.
    static std::vector<PB2Value> Range(const IParamBlock2::Param& p, int at, int n) {
        const int count = p.values.Count();
        at = std::clamp(at, 0, count);
        n = std::clamp(n, 0, count - at);
        std::vector<PB2Value> out;
        out.reserve(static_cast<std::size_t>(n));
        for (int k = at; k < at + n; ++k)
            out.push_back(p.values.Get(k));
        return out;
    }

    // The held entry of a target the block references once: its parameter and index.
    // The reference `hint` (the link's latest slot) and the ends of the tables are tried
    // first, which finds the entries of a table emptied in order from either end without
    // an index; otherwise the index answers, or a scan in a short block.
    static bool FindHeld(IParamBlock2& b, ReferenceTarget* target, int hint,
                         IParamBlock2::Param*& param, int& entry) {
        if (target == nullptr) return false;
        for (IParamBlock2::Param& p : b.params) {
            if (!RefHeld(*Def(b, p))) continue;
            const int count = p.values.Count();
            for (int at : {hint, 0, count - 1}) {
                if (at < 0 || at >= count || p.values.Ref(at) != target) continue;
                param = &p;
                entry = at;
                return true;
            }
            hint -= count;
        }
        if (IParamBlock2::EntryIndex* index = Index(b)) {
            const auto [from, to] = index->places.equal_range(target);
            for (auto it = from; it != to; ++it) {
                IParamBlock2::Param& p = b.params[it->second.param];
                const int at = p.values.IndexOfSlot(it->second.slot);
                if (at >= 0 && p.values.Ref(at) == target) {
                    param = &p;
                    entry = at;
                    return true;
                }
            }
            // A table written around the block (through GetTab) left the index behind.
            b.rare->entryIndex.reset();
        }
        for (IParamBlock2::Param& p : b.params) {
            if (!RefHeld(*Def(b, p))) continue;
            for (int k = 0; k < p.values.Count(); ++k) {
                if (p.values.Ref(k) != target) continue;
                param = &p;
                entry = k;
                return true;
            }
        }
        return false;
    }

    // Follows SetReference: the entry at `param`'s index `entry` went from `from` to `to`.
    static void Moved(IParamBlock2& b, std::size_t param, int entry, ReferenceTarget* from,
                      ReferenceTarget* to) {
        IParamBlock2::EntryIndex* index = b.rare ? b.rare->entryIndex.get() : nullptr;
        if (index == nullptr || !Current(b, *index)) return;
        const int slot = b.params[param].values.SlotOf(entry);
        const auto [first, last] = index->places.equal_range(from);
        for (auto it = first; it != last; ++it) {
            if (it->second.param == param && it->second.slot == slot) {
                index->places.erase(it);
                break;
            }
        }
        if (to != nullptr) index->places.emplace(to, IParamBlock2::EntryIndex::Place{param, slot});
    }

private:
    // Below this many held references a scan is quicker than keeping an index.
    static constexpr int IndexFrom = 16;

    static bool Current(IParamBlock2& b, const IParamBlock2::EntryIndex& index) {
        for (std::size_t k = 0; k < b.params.size(); ++k)
            if (index.generations[k] != b.params[k].values.SlotGeneration()) return false;
        return true;
    }

    static IParamBlock2::EntryIndex* Index(IParamBlock2& b) {
        if ((!b.rare || !b.rare->entryIndex) && b.NumRefs() < IndexFrom) return nullptr;
        auto& index = b.Extra().entryIndex;
        if (index && Current(b, *index)) return index.get();
        index = std::make_unique<IParamBlock2::EntryIndex>();
        for (std::size_t k = 0; k < b.params.size(); ++k) {
            const ParamValues& values = b.params[k].values;
            index->generations.push_back(values.SlotGeneration());
            if (!RefHeld(*Def(b, b.params[k]))) continue;
            for (int e = 0; e < values.Count(); ++e)
                if (values.Ref(e))
                    index->places.emplace(values.Ref(e),
                                          IParamBlock2::EntryIndex::Place{k, values.SlotOf(e)});
        }
        return index.get();
    }

public:
    static void TabChanged(IParamBlock2& b, IParamBlock2::Param& p, tab_changes change, int at,
                           int count) {
        if (Def(b, p)->accessor && p.values.Table())
            Def(b, p)->accessor->TabChanged(change, p.values.Table(), b.GetOwner(), Def(b, p)->ID,
                                            at, count);
    }

    static void NotifyChange(IParamBlock2& b, ParamID id, int tabIndex) {
        b.NotifyChange(id, tabIndex);
    }

    static IParamBlock2::Param* Find(IParamBlock2& b, ParamID id) { return b.Find(id); }
};

namespace {

// Undo of one parameter: the entries an edit replaced and those it put in their place,
// and the change TabChanged reports. Only the edited range is kept, so recording a table
// edit costs what the edit touches, not the whole table.
class ParamRestore : public RestoreObj {
public:
    // The edit replaces `spliceCount` entries from `spliceAt`.
    ParamRestore(IParamBlock2* block, const IParamBlock2::Param& p, RestoreKind kind,
                 tab_changes change, int at, int count, int spliceAt, int spliceCount)
        : block(block),
          blockToken(block->Host().Token()),
          id(ParamBlockAccess::Def(*block, p)->ID),
          kind(kind),
          change(change),
          at(at),
          count(count),
          spliceAt(spliceAt),
          before(ParamBlockAccess::Range(p, spliceAt, spliceCount)) {
        // A block nobody references yet would be deleted when the record lets it go.
        if (block->HasDependents()) blockAlive = host::TargetKeepAlive(block);
        Keep(before);
    }

    // The edit left `insertedCount` entries from spliceAt.
    void SetAfter(const IParamBlock2::Param& p, int insertedCount) {
        after = ParamBlockAccess::Range(p, spliceAt, insertedCount);
        Keep(after);
    }

    void Restore(int /*isUndo*/) override { Apply(after.size(), before, true); }
    void Redo() override { Apply(before.size(), after, false); }
    std::wstring Description() override { return L"Parameter change"; }

private:
    void Keep(const std::vector<PB2Value>& values) {
        for (const PB2Value& v : values)
            if (v.r) keep.emplace_back(v.r);
    }

    void Apply(std::size_t replaced, const std::vector<PB2Value>& values, bool undo) {
        if (blockToken.expired()) return;
        IParamBlock2::Param* p = ParamBlockAccess::Find(*block, id);
        if (!p) return;
        ParamBlockAccess::Splice(*block, *p, spliceAt, static_cast<int>(replaced), values);
        if (kind == RestoreKind::Table) {
            if (change == tab_setcount)
                ParamBlockAccess::TabChanged(*block, *p, tab_setcount, 0, p->values.Count());
            else
                ParamBlockAccess::TabChanged(*block, *p, undo ? Inverse(change) : change, at,
                                             count);
        } else if (kind == RestoreKind::Entry) {
            // The entry changed without an explicit set: mirrors of the table rebuild on
            // a count report (the count itself is unchanged).
            ParamBlockAccess::TabChanged(*block, *p, tab_setcount, 0, p->values.Count());
        }
        ParamBlockAccess::NotifyChange(*block, id, kind == RestoreKind::Value ? -1 : at);
    }

    IParamBlock2* block;
    std::weak_ptr<int> blockToken;  // expires with the block
    host::TargetKeepAlive blockAlive;
    ParamID id;
    RestoreKind kind;
    tab_changes change;
    int at;
    int count;
    int spliceAt;
    std::vector<PB2Value> before;
    std::vector<PB2Value> after;
    std::vector<host::TargetKeepAlive> keep;  // targets an undo or redo may bring back
};

}  // namespace

IParamBlock2::IParamBlock2(ParamBlockDesc2* d, ReferenceMaker* o) : desc(d), owner(nullptr) {
    SetOwner(o);
    const int n = desc ? desc->Count() : 0;
    params = {reinterpret_cast<Param*>(reinterpret_cast<char*>(this) + ParamsOffset), 0};
    try {
        for (int k = 0; k < n; ++k) {
            ParamDef* def = desc->GetParamDefByIndex(k);
            Param& p = *new (params.data() + k) Param{ParamValues(*def)};
            params = {params.data(), static_cast<std::size_t>(k) + 1};
            const int entries = IsTable(*def) ? std::max(0, def->tab_size) : 1;
            p.values.SetCount(entries);
            // Object defaults are none: a new block references nothing.
            PB2Value d = Normalized(*def, def->def);
            d.r = nullptr;
            d.s = ParamBlockAccess::KeptText(*this, d.s);
            for (int e = 0; e < entries; ++e)
                p.values.Set(e, d);
        }
    } catch (...) {
        // The destructor does not run for a block that failed to be made.
        std::destroy(params.rbegin(), params.rend());
        throw;
    }
}

IParamBlock2::~IParamBlock2() {
    host::pb2_internal::BlockDeleted(this);
    std::destroy(params.rbegin(), params.rend());
}

void* IParamBlock2::operator new(std::size_t /*size: the host block adds no data*/,
                                 int paramCount) {
    const std::size_t bytes =
        ParamsOffset + static_cast<std::size_t>(std::max(0, paramCount)) * sizeof(Param);
    if (void* p = std::malloc(bytes)) return p;
    throw std::bad_alloc();
}

void IParamBlock2::operator delete(void* p) {
    std::free(p);
}

void IParamBlock2::operator delete(void* p, int /*paramCount*/) {
    std::free(p);
}

namespace {

// The host's block: the interface's members that the SDK declares pure answer as defined on
// IParamBlock2. No data of its own, so its parameters start where IParamBlock2's would.
class HostParamBlock2 final : public IParamBlock2 {
public:
    HostParamBlock2(ParamBlockDesc2* d, ReferenceMaker* o) : IParamBlock2(d, o) {}
    using IParamBlock2::operator new;
    using IParamBlock2::operator delete;

    ParamBlockDesc2* GetDesc() override { return IParamBlock2::GetDesc(); }
    void ReleaseDesc() override {}
    BlockID ID() override { return IParamBlock2::ID(); }
    ReferenceMaker* GetOwner() override { return IParamBlock2::GetOwner(); }
    using IParamBlock2::SetValue;
    BOOL SetValue(ParamID id, TimeValue t, int v, int tabIndex) override {
        return IParamBlock2::SetValue(id, t, v, tabIndex);
    }
    BOOL SetValue(ParamID id, TimeValue t, float v, int tabIndex) override {
        return IParamBlock2::SetValue(id, t, v, tabIndex);
    }
    BOOL SetValue(ParamID id, TimeValue t, Point3& v, int tabIndex) override {
        return IParamBlock2::SetValue(id, t, v, tabIndex);
    }
    BOOL SetValue(ParamID id, TimeValue t, Color& v, int tabIndex) override {
        return IParamBlock2::SetValue(id, t, v, tabIndex);
    }
    using IParamBlock2::Append;
    int Append(ParamID id, int n, float* values, int allocExtra) override {
        return IParamBlock2::Append(id, n, values, allocExtra);
    }
};
static_assert(sizeof(HostParamBlock2) == sizeof(IParamBlock2));

}  // namespace

IParamBlock2* CreateParameterBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner) {
    if (!desc) return nullptr;
    // Deleted by the host through DeleteThis.
    return new (desc->Count()) HostParamBlock2(desc, owner);
}

ParamBlockDesc2* IParamBlock2::GetDesc() {
    return desc;
}

void IParamBlock2::ReleaseDesc() {}

BlockID IParamBlock2::ID() {
    return desc ? desc->ID : BlockID(-1);
}

void IParamBlock2::SetOwner(ReferenceMaker* newOwner) {
    owner = newOwner;
    ownerToken = owner ? owner->Host().Token() : std::weak_ptr<int>();
}

ReferenceMaker* IParamBlock2::GetOwner() {
    if (owner) return ownerToken.expired() ? nullptr : owner;
    const DependentList::Entry* first = DependentLinks().Front();
    return first != nullptr ? first->item : nullptr;
}

ParamDef* IParamBlock2::DefOf(const Param& p) const {
    return desc->GetParamDefByIndex(static_cast<int>(&p - params.data()));
}

IParamBlock2::Param* IParamBlock2::Find(ParamID id) {
    for (Param& p : params)
        if (DefOf(p)->ID == id) return &p;
    return nullptr;
}

void IParamBlock2::NotifyChange(ParamID id, int tabIndex) {
    lastNotifyId = id;
    lastNotifyTabIndex = tabIndex;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    host::pb2_internal::BlockChanged(this, id, tabIndex);
}

// ---- reads ----

BOOL IParamBlock2::GetPB2Value(ParamID id, TimeValue t, PB2Value& v, Interval& valid,
                               int tabIndex) {
    Param* p = Find(id);
    if (!p) return FALSE;
    const bool table = IsTable(*DefOf(*p));
    const int entry = table ? tabIndex : 0;
    if (entry < 0 || entry >= p->values.Count()) return FALSE;
    PB2Value out = p->values.Get(entry);
    if (InOwnersRef(*DefOf(*p))) {
        ReferenceMaker* o = GetOwner();
        out.r = o ? o->GetReference(DefOf(*p)->ref_no) : nullptr;
    }
    Interval ivalid = FOREVER;
    if (DefOf(*p)->accessor)
        DefOf(*p)->accessor->Get(out, GetOwner(), id, table ? entry : 0, t, ivalid);
    valid &= ivalid;
    v = std::move(out);
    return TRUE;
}

namespace {

// Reads through GetPB2Value after checking the parameter's kind.
template <class Check, class Take>
BOOL ReadAs(IParamBlock2& b, ParamID id, TimeValue t, Interval& valid, int tabIndex, Check check,
            Take take) {
    ParamBlockDesc2* d = b.GetDesc();
    const ParamDef* def = d ? d->GetParamDef(id) : nullptr;
    if (!def || !check(def->type)) return FALSE;
    PB2Value v;
    if (!b.GetPB2Value(id, t, v, valid, tabIndex)) return FALSE;
    take(def->type, v);
    return TRUE;
}

bool IsNumber(int type) {
    return IsIntType(type) || IsFloatType(type);
}

}  // namespace

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, int& v, Interval& valid, int tabIndex) {
    return ReadAs(*this, id, t, valid, tabIndex, IsNumber, [&v](int type, const PB2Value& x) {
        v = IsIntType(type) ? x.i : static_cast<int>(x.f);
    });
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, float& v, Interval& valid, int tabIndex) {
    return ReadAs(*this, id, t, valid, tabIndex, IsNumber, [&v](int type, const PB2Value& x) {
        v = IsFloatType(type) ? x.f : static_cast<float>(x.i);
    });
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Point3& v, Interval& valid, int tabIndex) {
    return ReadAs(*this, id, t, valid, tabIndex, IsPoint3Type,
                  [&v](int, const PB2Value& x) { v = x.p; });
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Color& v, Interval& valid, int tabIndex) {
    return ReadAs(*this, id, t, valid, tabIndex, IsPoint3Type,
                  [&v](int, const PB2Value& x) { v = Color(x.p); });
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, const MCHAR*& v, Interval& valid,
                            int tabIndex) {
    // The stored text, not the copy GetPB2Value makes, so the pointer stays valid; an
    // accessor's Get still narrows the validity.
    Param* p = Find(id);
    if (!p || !IsStringType(DefOf(*p)->type)) return FALSE;
    PB2Value copy;
    if (!GetPB2Value(id, t, copy, valid, tabIndex)) return FALSE;
    const int entry = IsTable(*DefOf(*p)) ? tabIndex : 0;
    const MCHAR* stored = p->values.Text(entry);
    const MCHAR* answered = copy.s ? copy.s : L"";
    if (answered != stored && std::wstring_view(answered) != stored) {
        // The accessor changed the text it answers; keep it for the caller.
        Extra().accessorText = answered;
        v = Extra().accessorText.c_str();
    } else {
        v = stored;
    }
    return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, ReferenceTarget*& v, Interval& valid,
                            int tabIndex) {
    return ReadAs(*this, id, t, valid, tabIndex, IsRefType,
                  [&v](int, const PB2Value& x) { v = x.r; });
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, PBBitmap*& v, Interval& valid, int tabIndex) {
    return ReadAs(
        *this, id, t, valid, tabIndex, [](int type) { return BaseType(type) == TYPE_BITMAP; },
        [&v](int, const PB2Value& x) { v = x.bm; });
}

int IParamBlock2::GetInt(ParamID id, TimeValue t, int tabIndex) {
    Interval valid = FOREVER;
    return GetInt(id, t, valid, tabIndex);
}

int IParamBlock2::GetInt(ParamID id, TimeValue t, Interval& valid, int tabIndex) {
    int v = 0;
    return GetValue(id, t, v, valid, tabIndex) ? v : 0;
}

float IParamBlock2::GetFloat(ParamID id, TimeValue t, int tabIndex) {
    Interval valid = FOREVER;
    return GetFloat(id, t, valid, tabIndex);
}

float IParamBlock2::GetFloat(ParamID id, TimeValue t, Interval& valid, int tabIndex) {
    float v = 0.0f;
    return GetValue(id, t, v, valid, tabIndex) ? v : 0.0f;
}

Color IParamBlock2::GetColor(ParamID id, TimeValue t, int tabIndex) {
    Interval valid = FOREVER;
    return GetColor(id, t, valid, tabIndex);
}

Color IParamBlock2::GetColor(ParamID id, TimeValue t, Interval& valid, int tabIndex) {
    Color v;
    return GetValue(id, t, v, valid, tabIndex) ? v : Color();
}

Point3 IParamBlock2::GetPoint3(ParamID id, TimeValue t, int tabIndex) {
    Interval valid = FOREVER;
    return GetPoint3(id, t, valid, tabIndex);
}

Point3 IParamBlock2::GetPoint3(ParamID id, TimeValue t, Interval& valid, int tabIndex) {
    Point3 v;
    return GetValue(id, t, v, valid, tabIndex) ? v : Point3();
}

const MCHAR* IParamBlock2::GetStr(ParamID id, TimeValue t, int tabIndex) {
    Interval valid = FOREVER;
    return GetStr(id, t, valid, tabIndex);
}

const MCHAR* IParamBlock2::GetStr(ParamID id, TimeValue t, Interval& valid, int tabIndex) {
    const wchar_t* v = nullptr;
    return GetValue(id, t, v, valid, tabIndex) ? v : nullptr;
}

ReferenceTarget* IParamBlock2::GetReferenceTarget(ParamID id, TimeValue t, int tabIndex) {
    Interval valid = FOREVER;
    return GetReferenceTarget(id, t, valid, tabIndex);
}

ReferenceTarget* IParamBlock2::GetReferenceTarget(ParamID id, TimeValue t, Interval& valid,
                                                  int tabIndex) {
    ReferenceTarget* v = nullptr;
    return GetValue(id, t, v, valid, tabIndex) ? v : nullptr;
}

PBBitmap* IParamBlock2::GetBitmap(ParamID id, TimeValue t, int tabIndex) {
    Interval valid = FOREVER;
    PBBitmap* v = nullptr;
    return GetValue(id, t, v, valid, tabIndex) ? v : nullptr;
}

// ---- sets ----

namespace {

bool animateMode = false;

}  // namespace

namespace host {

void SetAnimateMode(bool on) {
    animateMode = on;
}

bool AnimateMode() {
    return animateMode;
}

}  // namespace host

BOOL IParamBlock2::KeyFrameAtTime(ParamID id, TimeValue t) {
    Param* p = Find(id);
    if (!p) return FALSE;
    const ParamDef* def = DefOf(*p);
    if (def->accessor && def->accessor->KeyFrameAtTime(GetOwner(), id, 0, t)) return TRUE;
    if (!rare) return FALSE;
    const std::vector<KeyMark>& keyMarks = rare->keyMarks;
    return std::any_of(keyMarks.begin(), keyMarks.end(),
                       [&](const KeyMark& k) { return k.id == id && k.t == t; })
               ? TRUE
               : FALSE;
}

BOOL IParamBlock2::SetPB2Value(ParamID id, TimeValue t, const PB2Value& value, int tabIndex) {
    Param* p = Find(id);
    if (!p) return FALSE;
    const ParamDef& def = *DefOf(*p);
    const bool table = IsTable(def);
    const int entry = table ? tabIndex : 0;
    if (entry < 0 || entry >= p->values.Count()) return FALSE;

    PB2Value v = value;
    if (def.accessor) def.accessor->Set(v, GetOwner(), id, entry, t);
    v = Normalized(def, v);

    if (InOwnersRef(def)) {
        // The owner's reference records its own undo.
        ReferenceMaker* o = GetOwner();
        if (!o || o->ReplaceReference(def.ref_no, v.r) != REF_SUCCEED) return FALSE;
    } else if (!p->values.Equals(entry, v)) {
        std::unique_ptr<ParamRestore> record;
        if (theHold.Holding())
            record = std::make_unique<ParamRestore>(this, *p,
                                                    table ? RestoreKind::Entry : RestoreKind::Value,
                                                    tab_setcount, entry, 1, entry, 1);
        if (RefHeld(def)) {
            HoldSuspend suspend;
            if (ReplaceReference(ParamBlockAccess::RefIndexOf(*this, p, entry), v.r) != REF_SUCCEED)
                return FALSE;
        } else {
            v.s = ParamBlockAccess::KeptText(*this, v.s);
            p->values.Set(entry, v);
        }
        if (record) {
            record->SetAfter(*p, 1);
            theHold.Put(record.release());
        }
    }
    if (host::AnimateMode() && (def.flags & P_ANIMATABLE) && !KeyFrameAtTime(id, t))
        Extra().keyMarks.push_back({id, t});
    NotifyChange(id, table ? entry : -1);
    return TRUE;
}

namespace {

// Builds the value a typed set hands to SetPB2Value, or answers false for a value of
// another kind.
bool MakeValue(const ParamDef* def, int v, PB2Value& out) {
    if (!def) return false;
    if (IsIntType(def->type)) {
        out.i = v;
    } else if (IsFloatType(def->type)) {
        out.f = static_cast<float>(v);
    } else {
        return false;
    }
    return true;
}

bool MakeValue(const ParamDef* def, float v, PB2Value& out) {
    if (!def) return false;
    if (IsFloatType(def->type)) {
        out.f = v;
    } else if (IsIntType(def->type)) {
        out.i = static_cast<int>(v);
    } else {
        return false;
    }
    return true;
}

}  // namespace

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, int v, int tabIndex) {
    PB2Value x;
    if (!MakeValue(desc ? desc->GetParamDef(id) : nullptr, v, x)) return FALSE;
    return SetPB2Value(id, t, x, tabIndex);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, float v, int tabIndex) {
    PB2Value x;
    if (!MakeValue(desc ? desc->GetParamDef(id) : nullptr, v, x)) return FALSE;
    return SetPB2Value(id, t, x, tabIndex);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, Point3& v, int tabIndex) {
    if (!IsPoint3Type(desc ? desc->GetParameterType(id) : TYPE_VOID)) return FALSE;
    PB2Value x;
    x.p = v;
    return SetPB2Value(id, t, x, tabIndex);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, Color& v, int tabIndex) {
    Point3 p(v);
    return SetValue(id, t, p, tabIndex);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const MCHAR* v, int tabIndex) {
    if (!IsStringType(desc ? desc->GetParameterType(id) : TYPE_VOID)) return FALSE;
    PB2Value x;
    x.s = const_cast<MCHAR*>(v);  // lent for the call; the block keeps a copy
    return SetPB2Value(id, t, x, tabIndex);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, ReferenceTarget* v, int tabIndex) {
    if (!IsRefType(desc ? desc->GetParameterType(id) : TYPE_VOID)) return FALSE;
    PB2Value x;
    x.r = v;
    return SetPB2Value(id, t, x, tabIndex);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, PBBitmap* v, int tabIndex) {
    if (BaseType(desc ? desc->GetParameterType(id) : TYPE_VOID) != TYPE_BITMAP) return FALSE;
    PB2Value x;
    x.bm = v;
    return SetPB2Value(id, t, x, tabIndex);
}

// ---- tables ----

Tab<PB2Value>* IParamBlock2::GetTab(ParamID id) {
    Param* p = Find(id);
    return p ? p->values.Table() : nullptr;
}

int IParamBlock2::Count(ParamID id) {
    Param* p = Find(id);
    return p && IsTable(*DefOf(*p)) ? p->values.Count() : 0;
}

namespace {

// A table edit: replaces `eraseCount` entries from `spliceAt` with `inserted`, recording
// undo when holding, then reports the change.
void EditTable(IParamBlock2& b, IParamBlock2::Param& p, tab_changes change, int at, int count,
               int spliceAt, int eraseCount, const std::vector<PB2Value>& inserted) {
    std::unique_ptr<ParamRestore> record;
    if (theHold.Holding())
        record = std::make_unique<ParamRestore>(&b, p, RestoreKind::Table, change, at, count,
                                                spliceAt, eraseCount);
    ParamBlockAccess::Splice(b, p, spliceAt, eraseCount, inserted);
    if (record) {
        record->SetAfter(p, static_cast<int>(inserted.size()));
        theHold.Put(record.release());
    }
    if (change == tab_setcount)
        ParamBlockAccess::TabChanged(b, p, tab_setcount, 0, p.values.Count());
    else
        ParamBlockAccess::TabChanged(b, p, change, at, count);
    ParamBlockAccess::NotifyChange(b, ParamBlockAccess::Def(b, p)->ID, at);
}

// n entries: the given values, or the parameter's default.
std::vector<PB2Value> NewEntries(const ParamDef& def, int n, const std::vector<PB2Value>& given) {
    std::vector<PB2Value> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        if (static_cast<std::size_t>(k) < given.size()) {
            out.push_back(Normalized(def, given[static_cast<std::size_t>(k)]));
        } else {
            PB2Value d = Normalized(def, def.def);
            d.r = nullptr;  // object defaults are none
            out.push_back(d);
        }
    }
    return out;
}

}  // namespace

int IParamBlock2::InsertValues(ParamID id, int at, int n, const std::vector<PB2Value>& values) {
    Param* p = Find(id);
    if (!p || !IsTable(*DefOf(*p)) || n < 0 || at < 0 || at > p->values.Count()) return -1;
    if (n == 0) return at;
    const std::vector<PB2Value> entries = NewEntries(*DefOf(*p), n, values);
    EditTable(*this, *p, tab_insert, at, n, at, 0, entries);
    return at;
}

int IParamBlock2::AppendValues(ParamID id, int n, const std::vector<PB2Value>& values) {
    Param* p = Find(id);
    if (!p || !IsTable(*DefOf(*p)) || n < 0) return -1;
    const int at = p->values.Count();
    if (n == 0) return at;
    const std::vector<PB2Value> entries = NewEntries(*DefOf(*p), n, values);
    EditTable(*this, *p, tab_append, at, n, at, 0, entries);
    return at;
}

int IParamBlock2::Delete(ParamID id, int at, int n) {
    Param* p = Find(id);
    if (!p || !IsTable(*DefOf(*p)) || n < 0 || at < 0 || at > p->values.Count() - n) return -1;
    if (n == 0) return 0;
    EditTable(*this, *p, tab_delete, at, n, at, n, {});
    return n;
}

int IParamBlock2::SetCount(ParamID id, int n) {
    Param* p = Find(id);
    if (!p || !IsTable(*DefOf(*p)) || n < 0) return -1;
    const int old = p->values.Count();
    if (n == old) return n;
    const std::vector<PB2Value> extra = NewEntries(*DefOf(*p), std::max(0, n - old), {});
    if (n < old)
        EditTable(*this, *p, tab_setcount, 0, n, n, old - n, {});
    else
        EditTable(*this, *p, tab_setcount, 0, n, old, 0, extra);
    return n;
}

namespace {

template <class T, class Fill>
std::vector<PB2Value> Values(int n, const T* values, Fill fill) {
    std::vector<PB2Value> out;
    if (!values || n <= 0) return out;
    out.resize(static_cast<std::size_t>(n));
    for (std::size_t k = 0; k < out.size(); ++k)
        fill(out[k], values[k]);
    return out;
}

// Typed entries for a table of `type`; numbers convert between int and float.
std::vector<PB2Value> IntValues(int type, int n, const int* values) {
    return Values(n, values, [type](PB2Value& v, int x) {
        if (IsFloatType(type))
            v.f = static_cast<float>(x);
        else
            v.i = x;
    });
}

std::vector<PB2Value> FloatValues(int type, int n, const float* values) {
    return Values(n, values, [type](PB2Value& v, float x) {
        if (IsIntType(type))
            v.i = static_cast<int>(x);
        else
            v.f = x;
    });
}

}  // namespace

int IParamBlock2::Insert(ParamID id, int at, int n, const int* values) {
    const int type = desc ? desc->GetParameterType(id) : TYPE_VOID;
    if (!IsNumber(type)) return -1;
    return InsertValues(id, at, n, IntValues(type, n, values));
}

int IParamBlock2::Insert(ParamID id, int at, int n, const float* values) {
    const int type = desc ? desc->GetParameterType(id) : TYPE_VOID;
    if (!IsNumber(type)) return -1;
    return InsertValues(id, at, n, FloatValues(type, n, values));
}

int IParamBlock2::Insert(ParamID id, int at, int n, const Point3* values) {
    if (!IsPoint3Type(desc ? desc->GetParameterType(id) : TYPE_VOID)) return -1;
    return InsertValues(id, at, n,
                        Values(n, values, [](PB2Value& v, const Point3& x) { v.p = x; }));
}

int IParamBlock2::Insert(ParamID id, int at, int n, const Color* values) {
    if (!IsPoint3Type(desc ? desc->GetParameterType(id) : TYPE_VOID)) return -1;
    return InsertValues(id, at, n,
                        Values(n, values, [](PB2Value& v, const Color& x) { v.p = Point3(x); }));
}

int IParamBlock2::Insert(ParamID id, int at, int n, const wchar_t* const* values) {
    if (!IsStringType(desc ? desc->GetParameterType(id) : TYPE_VOID)) return -1;
    return InsertValues(id, at, n, Values(n, values, [](PB2Value& v, const wchar_t* x) {
                            v.s = const_cast<MCHAR*>(x);
                        }));
}

int IParamBlock2::Insert(ParamID id, int at, int n, ReferenceTarget* const* values) {
    if (!IsRefType(desc ? desc->GetParameterType(id) : TYPE_VOID)) return -1;
    return InsertValues(id, at, n,
                        Values(n, values, [](PB2Value& v, ReferenceTarget* x) { v.r = x; }));
}

int IParamBlock2::Append(ParamID id, int n, const int* values) {
    const int type = desc ? desc->GetParameterType(id) : TYPE_VOID;
    if (!IsNumber(type)) return -1;
    return AppendValues(id, n, IntValues(type, n, values));
}

int IParamBlock2::Append(ParamID id, int n, float* values, int /*allocExtra*/) {
    const int type = desc ? desc->GetParameterType(id) : TYPE_VOID;
    if (!IsNumber(type)) return -1;
    return AppendValues(id, n, FloatValues(type, n, values));
}

int IParamBlock2::Append(ParamID id, int n, const Point3* values) {
    if (!IsPoint3Type(desc ? desc->GetParameterType(id) : TYPE_VOID)) return -1;
    return AppendValues(id, n, Values(n, values, [](PB2Value& v, const Point3& x) { v.p = x; }));
}

int IParamBlock2::Append(ParamID id, int n, const Color* values) {
    if (!IsPoint3Type(desc ? desc->GetParameterType(id) : TYPE_VOID)) return -1;
    return AppendValues(id, n,
                        Values(n, values, [](PB2Value& v, const Color& x) { v.p = Point3(x); }));
}

int IParamBlock2::Append(ParamID id, int n, const wchar_t* const* values) {
    if (!IsStringType(desc ? desc->GetParameterType(id) : TYPE_VOID)) return -1;
    return AppendValues(id, n, Values(n, values, [](PB2Value& v, const wchar_t* x) {
                            v.s = const_cast<MCHAR*>(x);
                        }));
}

int IParamBlock2::Append(ParamID id, int n, ReferenceTarget* const* values) {
    if (!IsRefType(desc ? desc->GetParameterType(id) : TYPE_VOID)) return -1;
    return AppendValues(id, n, Values(n, values, [](PB2Value& v, ReferenceTarget* x) { v.r = x; }));
}

// ---- reset ----

BOOL IParamBlock2::Reset(ParamID id) {
    Param* p = Find(id);
    if (!p || InOwnersRef(*DefOf(*p))) return FALSE;
    const ParamDef& def = *DefOf(*p);
    PB2Value d = Normalized(def, def.cur_def);
    d.r = nullptr;
    if (!IsTable(def)) {
        if (!p->values.Equals(0, d)) {
            std::unique_ptr<ParamRestore> record;
            if (theHold.Holding())
                record = std::make_unique<ParamRestore>(this, *p, RestoreKind::Value, tab_setcount,
                                                        0, 1, 0, 1);
            ParamBlockAccess::Replace(*this, *p, {d});
            if (record) {
                record->SetAfter(*p, 1);
                theHold.Put(record.release());
            }
        }
        return TRUE;
    }
    // A table starts again from its declared size. Mirrors of it see the old entries go
    // and the new ones come, so they never keep an entry the table lost.
    const std::vector<PB2Value> fresh(static_cast<std::size_t>(std::max(0, def.tab_size)), d);
    bool same = p->values.Count() == static_cast<int>(fresh.size());
    for (int k = 0; same && k < p->values.Count(); ++k)
        same = p->values.Equals(k, fresh[static_cast<std::size_t>(k)]);
    if (same) return TRUE;
    const int old = p->values.Count();
    if (old > 0) EditTable(*this, *p, tab_delete, 0, old, 0, old, {});
    if (!fresh.empty())
        EditTable(*this, *p, tab_append, 0, static_cast<int>(fresh.size()), 0, 0, fresh);
    return TRUE;
}

void IParamBlock2::ResetAll(BOOL /*updateUI*/, BOOL /*callSetHandlers*/) {
    for (Param& p : params)
        Reset(DefOf(p)->ID);
    NotifyChange(-1, -1);
}

// ---- references ----

int IParamBlock2::NumRefs() {
    int n = 0;
    for (Param& p : params)
        if (RefHeld(*DefOf(p))) n += p.values.Count();
    return n;
}

RefTargetHandle IParamBlock2::GetReference(int i) {
    if (i < 0) return nullptr;
    for (Param& p : params) {
        if (!RefHeld(*DefOf(p))) continue;
        if (i < p.values.Count()) return p.values.Ref(i);
        i -= p.values.Count();
    }
    return nullptr;
}

void IParamBlock2::SetReference(int i, RefTargetHandle rtarg) {
    if (i < 0) return;
    for (std::size_t k = 0; k < params.size(); ++k) {
        Param& p = params[k];
        if (!RefHeld(*DefOf(p))) continue;
        if (i < p.values.Count()) {
            ParamBlockAccess::Moved(*this, k, i, p.values.Ref(i), rtarg);
            p.values.SetRef(i, rtarg);
            return;
        }
        i -= p.values.Count();
    }
}

RefResult IParamBlock2::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle hTarget,
                                         PartID& /*partID*/, RefMessage message,
                                         BOOL /*propagate*/) {
    // A target this block references once (the usual entry of a node table) is found
    // through the index; one held in several entries is scanned for.
    auto* link = hTarget ? hTarget->DependentLinks().Find(this) : nullptr;
    if (message == REFMSG_TARGET_DELETED) {
        // The reference layer clears the entries next and then calls RefDeleted. The slot
        // of the link is set to the entry's reference, so that clearing it needs no scan
        // either, whatever the order the targets of a long table are deleted in.
        int left = link != nullptr ? link->count : 0;
        Param* p = nullptr;
        int entry = -1;
        if (left == 1 && ParamBlockAccess::FindHeld(*this, hTarget, link->slot, p, entry)) {
            Extra().pendingDeleted.push_back({DefOf(*p)->ID, entry});
            link->slot = ParamBlockAccess::RefIndexOf(*this, p, entry);
            return REF_DONTCARE;
        }
        for (Param& q : params) {
            if (!RefHeld(*DefOf(q))) continue;
            for (int k = 0; left > 0 && k < q.values.Count(); ++k) {
                if (q.values.Ref(k) != hTarget) continue;
                Extra().pendingDeleted.push_back({DefOf(q)->ID, k});
                --left;
            }
        }
        return REF_DONTCARE;
    }
    Param* p = nullptr;
    int entry = -1;
    if (link != nullptr && link->count == 1 &&
        ParamBlockAccess::FindHeld(*this, hTarget, link->slot, p, entry)) {
        lastNotifyId = DefOf(*p)->ID;
        lastNotifyTabIndex = IsTable(*DefOf(*p)) ? entry : -1;
        return REF_SUCCEED;
    }
    for (Param& q : params) {
        if (!RefHeld(*DefOf(q))) continue;
        for (int k = 0; k < q.values.Count(); ++k) {
            if (q.values.Ref(k) == hTarget) {
                lastNotifyId = DefOf(q)->ID;
                lastNotifyTabIndex = IsTable(*DefOf(q)) ? k : -1;
                return REF_SUCCEED;
            }
        }
    }
    return REF_SUCCEED;
}

void IParamBlock2::RefDeleted() {
    // Entries whose target was deleted: each now empty one is reported once.
    if (!rare || rare->pendingDeleted.empty()) return;
    std::vector<PendingDeleted> emptied;
    std::vector<PendingDeleted> waiting;
    for (const PendingDeleted& e : rare->pendingDeleted) {
        Param* p = Find(e.id);
        if (!p || e.tabIndex >= p->values.Count()) continue;
        (p->values.Ref(e.tabIndex) ? waiting : emptied).push_back(e);
    }
    rare->pendingDeleted = std::move(waiting);
    for (const PendingDeleted& e : emptied) {
        Param* p = Find(e.id);
        if (!p) continue;
        const bool table = IsTable(*DefOf(*p));
        lastNotifyId = e.id;
        lastNotifyTabIndex = table ? e.tabIndex : -1;
        if (table) ParamBlockAccess::TabChanged(*this, *p, tab_ref_deleted, e.tabIndex, 1);
        NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        NotifyDependents(FOREVER, PART_ALL, REFMSG_REF_DELETED);
    }
}

BOOL IParamBlock2::LoadStoredValues(ParamID id, const std::vector<PB2Value>& values) {
    Param* p = Find(id);
    if (!p || (!IsTable(*DefOf(*p)) && values.size() != 1)) return FALSE;
    ParamBlockAccess::Replace(*this, *p, values);
    return TRUE;
}

std::vector<PB2Value> IParamBlock2::StoredValues(ParamID id) {
    Param* p = Find(id);
    return p ? p->values.All() : std::vector<PB2Value>{};
}

ReferenceTarget* IParamBlock2::Clone(RemapDir& remap) {
    IParamBlock2* clone = CreateParameterBlock2(desc, nullptr);
    for (std::size_t k = 0; k < params.size(); ++k) {
        Param& from = params[k];
        Param& to = clone->params[k];
        std::vector<PB2Value> values = from.values.All();
        if (RefHeld(*DefOf(from)) && BaseType(DefOf(from)->type) != TYPE_INODE)
            for (PB2Value& v : values)
                v.r = remap.CloneRef(v.r);
        ParamBlockAccess::Replace(*clone, to, values);
    }
    BaseClone(this, clone, remap);
    return clone;
}
