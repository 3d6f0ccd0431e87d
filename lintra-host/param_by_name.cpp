#include "lintra-host/param_by_name.h"

#include "host/base/strings.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/ref/animatable.h"

namespace lintrahost {
namespace {

bool SameName(const wchar_t* a, std::wstring_view b) {
    return a && host::FoldCase(a) == host::FoldCase(b);
}

std::string Quoted(std::wstring_view block, std::wstring_view param) {
    return "\"" + host::ToUtf8(block) + "." + host::ToUtf8(param) + "\"";
}

}  // namespace

IParamBlock2* FindBlockByName(Animatable* owner, std::wstring_view block) {
    if (!owner) return nullptr;
    for (int i = 0; i < owner->NumParamBlocks(); ++i) {
        IParamBlock2* pb = owner->GetParamBlock(i);
        if (pb && pb->GetDesc() && SameName(pb->GetDesc()->InternalName(), block)) return pb;
    }
    return nullptr;
}

bool SetParamByName(Animatable* owner, std::wstring_view block, std::wstring_view param,
                    const ParamValue& value, std::string& error) {
    IParamBlock2* pb = FindBlockByName(owner, block);
    if (!pb) {
        error = "no parameter block \"" + host::ToUtf8(block) + "\"";
        return false;
    }
    ParamBlockDesc2* desc = pb->GetDesc();
    const ParamDef* def = nullptr;
    for (int i = 0; i < desc->Count() && !def; ++i)
        if (SameName(desc->GetParamDefByIndex(i)->internalName, param))
            def = desc->GetParamDefByIndex(i);
    if (!def) {
        error = "no parameter " + Quoted(block, param);
        return false;
    }
    const ParamType2 type = def->type;
    const ParamType2 base = BaseType(type);
    BOOL ok = FALSE;
    if (const auto* list = std::get_if<std::vector<ReferenceTarget*>>(&value)) {
        if (IsTabType(type) && IsRefType(base)) {
            const int count = static_cast<int>(list->size());
            ok = pb->SetCount(def->id, 0) == 0 &&
                 (count == 0 || pb->Append(def->id, count, list->data()) >= 0);
        }
    } else if (IsTabType(type)) {
        ok = FALSE;
    } else if (const auto* i = std::get_if<int>(&value)) {
        if (IsIntType(base)) ok = pb->SetValue(def->id, 0, *i);
        if (IsFloatType(base)) ok = pb->SetValue(def->id, 0, static_cast<float>(*i));
    } else if (const auto* f = std::get_if<float>(&value)) {
        if (IsFloatType(base)) ok = pb->SetValue(def->id, 0, *f);
    } else if (const auto* s = std::get_if<std::wstring>(&value)) {
        if (IsStringType(base)) ok = pb->SetValue(def->id, 0, *s);
    }
    if (!ok) {
        error = "cannot set " + Quoted(block, param) + " to a value of that kind";
        return false;
    }
    return true;
}

}  // namespace lintrahost
