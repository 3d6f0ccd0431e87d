#pragma once
// Function publishing: interfaces whose functions scripts call by name and the host
// calls by id. A description (FPInterfaceDesc) lists the functions, built from the same
// variable argument list as the host's; the object that answers them dispatches through
// its function map (BEGIN_FUNCTION_MAP ... END_FUNCTION_MAP), and callers reach it
// through Invoke. A static interface is its own description.
//
// Every loaded description registers itself in the process's registry and leaves it when
// destroyed, so unloading a library leaves no interface behind.

#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

#include "host/base/geom.h"
#include "host/base/max_array.h"
#include "host/base/max_types.h"
#include "host/base/tab.h"
#include "host/base/win_types.h"
#include "host/pb2/param_types.h"

class ClassDesc;
class FPInterfaceDesc;
class ReferenceTarget;

using FunctionID = short;
using FPStatus = int;
using StringResID = int;
using EnumID = short;

constexpr FPStatus FPS_FAIL = 0;
constexpr FPStatus FPS_OK = 1;
constexpr FPStatus FPS_NO_SUCH_FUNCTION = -1;

constexpr FunctionID FP_NO_FUNCTION = -1;

// Interface flags.
constexpr ULONG FP_MIXIN = 0x0001;           // implemented by the objects of a class
constexpr ULONG FP_CORE = 0x0004;            // listed among the host's core interfaces
constexpr ULONG FP_STATIC_METHODS = 0x0008;  // functions are called on the interface itself

// Passing-mode bits added to a type: by reference, by value (the value keeps a copy),
// by pointer.
constexpr int TYPE_BY_REF = 0x1000;
constexpr int TYPE_BY_VAL = 0x2000;
constexpr int TYPE_BY_PTR = 0x4000;

// A typed value passed to or returned from a published function. The field in use follows
// `type`: i for the integer kinds and TYPE_BOOL, f for the float kinds, p for TYPE_POINT3
// and TYPE_RGBA, s for strings, r for reference targets (nodes, materials, maps), r_tab
// for TYPE_REFTARG_TAB. A pointer loaded as it is stays the caller's; one loaded by value
// (TYPE_BY_VAL) points at a copy the value owns.
class FPValue {
public:
    ParamType2 type = TYPE_VOID;
    union {
        int i;
        float f;
        Point3* p;
        const MCHAR* s;
        ReferenceTarget* r;
        Tab<ReferenceTarget*>* r_tab;
    };

    FPValue() : i(0) {}
    FPValue(const FPValue& from) : i(0) { *this = from; }
    // Loads one value of the type, as Load does.
    FPValue(int type, ...);
    ~FPValue() = default;
    FPValue& operator=(const FPValue& sv);

    // Back to an empty TYPE_VOID value, dropping any copy it owns.
    void Free();
    void Init() { Free(); }
    // One value of paramType from the arguments: an int for the integer kinds and
    // TYPE_BOOL, a double for the float kinds, a pointer for the rest. An unknown type
    // loads nothing and leaves TYPE_VOID.
    void Load(int paramType, ...);
    // The same, with the value given through a pointer for every kind (int*, float*, ...).
    void LoadPtr(int paramType, ...);

private:
    friend class FPParams;
    // What Load and LoadPtr share; takes the va_list by reference because a va_list cannot
    // be handed back by value on every platform.
    void LoadFrom(int iType, va_list& ap, bool pointer);

    // Copies owned by a value loaded by value; the union points into them.
    struct Owned {
        Point3 point;
        std::wstring text;
        Tab<ReferenceTarget*> targets;
    };
    std::unique_ptr<Owned> owned;
};

// The arguments of one call.
class FPParams {
public:
    FPParams() = default;
    // `count` values, each given as a type and a value as FPValue::Load takes them.
    FPParams(int count, ...);
    void Load(int count, ...);
    int GetNumParams() { return static_cast<int>(params.length()); }
    // Null past the last parameter.
    FPValue* GetFPValue(int i);

