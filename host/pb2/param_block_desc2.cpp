#include "host/pb2/param_block_desc2.h"

#include "host/pb2/param_map2_internal.h"

#include <stdexcept>
#include <string>

#include "host/base/strings.h"
#include "host/plugin/class_desc.h"

namespace {

// The stored form of a declared default, for the parameter's type. A default of another
// kind (a text for a number, ...) leaves the type's zero value.
PB2Value ConvertDefault(const ParamDefault& d, ParamType2 type) {
    PB2Value v;
    if (IsIntType(type) && d.kind == ParamDefault::Kind::Number) {
        v.i = static_cast<int>(d.number);
    } else if (IsFloatType(type) && d.kind == ParamDefault::Kind::Number) {
        v.f = static_cast<float>(d.number);
    } else if (IsPoint3Type(type) && d.kind == ParamDefault::Kind::Point) {
        v.p = d.point;
    } else if (IsStringType(type) && d.kind == ParamDefault::Kind::Text && d.text) {
        v.s = d.text;
    }
    return v;
}

void SetAllDefaults(ParamDef& p, const PB2Value& v) {
    p.def = v;
    p.scriptDef = v;
    p.resetDef = v;
}

}  // namespace

ParamBlockDesc2::ParamBlockDesc2(const BlockDef& blockDef, std::initializer_list<ParamDef> defs)
    : block(blockDef), params(defs) {
    for (std::size_t k = 0; k < params.size(); ++k) {
        for (std::size_t j = 0; j < k; ++j) {
            if (params[j].id == params[k].id)
                throw std::invalid_argument(
                    "parameter id " + std::to_string(params[k].id) + " declared twice in block \"" +
                    host::ToUtf8(block.internalName ? block.internalName : L"") + "\"");
        }
        SetAllDefaults(params[k], ConvertDefault(params[k].defaultValue, params[k].type));
    }
    ClassDesc2* cd = block.classDesc;
    block.classDesc = nullptr;
    SetClassDesc(cd);
}

ParamBlockDesc2::~ParamBlockDesc2() {
    SetClassDesc(nullptr);
}

void ParamBlockDesc2::SetClassDesc(ClassDesc2* cd) {
    if (block.classDesc == cd) {
        if (cd) cd->AddParamBlockDesc(this);  // listed once
        return;
    }
    if (block.classDesc) block.classDesc->RemoveParamBlockDesc(this);
    block.classDesc = cd;
    if (cd) cd->AddParamBlockDesc(this);
}

ParamDef* ParamBlockDesc2::GetParamDef(ParamID id) {
    return GetParamDefByIndex(IDtoIndex(id));
}

const ParamDef* ParamBlockDesc2::GetParamDef(ParamID id) const {
    return GetParamDefByIndex(IDtoIndex(id));
}

int ParamBlockDesc2::IDtoIndex(ParamID id) const {
    for (std::size_t k = 0; k < params.size(); ++k)
        if (params[k].id == id) return static_cast<int>(k);
    return -1;
}

ParamID ParamBlockDesc2::IndextoID(int i) const {
    const ParamDef* p = GetParamDefByIndex(i);
    return p ? p->id : ParamID(-1);
}

ParamType2 ParamBlockDesc2::GetParameterType(ParamID id) const {
    const ParamDef* p = GetParamDef(id);
    return p ? p->type : TYPE_VOID;
}

bool ParamBlockDesc2::SetDefault(ParamID id, int v) {
    ParamDef* p = GetParamDef(id);
    if (!p) return false;
    PB2Value d;
    if (IsIntType(p->type)) {
        d.i = v;
    } else if (IsFloatType(p->type)) {
        d.f = static_cast<float>(v);
    } else {
        return false;
    }
    SetAllDefaults(*p, d);
    return true;
}

bool ParamBlockDesc2::SetDefault(ParamID id, float v) {
    ParamDef* p = GetParamDef(id);
    if (!p) return false;
    PB2Value d;
    if (IsFloatType(p->type)) {
        d.f = v;
    } else if (IsIntType(p->type)) {
        d.i = static_cast<int>(v);
    } else {
        return false;
    }
    SetAllDefaults(*p, d);
    return true;
}

bool ParamBlockDesc2::SetDefault(ParamID id, const Point3& v) {
    ParamDef* p = GetParamDef(id);
    if (!p || !IsPoint3Type(p->type)) return false;
    PB2Value d;
    d.p = v;
    SetAllDefaults(*p, d);
    return true;
}

bool ParamBlockDesc2::SetDefault(ParamID id, const wchar_t* v) {
    ParamDef* p = GetParamDef(id);
    if (!p || !IsStringType(p->type)) return false;
    PB2Value d;
    if (v) d.s = v;
    SetAllDefaults(*p, d);
    return true;
}

bool ParamBlockDesc2::SyncDefaultCopies(ParamID id) {
    ParamDef* p = GetParamDef(id);
    if (!p) return false;
    p->scriptDef = p->def;
    p->resetDef = p->def;
    return true;
}

bool ParamBlockDesc2::SetAccessor(ParamID id, PBAccessor* accessor) {
    ParamDef* p = GetParamDef(id);
    if (!p) return false;
    p->accessor = accessor;
    return true;
}

void ParamBlockDesc2::InvalidateUI() {
    host::pb2_internal::InvalidateDescUI(this, -1, -1);
}

void ParamBlockDesc2::InvalidateUI(ParamID id, int tabIndex) {
    host::pb2_internal::InvalidateDescUI(this, id, tabIndex);
}

IParamMap2* ParamBlockDesc2::GetMap(MapID id) const {
    return host::pb2_internal::MapOfDesc(this, id);
}
