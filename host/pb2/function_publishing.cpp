/*
 * Implements function publishing: values and argument lists are read from variable argument lists,
 * descriptions parse their function and parameter lists from the same kind of list and join a
 * process-wide registry, and FPInterface::Invoke checks a call's argument count and types against
 * the description before handing it to the function map's _dispatch_fn. An FPValue owns a copy
 * only when loaded with TYPE_BY_VAL, so copying one must re-point the union into the new copy. The
 * registry borrows its descriptions; each one leaves it and its class descriptor when destroyed.
 */
#include "host/pb2/function_publishing.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "host/pb2/param_block_desc2.h"
#include "host/plugin/class_desc.h"

namespace {

// Borrowed: each description is owned by the module that declares it and registers and
// unregisters itself.
std::vector<FPInterfaceDesc*>& PublishedInterfaces() {
    // A function-local static is built on first use, so a description constructed during another
    // module's static initialization still finds it ready.
    static std::vector<FPInterfaceDesc*> registry;
    return registry;
}

constexpr int PassingBits = TYPE_BY_REF | TYPE_BY_VAL | TYPE_BY_PTR;

// The type without its passing-mode bits.
ParamType2 PlainType(int type) {
    return static_cast<ParamType2>(type & ~PassingBits);
}

// Whether an argument of type `given` fills a parameter declared as `declared`.
bool Fills(int given, int declared) {
    // Only the plain types are compared, so a value loaded by value fills a by-reference parameter
    // of the same type; an int never fills a float parameter.
    return PlainType(given) == PlainType(declared);
}

}  // namespace

FPValue::FPValue(int type, ...) : i(0) {
    va_list ap;
    va_start(ap, type);
    LoadFrom(type, ap, false);
    va_end(ap);
}

FPValue& FPValue::operator=(const FPValue& sv) {
    if (this == &sv) return *this;
    type = sv.type;
    // Values that own nothing (numbers, borrowed pointers) are fully copied here; the re-pointing
    // below is needed because the union would otherwise point into sv's copy and dangle once sv is
    // freed.
    r_tab = sv.r_tab;  // copies the whole union: the widest member is a pointer
    owned = sv.owned ? std::make_unique<Owned>(*sv.owned) : nullptr;
    if (owned) {
        const ParamType2 plain = PlainType(type);
        if (plain == TYPE_REFTARG_TAB)
            r_tab = &owned->targets;
        else if (IsPoint3Type(plain))
            p = &owned->point;
        else if (IsStringType(plain))
            s = owned->text.c_str();
    }
    return *this;
}

void FPValue::Free() {
    // The union may point into the owned copy, so it is cleared at the same time.
    owned.reset();
    type = TYPE_VOID;
    r_tab = nullptr;
}

void FPValue::Load(int paramType, ...) {
    va_list ap;
    va_start(ap, paramType);
    LoadFrom(paramType, ap, false);
    va_end(ap);
}

void FPValue::LoadPtr(int paramType, ...) {
    va_list ap;
    va_start(ap, paramType);
    LoadFrom(paramType, ap, true);
    va_end(ap);
}