    MaxSDK::Array<FPValue> params;

private:
    void LoadFrom(int count, va_list& ap);
};

// Base of everything GetInterface(Interface_ID) hands out.
class BaseInterface {
public:
    virtual ~BaseInterface() = default;
    virtual Interface_ID GetID() { return Interface_ID(); }
    // Another interface of the same object; none by default.
    virtual BaseInterface* GetInterface(Interface_ID /*id*/) { return nullptr; }
};

// The generic ids every function-published interface, and every mixin, answers with itself.
inline constexpr Interface_ID FPINTERFACE_ID(0x6E2A0C01, 0x1F55D2A0);
inline constexpr Interface_ID FPMIXININTERFACE_ID(0x6E2A0C02, 0x1F55D2A0);

class FPInterface : public BaseInterface {
public:
    virtual FPInterfaceDesc* GetDesc() = 0;
    Interface_ID GetID() override;

    // Calls function fid of the description. FPS_NO_SUCH_FUNCTION, leaving `result`
    // untouched, when the description has no such function; FPS_FAIL, calling nothing,
    // when the arguments are fewer than its parameters or of other types.
    virtual FPStatus Invoke(FunctionID fid, TimeValue t = 0, FPParams* params = nullptr);
    virtual FPStatus Invoke(FunctionID fid, FPParams* params) { return Invoke(fid, 0, params); }
    virtual FPStatus Invoke(FunctionID fid, TimeValue t, FPValue& result,
                            FPParams* params = nullptr);
    virtual FPStatus Invoke(FunctionID fid, FPValue& result, FPParams* params = nullptr) {
        return Invoke(fid, 0, result, params);
    }
    // The id of the function with this exact internal name; FP_NO_FUNCTION when none.
    virtual FunctionID FindFn(const MCHAR* name);

protected:
    // What the function map generates; nothing by default.
    virtual FPStatus _dispatch_fn(FunctionID /*fid*/, TimeValue /*t*/, FPValue& /*result*/,
                                  FPParams* /*p*/) {
        return FPS_NO_SUCH_FUNCTION;
    }
};

// An interface implemented by the objects of a class; it answers its class's description.
class FPMixinInterface : public FPInterface {
public:
    BaseInterface* GetInterface(Interface_ID id) override {
        return id == FPINTERFACE_ID || id == FPMIXININTERFACE_ID ? this : nullptr;
    }
};

class FPParamDef {
public:
    std::wstring internal_name;
    StringResID description = 0;
    ParamType2 type = TYPE_VOID;
    EnumID enumID = -1;
    USHORT flags = 0;
};

class FPFunctionDef {
public:
    FPFunctionDef() = default;
    FPFunctionDef(const FPFunctionDef&) = delete;
    FPFunctionDef& operator=(const FPFunctionDef&) = delete;
    ~FPFunctionDef();

    FunctionID ID = FP_NO_FUNCTION;
    std::wstring internal_name;
    StringResID description = 0;
    USHORT flags = 0;
    ParamType2 result_type = TYPE_VOID;
    EnumID enumID = -1;
    Tab<FPParamDef*> params;  // owned
    short keyparms = 0;
};

// A description is built from a list ending in p_end: for each function its id, internal
// name, description string id, result type, flags and parameter count, then for each
// parameter its internal name, description string id and type. Descriptions with
// properties, enumerations or parameter options are not read by the stand-in.
class FPInterfaceDesc : public FPInterface {
public:
    // An empty description, registered once load_descriptor fills it.
    FPInterfaceDesc() = default;
    FPInterfaceDesc(Interface_ID id, const MCHAR* int_name, StringResID descr, ClassDesc* cd,
                    ULONG flag, ...);
    FPInterfaceDesc(const FPInterfaceDesc&) = delete;
    FPInterfaceDesc& operator=(const FPInterfaceDesc&) = delete;
    // Leaves the registry and its class descriptor.
    ~FPInterfaceDesc() override;

    FPInterfaceDesc* GetDesc() override { return this; }
    Interface_ID GetID() override { return ID; }

