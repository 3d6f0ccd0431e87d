#pragma once
// Function publishing: interfaces whose functions scripts call by name and the host
// calls by id. A description (FPInterfaceDesc) lists the functions; the object that
// answers them overrides Dispatch. A static interface is its own description.
//
// Every description registers itself in the process's registry when built and leaves it
// when destroyed, so unloading a library leaves no interface behind.

#include <initializer_list>
#include <string>
#include <vector>

#include "host/base/geom.h"
#include "host/base/max_types.h"
#include "host/base/tab.h"
#include "host/pb2/param_types.h"

class ClassDesc;
class FPInterfaceDesc;
class ReferenceTarget;

using FunctionID = short;
using FPStatus = int;

constexpr FPStatus FPS_FAIL = 0;
constexpr FPStatus FPS_OK = 1;
constexpr FPStatus FPS_NO_SUCH_FUNCTION = -1;

// Interface flags.
constexpr ULONG FP_MIXIN = 0x0001;           // implemented by the objects of a class
constexpr ULONG FP_CORE = 0x0004;            // listed among the host's core interfaces
constexpr ULONG FP_STATIC_METHODS = 0x0008;  // functions are called on the interface itself

// A typed value passed to or returned from a published function. The field in use follows
// `type` as in PB2Value (TYPE_BOOL in i, TYPE_REFTARG in r, ...).
struct FPValue {
    ParamType2 type = TYPE_VOID;
    int i = 0;
    float f = 0.0f;
    Point3 p{};
    std::wstring s{};
    ReferenceTarget* r = nullptr;
    std::vector<ReferenceTarget*> rtab{};  // TYPE_REFTARG_TAB

    void LoadInt(int v) { *this = FPValue{.type = TYPE_INT, .i = v}; }
    void LoadBool(bool v) { *this = FPValue{.type = TYPE_BOOL, .i = v ? 1 : 0}; }
    void LoadFloat(float v) { *this = FPValue{.type = TYPE_FLOAT, .f = v}; }
    void LoadRefTarg(ReferenceTarget* v) { *this = FPValue{.type = TYPE_REFTARG, .r = v}; }
};

struct FPParams {
    Tab<FPValue> params;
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
    // Calls function `fid`; FPS_NO_SUCH_FUNCTION for an id this interface does not have,
    // leaving `result` untouched.
    virtual FPStatus Dispatch(FunctionID /*fid*/, TimeValue /*t*/, FPValue& /*result*/,
                              FPParams* /*params*/) {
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

struct FPParamDef {
    const wchar_t* internalName = L"";
    int descriptionId = 0;
    ParamType2 type = TYPE_VOID;
};

struct FPFunctionDef {
    FunctionID id = -1;
    const wchar_t* internalName = L"";
    int descriptionId = 0;
    ParamType2 resultType = TYPE_VOID;
    int flags = 0;
    std::vector<FPParamDef> params{};
};

class FPInterfaceDesc : public FPInterface {
public:
    FPInterfaceDesc(Interface_ID id, const wchar_t* internalName, int descriptionId, ClassDesc* cd,
                    ULONG flags, std::initializer_list<FPFunctionDef> functions);
    FPInterfaceDesc(const FPInterfaceDesc&) = delete;
    FPInterfaceDesc& operator=(const FPInterfaceDesc&) = delete;
    // Leaves the registry and its class descriptor.
    ~FPInterfaceDesc() override;

    FPInterfaceDesc* GetDesc() override { return this; }
    Interface_ID GetID() override { return id; }

    Interface_ID ID() const { return id; }
    const wchar_t* InternalName() const { return internalName; }
    int DescriptionId() const { return descriptionId; }
    ULONG Flags() const { return flags; }
    ClassDesc* GetClassDesc() const { return cd; }
    // Binds the interface to a class descriptor (listed in its interfaces); moves it from
    // a previous one. Null unbinds.
    void SetClassDesc(ClassDesc* classDesc);

    int NumFunctions() const { return static_cast<int>(functions.size()); }
    const FPFunctionDef* GetFunctionByIndex(int i) const;
    const FPFunctionDef* GetFunction(FunctionID fid) const;
    // Exact, case-sensitive name; null when missing.
    const FPFunctionDef* FindFunction(const wchar_t* name) const;

private:
    Interface_ID id;
    const wchar_t* internalName;
    int descriptionId;
    ClassDesc* cd = nullptr;
    ULONG flags;
    std::vector<FPFunctionDef> functions;
};

// A static interface: the description and the interface in one object.
class FPStaticInterface : public FPInterfaceDesc {
public:
    using FPInterfaceDesc::FPInterfaceDesc;
};

namespace host {

// The registered description with this id, or null.
FPInterfaceDesc* FindInterfaceDesc(Interface_ID id);
// The registered core interface (FP_CORE) with this exact internal name, as a script
// names it; null when there is none.
FPInterfaceDesc* FindCoreInterface(const wchar_t* name);
int InterfaceDescCount();
// Dispatches on a registered interface: FPS_NO_SUCH_FUNCTION when the interface is not
// registered or has no such function.
FPStatus InvokeInterface(Interface_ID id, FunctionID fid, TimeValue t, FPValue& result,
                         FPParams* params);

}  // namespace host
