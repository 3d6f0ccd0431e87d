#include "host/pb2/param_range.h"

#include <algorithm>
#include <cmath>

#include "host/base/max_types.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"

namespace host {
namespace {

bool IsFinite(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

std::optional<StoredRange> DeclaredRange(const ParamDef& def) {
    const ParamType2 base = BaseType(def.type);
    if (base == TYPE_INT && def.range_low.i != def.range_high.i)
        return StoredRange{static_cast<double>(def.range_low.i),
                           static_cast<double>(def.range_high.i)};
    if (IsFloatType(base) && def.range_low.f != def.range_high.f)
        return StoredRange{def.range_low.f, def.range_high.f};
    return std::nullopt;
}

std::optional<StoredRange> RangeOf(const ParamDef& def) {
    std::optional<StoredRange> range = DeclaredRange(def);
    // A percentage's range is written in percent and its value stored as a fraction.
    if (range && BaseType(def.type) == TYPE_PCNT_FRAC) {
        range->low *= 0.01;
        range->high *= 0.01;
    }
    return range;
}

bool IsChoiceParam(const ParamDef& def) {
    return BaseType(def.type) == TYPE_INT && RangeOf(def) &&
           (host::ControlOf(def) == host::ParamControl::None ||
            host::ControlOf(def) == host::ParamControl::RadioButtons);
}

PB2Value KeepInRange(const ParamDef& def, const PB2Value& value) {
    const ParamType2 base = BaseType(def.type);
    const std::optional<StoredRange> range = RangeOf(def);
    PB2Value kept = value;
    if (base == TYPE_INT && range) {
        kept.i = std::clamp(value.i, static_cast<int>(std::ceil(range->low)),
                            static_cast<int>(std::floor(range->high)));
    } else if (IsFloatType(base)) {
        if (!std::isfinite(kept.f)) kept.f = def.def.f;
        if (range)
            kept.f =
                std::clamp(kept.f, static_cast<float>(range->low), static_cast<float>(range->high));
    } else if (IsPoint3Type(base)) {
        if (!IsFinite(kept.p)) kept.p = def.def.p;
    }
    return kept;
}

void KeepParamInRange(IParamBlock2* block, const ParamDef& def, TimeValue t) {
    const ParamType2 base = BaseType(def.type);
    if (!block || (base != TYPE_INT && !IsFloatType(base) && !IsPoint3Type(base))) return;
    const int entries = IsTabType(def.type) ? block->Count(def.ID) : 1;
    for (int entry = 0; entry < entries; ++entry) {
        PB2Value v;
        Interval valid = FOREVER;
        if (!block->GetPB2Value(def.ID, t, v, valid, entry)) continue;
        const PB2Value kept = KeepInRange(def, v);
        if (!host::SameValue(kept, v)) block->SetPB2Value(def.ID, t, kept, entry);
    }
}

void KeepInRanges(IParamBlock2* block, TimeValue t) {
    ParamBlockDesc2* desc = block ? block->GetDesc() : nullptr;
    if (!desc) return;
    for (int i = 0; i < desc->Count(); ++i)
        KeepParamInRange(block, *desc->GetParamDefByIndex(i), t);
}

}  // namespace host