    // Binds the interface to a class descriptor (listed in its interfaces); moves it from
    // a previous one. Null unbinds.
    void SetClassDesc(ClassDesc* i_cd);
    // Null for an id the description does not have.
    FPFunctionDef* GetFnDef(FunctionID fid);

    Interface_ID ID;
    std::wstring internal_name;
    StringResID description = 0;
    ClassDesc* cd = nullptr;
    USHORT flags = 0;
    Tab<FPFunctionDef*> functions;  // owned, in declaration order

protected:
    void load_descriptor(Interface_ID id, const MCHAR* int_name, StringResID descr, ClassDesc* cd,
                         USHORT flag, va_list ap);
};

// A static interface: the description and the interface in one object.
class FPStaticInterface : public FPInterfaceDesc {};

// The constructors a static interface class declares to take its description's list.
#define DECLARE_DESCRIPTOR(_cls)                                                                   \
    _cls() {}                                                                                      \
    _cls(Interface_ID id, const MCHAR* name, StringResID descr, ClassDesc* cd, ULONG flags, ...) { \
        va_list ap;                                                                                \
        va_start(ap, flags);                                                                       \
        load_descriptor(id, name, descr, cd, static_cast<USHORT>(flags), ap);                      \
        va_end(ap);                                                                                \
    }

// The function map: an interface class lists, between BEGIN_FUNCTION_MAP and
// END_FUNCTION_MAP, each function id with the member it calls. FN_n return a value of the
// result type, VFN_n nothing; the parameters are named by their types.
#define TYPE_INT_FIELD(_v) ((_v).i)
#define TYPE_BOOL_FIELD(_v) ((_v).i)
#define TYPE_FLOAT_FIELD(_v) ((_v).f)
#define TYPE_POINT3_FIELD(_v) ((_v).p)
#define TYPE_STRING_FIELD(_v) ((_v).s)
#define TYPE_REFTARG_FIELD(_v) ((_v).r)
#define TYPE_REFTARG_TAB_FIELD(_v) ((_v).r_tab)
#define FP_FIELD(_type, _v) (_type##_FIELD(_v))

#define BEGIN_FUNCTION_MAP                                                                      \
public:                                                                                         \
    FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override { \
        (void)t;                                                                                \
        (void)result;                                                                           \
        (void)p;                                                                                \
        FPStatus status = FPS_OK;                                                               \
        switch (fid) {
#define END_FUNCTION_MAP               \
    default:                           \
        status = FPS_NO_SUCH_FUNCTION; \
        }                              \
        return status;                 \
        }

#define FN_0(_fid, _rtype, _f)     \
    case _fid:                     \
        result.Load(_rtype, _f()); \
        break;
#define FN_1(_fid, _rtype, _f, _p1)                           \
    case _fid:                                                \
        result.Load(_rtype, _f(FP_FIELD(_p1, p->params[0]))); \
        break;
#define FN_2(_fid, _rtype, _f, _p1, _p2)                                                   \
    case _fid:                                                                             \
        result.Load(_rtype, _f(FP_FIELD(_p1, p->params[0]), FP_FIELD(_p2, p->params[1]))); \
        break;
#define VFN_0(_fid, _f) \
    case _fid:          \
        _f();           \
        break;
#define VFN_1(_fid, _f, _p1)             \
    case _fid:                           \
        _f(FP_FIELD(_p1, p->params[0])); \
        break;

namespace host {

// The registered description with this id, or null.
FPInterfaceDesc* FindInterfaceDesc(Interface_ID id);
// The registered core interface (FP_CORE) with this exact internal name, as a script
// names it; null when there is none.
FPInterfaceDesc* FindCoreInterface(const wchar_t* name);
int InterfaceDescCount();
// Invokes a registered interface: FPS_NO_SUCH_FUNCTION when the interface is not
// registered or has no such function.
FPStatus InvokeInterface(Interface_ID id, FunctionID fid, TimeValue t, FPValue& result,
                         FPParams* params);

}  // namespace host
