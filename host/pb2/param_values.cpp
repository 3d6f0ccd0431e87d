#include "host/pb2/param_values.h"

#include <utility>

#include "host/pb2/param_block_desc2.h"

namespace host::pb2_internal {

ParamValues::ParamValues(const ParamDef& def) {
    if (IsTabType(def.type)) {
        kind = Kind::Table;
        u.table = new Tab<PB2Value>();
    } else if (IsIntType(def.type)) {
        kind = Kind::Int;
    } else if (IsFloatType(def.type)) {
        kind = Kind::Float;
    } else if (IsPoint3Type(def.type)) {
        kind = Kind::Point;
    } else if (IsStringType(def.type)) {
        kind = Kind::Text;
    } else if (IsRefType(def.type)) {
        kind = Kind::Ref;
    } else if (BaseType(def.type) == TYPE_BITMAP) {
        kind = Kind::Bitmap;
    } else {
        kind = Kind::None;
    }
}

ParamValues::ParamValues(ParamValues&& o) noexcept : u(o.u), kind(o.kind), count(o.count) {
    // The source keeps nothing it would free.
    o.kind = Kind::None;
    o.u = {};
}

ParamValues::~ParamValues() {
    if (kind == Kind::Table) delete u.table;
}

void ParamValues::Check(int i) const {
    if (i < 0 || i >= count) throw MaxSDKTabOutOfRange();
}

void ParamValues::Clear() {
    u = {};
}

PB2Value ParamValues::Get(int i) const {
    if (Table()) return (*u.table)[i];
    Check(i);
    PB2Value v;
    switch (kind) {
        case Kind::Int:
            v.i = u.i;
            break;
        case Kind::Float:
            v.f = u.f;
            break;
        case Kind::Point:
            v.p = Point3(u.p[0], u.p[1], u.p[2]);
            break;
        case Kind::Text:
            v.s = u.s;
            break;
        case Kind::Ref:
            v.r = u.r;
            break;
        case Kind::Bitmap:
            v.bm = u.bm;
            break;
        default:
            break;
    }
    return v;
}

void ParamValues::Set(int i, const PB2Value& v) {
    if (Table()) {
        (*u.table)[i] = v;
        return;
    }
    Check(i);
    switch (kind) {
        case Kind::Int:
            u.i = v.i;
            break;
        case Kind::Float:
            u.f = v.f;
            break;
        case Kind::Point:
            u.p[0] = v.p.x;
            u.p[1] = v.p.y;
            u.p[2] = v.p.z;
            break;
        case Kind::Text:
            u.s = v.s && *v.s ? v.s : nullptr;
            break;
        case Kind::Ref:
            u.r = v.r;
            break;
        case Kind::Bitmap:
            u.bm = v.bm;
            break;
        default:
            break;
    }
}

bool ParamValues::Equals(int i, const PB2Value& v) const {
    return host::SameValue(Get(i), v);
}

ReferenceTarget* ParamValues::Ref(int i) const {
    if (Table()) return (*u.table)[i].r;
    Check(i);
    return kind == Kind::Ref ? u.r : nullptr;
}

void ParamValues::SetRef(int i, ReferenceTarget* r) {
    if (Table()) {
        (*u.table)[i].r = r;
        return;
    }
    Check(i);
    if (kind == Kind::Ref) u.r = r;
}

const MCHAR* ParamValues::Text(int i) const {
    const MCHAR* s = nullptr;
    if (Table()) {
        s = (*u.table)[i].s;
    } else {
        Check(i);
        if (kind == Kind::Text) s = u.s;
    }
    return s ? s : L"";
}

std::vector<PB2Value> ParamValues::All() const {
    std::vector<PB2Value> out;
    const int n = Count();
    out.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        out.push_back(Get(k));
    return out;
}

int ParamValues::SetCount(int n) {
    if (Table()) {
        u.table->SetCount(n);
        return u.table->Count();
    }
    count = n > 0 ? 1 : 0;
    if (count == 0) Clear();
    return count;
}

void ParamValues::Insert(int at, int n, const PB2Value* el) {
    if (Table()) {
        u.table->Insert(at, n, el);
    } else if (n > 0) {
        if (at != 0 || count + n > 1) throw MaxSDKTabOutOfRange();
        count = 1;
        Set(0, el[0]);
    }
}

void ParamValues::Delete(int at, int n) {
    if (Table()) {
        u.table->Delete(at, n);
    } else if (n > 0) {
        if (at != 0 || n > count) throw MaxSDKTabOutOfRange();
        Clear();
        count = 0;
    }
}

}  // namespace host::pb2_internal
