#include "lintra-host/param_by_name.h"

#include <cstdio>
#include <deque>
#include <optional>
#include <string>

#include "host/base/strings.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/pb2/param_range.h"
#include "host/pb2/pb_validator.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/class_directory.h"
#include "host/plugin/superclass_ids.h"
#include "host/ref/animatable.h"
#include "host/ref/reference_target.h"
#include "host/scene/inode.h"

namespace lintrahost {
namespace {

bool SameName(const wchar_t* a, std::wstring_view b) {
    return a && host::FoldCase(a) == host::FoldCase(b);
}

std::string QuotedParam(std::wstring_view block, std::wstring_view param) {
    return "\"" + host::ToUtf8(block) + "." + host::ToUtf8(param) + "\"";
}

// What one value, and several, of a base type are called in messages.
struct KindNames {
    ParamType2 base;
    const char* one;
    const char* many;
};
constexpr KindNames BaseTypeKinds[] = {
    {TYPE_INT, "a whole number", "whole numbers"},
    {TYPE_BOOL, "true or false", "true or false values"},
    {TYPE_FLOAT, "a number", "numbers"},
    {TYPE_ANGLE, "a number", "numbers"},
    {TYPE_PCNT_FRAC, "a number", "numbers"},
    {TYPE_WORLD, "a number", "numbers"},
    {TYPE_RGBA, "a colour [r, g, b]", "colours [r, g, b]"},
    {TYPE_POINT3, "a point [x, y, z]", "points [x, y, z]"},
    {TYPE_STRING, "a text", "texts"},
    {TYPE_FILENAME, "a text", "texts"},
    {TYPE_INODE, "a node", "nodes"},
    {TYPE_MTL, "a material", "materials"},
    {TYPE_TEXMAP, "a map", "maps"},
    {TYPE_REFTARG, "an object", "objects"},
};
constexpr KindNames NoKind{TYPE_VOID, "a value no description can give",
                           "values no description can give"};

const KindNames& KindOf(ParamType2 base) {
    for (const KindNames& kind : BaseTypeKinds)
        if (kind.base == base) return kind;
    return NoKind;
}

// The superclass an object value of the base type must have; 0 for any.
SClass_ID ObjectSuperclass(ParamType2 base) {
    switch (base) {
        case TYPE_INODE:
            return BASENODE_CLASS_ID;
        case TYPE_MTL:
            return MATERIAL_CLASS_ID;
        case TYPE_TEXMAP:
            return TEXMAP_CLASS_ID;
        default:
            return 0;
    }
}

// The stored form of one value for the base type, or nothing when it does not fit.
std::optional<PB2Value> Stored(ParamType2 base, const ParamScalar& value,
                               std::deque<std::wstring>& texts) {
    PB2Value stored;
    if (const auto* i = std::get_if<int>(&value)) {
        // A switch stores 0 or 1; another number would read as on to some code and as off
        // to code that compares with TRUE.
        if (base == TYPE_BOOL && *i != 0 && *i != 1) return std::nullopt;
        if (IsIntType(base)) {
            stored.i = *i;
            return stored;
        }
        if (IsFloatType(base)) {
            stored.f = static_cast<float>(*i);
            return stored;
        }
    } else if (const auto* f = std::get_if<float>(&value)) {
        if (IsFloatType(base)) {
            stored.f = *f;
            return stored;
        }
    } else if (const auto* b = std::get_if<bool>(&value)) {
        if (IsIntType(base)) {
            stored.i = *b ? 1 : 0;
            return stored;
        }
    } else if (const auto* s = std::get_if<std::wstring>(&value)) {
        if (IsStringType(base)) {
            // The value points at its text, which `texts` keeps until the block has copied it.
            stored.s = texts.emplace_back(*s).data();
            return stored;
        }
    } else if (const auto* p = std::get_if<Point3>(&value)) {
        if (IsPoint3Type(base)) {
            stored.p = *p;
            return stored;
        }
    } else if (const auto* r = std::get_if<ReferenceTarget*>(&value)) {
        const SClass_ID superclass = ObjectSuperclass(base);
        if (IsRefType(base) && (!*r || superclass == 0 || (*r)->SuperClassID() == superclass)) {
            stored.r = *r;
            return stored;
        }
    }
    return std::nullopt;
}

// The entries of a table value, or nothing for a single value.
std::optional<ParamList> Entries(const ParamValue& value) {
    if (const auto* list = std::get_if<ParamList>(&value)) return *list;
    return std::nullopt;
}

std::optional<ParamScalar> Single(const ParamValue& value) {
    return std::visit(
        [](const auto& v) -> std::optional<ParamScalar> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (!std::is_same_v<T, ParamList>)
                return ParamScalar(v);
            else
                return std::nullopt;
        },
        value);
}

std::string GivenNumberText(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// A stored number as a description gives it.
std::string StoredText(const ParamDef& def, const PB2Value& v) {
    const ParamType2 base = BaseType(def.type);
    if (base == TYPE_INT) return std::to_string(v.i);
    if (IsFloatType(base)) return GivenNumberText(v.f);
    return "[" + GivenNumberText(v.p.x) + ", " + GivenNumberText(v.p.y) + ", " +
           GivenNumberText(v.p.z) + "]";
}

// A choice outside its list has no nearest choice to stand for it; every other number is
// kept inside its parameter's range, as the plug-in keeps the numbers of its own files, and
// `kept` says so.
bool KeptInRange(const ParamDef& def, PB2Value& stored, std::string& error, std::string& kept) {
    const PB2Value inRange = host::KeepInRange(def, stored);
    if (host::SameValue(inRange, stored)) return true;
    const std::optional<host::StoredRange> range = host::RangeOf(def);
    if (host::IsChoiceParam(def)) {
        error = "must be one of " + std::to_string(static_cast<int>(range->low)) + " to " +
                std::to_string(static_cast<int>(range->high));
        return false;
    }
    kept = StoredText(def, stored) +
           (range ? " is outside " + GivenNumberText(range->low) + " to " +
                        GivenNumberText(range->high)
                  : std::string(" is not a number")) +
           "; set to " + StoredText(def, inRange);
    stored = inRange;
    return true;
}

// The stored values of the whole value for the parameter; false with the reason.
bool StoredValues(const ParamDef& def, const ParamValue& value, std::vector<PB2Value>& out,
                  std::deque<std::wstring>& texts, std::string& error,
                  std::vector<std::string>* kept = nullptr) {
    const ParamType2 base = BaseType(def.type);
    if (base == TYPE_BITMAP) {
        error = "is a bitmap parameter, which cannot be set by name";
        return false;
    }
    if (IsTabType(def.type)) {
        auto entries = Entries(value);
        if (!entries) {
            error = "takes " + ParamKindText(def.type);
            return false;
        }
        // A table of fixed size keeps its count, such as one switch per line set id.
        if ((def.flags & P_VARIABLE_SIZE) == 0 &&
            entries->size() != static_cast<std::size_t>(def.tab_size)) {
            error = "takes a list of exactly " + std::to_string(def.tab_size) + " entries";
            return false;
        }
        for (std::size_t i = 0; i < entries->size(); ++i) {
            auto stored = Stored(base, (*entries)[i], texts);
            if (!stored) {
                error = "entry " + std::to_string(i) + " must be " + KindOf(base).one;
                return false;
            }
            std::string why, note;
            if (!KeptInRange(def, *stored, why, note)) {
                error = "entry " + std::to_string(i) + " " + why;
                return false;
            }
            if (kept && !note.empty()) kept->push_back("entry " + std::to_string(i) + ": " + note);
            out.push_back(*stored);
        }
        return true;
    }
    auto single = Single(value);
    auto stored = single ? Stored(base, *single, texts) : std::nullopt;
    if (!stored) {
        error = "takes " + ParamKindText(def.type);
        return false;
    }
    std::string note;
    if (!KeptInRange(def, *stored, error, note)) return false;
    if (kept && !note.empty()) kept->push_back(note);
    out.push_back(*stored);
    return true;
}

template <typename Match>
const ParamDef* FindParam(Animatable* owner, Match match) {
    for (int i = 0; owner && i < owner->NumParamBlocks(); ++i) {
        IParamBlock2* pb = owner->GetParamBlock(i);
        ParamBlockDesc2* desc = pb ? pb->GetDesc() : nullptr;
        for (int j = 0; desc && j < desc->Count(); ++j)
            if (match(*desc->GetParamDefByIndex(j))) return desc->GetParamDefByIndex(j);
    }
    return nullptr;
}

}  // namespace

std::string ParamKindText(int type) {
    const ParamType2 base = BaseType(type);
    return IsTabType(type) ? std::string("a list of ") + KindOf(base).many : KindOf(base).one;
}

IParamBlock2* FindBlockByName(Animatable* owner, std::wstring_view block) {
    if (!owner) return nullptr;
    for (int i = 0; i < owner->NumParamBlocks(); ++i) {
        IParamBlock2* pb = owner->GetParamBlock(i);
        if (pb && pb->GetDesc() && SameName(pb->GetDesc()->int_name, block)) return pb;
    }
    return nullptr;
}

const ParamDef* FindParamByName(IParamBlock2* block, std::wstring_view param) {
    ParamBlockDesc2* desc = block ? block->GetDesc() : nullptr;
    for (int i = 0; desc && i < desc->Count(); ++i)
        if (SameName(desc->GetParamDefByIndex(i)->int_name, param))
            return desc->GetParamDefByIndex(i);
    return nullptr;
}

const ParamDef* FindOwnersRefParam(Animatable* owner, int refNo) {
    return FindParam(owner, [&](const ParamDef& def) {
        return (def.flags & P_OWNERS_REF) != 0 && def.ref_no == refNo;
    });
}

const ParamDef* FindSubMtlParam(Animatable* owner, int subNo) {
    return FindParam(owner, [&](const ParamDef& def) {
        return (def.flags & P_OWNERS_REF) != 0 && def.type == TYPE_MTL && def.sub_no == subNo;
    });
}

bool IsPartClass(Animatable* object) {
    ClassDesc* cd = ClassDirectory::Instance().FindClass(object->SuperClassID(), object->ClassID());
    return cd && !cd->IsPublic();
}

bool SameClass(Animatable* a, Animatable* b) {
    return a->SuperClassID() == b->SuperClassID() && a->ClassID() == b->ClassID();
}

ReferenceTarget* HeldInSlot(ReferenceMaker* owner, const ParamDef& def) {
    return owner && (def.flags & P_OWNERS_REF) != 0 ? owner->GetReference(def.ref_no) : nullptr;
}

bool SlotTakes(ReferenceMaker* owner, const ParamDef& def, ReferenceTarget* target, int tabIndex) {
    if (!def.validator) return true;
    PB2Value v;
    v.r = target;
    return def.validator->Validate(v, owner, def.ID, tabIndex) != FALSE;
}

bool FitsParam(const ParamDef& def, const ParamValue& value, std::string& error) {
    std::vector<PB2Value> stored;
    std::deque<std::wstring> texts;
    return StoredValues(def, value, stored, texts, error);
}

bool SetParamByName(Animatable* owner, std::wstring_view block, std::wstring_view param,
                    const ParamValue& value, std::string& error, std::vector<std::string>* kept) {
    IParamBlock2* pb = FindBlockByName(owner, block);
    if (!pb) {
        error = "no parameter block \"" + host::ToUtf8(block) + "\"";
        return false;
    }
    const ParamDef* def = FindParamByName(pb, param);
    if (!def) {
        error = "no parameter " + QuotedParam(block, param);
        return false;
    }
    std::vector<PB2Value> stored;
    std::deque<std::wstring> texts;
    std::string why;
    if (!StoredValues(*def, value, stored, texts, why, kept)) {
        error = QuotedParam(block, param) + " " + why;
        return false;
    }
    bool ok = false;
    if (IsTabType(def->type)) {
        const int count = static_cast<int>(stored.size());
        ok = pb->SetCount(def->ID, 0) == 0 &&
             (count == 0 || pb->AppendValues(def->ID, count, stored) >= 0);
        // An owner that keeps fewer (a toon material's zones) states its limit so.
        if (ok && pb->Count(def->ID) < count) {
            error = QuotedParam(block, param) + " takes at most " +
                    std::to_string(pb->Count(def->ID)) + " entries";
            return false;
        }
    } else {
        ok = pb->SetPB2Value(def->ID, 0, stored.front()) != FALSE;
    }
    if (!ok) {
        error = "cannot set " + QuotedParam(block, param);
        return false;
    }
    return true;
}

}  // namespace lintrahost