void FPValue::LoadFrom(int iType, va_list& ap, bool pointer) {
    // Freeing first drops any earlier copy, and an unsupported type then returns before the type
    // is set, leaving TYPE_VOID.
    Free();
    const ParamType2 plain = PlainType(iType);
    const bool byValue = (iType & TYPE_BY_VAL) != 0;
    // The pointer as given, or, loaded by value, a pointer to this value's copy of it.
    auto keep = [&](auto* given, auto Owned::*slot) {
        // A null pointer stays null with nothing allocated; without TYPE_BY_VAL the caller's
        // pointer is kept as it is.
        if (!byValue || given == nullptr) return given;
        owned = std::make_unique<Owned>();
        owned.get()->*slot = *given;
        return &(owned.get()->*slot);
    };
    if (IsTabType(plain)) {
        if (plain != TYPE_REFTARG_TAB) return;
        r_tab = keep(va_arg(ap, Tab<ReferenceTarget*>*), &Owned::targets);
    } else if (IsIntType(plain)) {
        // A bool travels as an int, so it is read through the same branch.
        i = pointer ? *va_arg(ap, int*) : va_arg(ap, int);
    } else if (IsFloatType(plain)) {
        // A float passed through variable arguments is promoted to double, so it is read as a
        // double and narrowed.
        f = pointer ? *va_arg(ap, float*) : static_cast<float>(va_arg(ap, double));
    } else if (IsPoint3Type(plain)) {
        p = keep(va_arg(ap, Point3*), &Owned::point);
    } else if (IsStringType(plain)) {
        const MCHAR* text = va_arg(ap, const MCHAR*);
        // A by-value string is copied into the owned wstring, and s points at that copy's buffer.
        if (byValue && text) {
            owned = std::make_unique<Owned>();
            owned->text = text;
            text = owned->text.c_str();
        }
        s = text;
    } else if (IsRefType(plain)) {
        r = va_arg(ap, ReferenceTarget*);
    } else {
        return;
    }
    // The passing bits are kept in type, so a later copy can still tell which pointer field refers
    // to an owned copy.
    type = static_cast<ParamType2>(iType);
}

FPParams::FPParams(int count, ...) {
    va_list ap;
    va_start(ap, count);
    LoadFrom(count, ap);
    va_end(ap);
}

void FPParams::Load(int count, ...) {
    // Load replaces the arguments instead of adding to them.
    params.removeAll();
    va_list ap;
    va_start(ap, count);
    LoadFrom(count, ap);
    va_end(ap);
}

void FPParams::LoadFrom(int count, va_list& ap) {
    for (int k = 0; k < count; ++k) {
        // Appending copies the value; the copy constructor re-points the stored element at its own
        // copy before this local is destroyed.
        FPValue value;
        const int type = va_arg(ap, int);
        value.LoadFrom(type, ap, false);
        params.append(value);
    }
}

FPValue* FPParams::GetFPValue(int i) {
    // The sign is checked before the cast, because -1 as size_t would become a huge index.
    return i >= 0 && static_cast<std::size_t>(i) < params.length()
               ? &params[static_cast<std::size_t>(i)]
               : nullptr;
}

Interface_ID FPInterface::GetID() {
    FPInterfaceDesc* d = GetDesc();
    return d ? d->ID : Interface_ID();
}

FPStatus FPInterface::Invoke(FunctionID fid, TimeValue t, FPParams* params) {
    // For callers that do not want the result; it is discarded.
    FPValue unused;
    return Invoke(fid, t, unused, params);
}

FPStatus FPInterface::Invoke(FunctionID fid, TimeValue t, FPValue& result, FPParams* params) {
    FPInterfaceDesc* d = GetDesc();
    FPFunctionDef* def = d ? d->GetFnDef(fid) : nullptr;
    if (!def) return FPS_NO_SUCH_FUNCTION;
    // The function map reads its arguments unchecked, so a call that does not fill every
    // parameter with a value of its type never reaches it.
    const int needed = def->params.Count();
    // For example, a function declaring two parameters called with one argument fails here; a
    // function with none accepts null params.
    if (needed > 0 && (!params || params->GetNumParams() < needed)) return FPS_FAIL;
    // Arguments beyond the declared count are ignored.
    for (int k = 0; k < needed; ++k)
        if (!Fills(params->params[static_cast<std::size_t>(k)].type, def->params[k]->type))
            return FPS_FAIL;
    return _dispatch_fn(fid, t, result, params);
}

FunctionID FPInterface::FindFn(const MCHAR* name) {
    FPInterfaceDesc* d = GetDesc();
    if (!d || !name) return FP_NO_FUNCTION;
    for (int k = 0; k < d->functions.Count(); ++k)
        if (d->functions[k]->internal_name == name) return d->functions[k]->ID;
    return FP_NO_FUNCTION;
}

FPFunctionDef::~FPFunctionDef() {
    for (int k = 0; k < params.Count(); ++k)
        delete params[k];
}

FPInterfaceDesc::FPInterfaceDesc(Interface_ID id, const MCHAR* int_name, StringResID descr,
                                 ClassDesc* classDesc, ULONG flag, ...) {
    va_list ap;
    va_start(ap, flag);
    load_descriptor(id, int_name, descr, classDesc, static_cast<USHORT>(flag), ap);
    va_end(ap);
}

void FPInterfaceDesc::load_descriptor(Interface_ID id, const MCHAR* int_name, StringResID descr,
                                      ClassDesc* classDesc, USHORT flag, va_list ap) {
    ID = id;
    // A null name is stored as an empty string, so lookups by name never compare against null.
    internal_name = int_name ? int_name : L"";
    description = descr;
    flags = flag;
    // Each function entry begins with its id; reading stops at the p_end tag.
    for (int tag = va_arg(ap, int); tag != p_end; tag = va_arg(ap, int)) {
        auto def = std::make_unique<FPFunctionDef>();
        def->ID = static_cast<FunctionID>(tag);
        const MCHAR* name = va_arg(ap, const MCHAR*);
        def->internal_name = name ? name : L"";
        def->description = va_arg(ap, int);
        def->result_type = static_cast<ParamType2>(va_arg(ap, int));
        def->flags = static_cast<USHORT>(va_arg(ap, int));
        const int count = va_arg(ap, int);
        for (int k = 0; k < count; ++k) {
            auto param = std::make_unique<FPParamDef>();
            const MCHAR* paramName = va_arg(ap, const MCHAR*);
            param->internal_name = paramName ? paramName : L"";
            param->description = va_arg(ap, int);
            param->type = static_cast<ParamType2>(va_arg(ap, int));
            // After release the Tab holds the only pointer; FPFunctionDef's destructor deletes it.
            FPParamDef* raw = param.release();
            def->params.Append(1, &raw);
        }
        FPFunctionDef* raw = def.release();
        functions.Append(1, &raw);
    }
    // Checked so a description loaded twice appears in the registry once.
    if (std::find(PublishedInterfaces().begin(), PublishedInterfaces().end(), this) ==
        PublishedInterfaces().end())
        PublishedInterfaces().push_back(this);
    SetClassDesc(classDesc);
}

FPInterfaceDesc::~FPInterfaceDesc() {
    // Unbinding first means no class descriptor keeps listing a description that is being
    // destroyed.
    SetClassDesc(nullptr);
    std::erase(PublishedInterfaces(), this);
    for (int k = 0; k < functions.Count(); ++k)
        delete functions[k];
}

void FPInterfaceDesc::SetClassDesc(ClassDesc* i_cd) {
    // Rebinding to the same descriptor does nothing, so it is never added to its list twice.
    if (cd == i_cd) return;
    if (cd) cd->RemoveInterface(this);
    cd = i_cd;
    if (cd) cd->AddInterface(this);
}

FPFunctionDef* FPInterfaceDesc::GetFnDef(FunctionID fid) {
    for (int k = 0; k < functions.Count(); ++k)
        if (functions[k]->ID == fid) return functions[k];
    return nullptr;
}

namespace host {

FPInterfaceDesc* FindInterfaceDesc(Interface_ID id) {
    // Linear search; with duplicate ids the earliest registered description wins.
    for (FPInterfaceDesc* d : PublishedInterfaces())
        if (d->ID == id) return d;
    return nullptr;
}

FPInterfaceDesc* FindCoreInterface(const wchar_t* name) {
    if (!name) return nullptr;
    for (FPInterfaceDesc* d : PublishedInterfaces())
        if ((d->flags & FP_CORE) != 0 && d->internal_name == name) return d;
    return nullptr;
}

int InterfaceDescCount() {
    return static_cast<int>(PublishedInterfaces().size());
}

FPStatus InvokeInterface(Interface_ID id, FunctionID fid, TimeValue t, FPValue& result,
                         FPParams* params) {
    FPInterfaceDesc* d = FindInterfaceDesc(id);
    // An unregistered id reports the same status as a missing function.
    return d ? d->Invoke(fid, t, result, params) : FPS_NO_SUCH_FUNCTION;
}

}  // namespace host
