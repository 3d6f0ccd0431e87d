#pragma once
// The animatable layer under every reference maker: sub-animation tree, interfaces,
// class identity, parameter blocks and the animatable flags.

#include <cstdint>
#include <string>

#include "host/base/max_types.h"
#include "host/base/str_class.h"
#include "host/base/win_types.h"
#include "host/ref/ref_types.h"

class BaseInterface;         // function-publishing interfaces (host/pb2)
class IParamBlock2;          // host/pb2
class IObjParam;             // the core interface handed to edit sessions (host/core)
class ICustAttribContainer;  // host/ref/cust_attrib.h

class Animatable;

// What Animatable::EnumerateAllAnimatables calls for each live animatable; answering false
// ends the walk.
class EnumAnimList {
public:
    virtual ~EnumAnimList() = default;
    virtual bool proc(Animatable* theAnim) = 0;
};

// Names come back as std::wstring (the host's string type).
class Animatable {
public:
    Animatable();
    Animatable(const Animatable&) = delete;
    Animatable& operator=(const Animatable&) = delete;
    // Deletes the custom-attribute container and so lets go of its attributes.
    virtual ~Animatable();

    // The host deletes objects through this; the default deletes a heap object.
    virtual void DeleteThis();

    // Calls the list's proc for every animatable that exists (made and not yet destroyed),
    // in no particular order, until it answers false. Animatables made or destroyed during
    // the walk may or may not be visited; a destroyed one never is.
    static void EnumerateAllAnimatables(EnumAnimList& enumProcObject);

    virtual void GetClassName(MSTR& s) { s = L""; }
    virtual Class_ID ClassID() { return Class_ID(0, 0); }
    virtual SClass_ID SuperClassID() { return 0; }

    virtual int NumSubs() { return 0; }
    virtual Animatable* SubAnim(int /*i*/) { return nullptr; }
    virtual MSTR SubAnimName(int /*i*/) { return MSTR(); }

    virtual void* GetInterface(ULONG /*id*/) { return nullptr; }
    virtual BaseInterface* GetInterface(Interface_ID /*id*/) { return nullptr; }

    virtual int NumParamBlocks() { return 0; }
    virtual IParamBlock2* GetParamBlock(int /*i*/) { return nullptr; }
    virtual IParamBlock2* GetParamBlockByID(short /*id*/) { return nullptr; }

    virtual void BeginEditParams(IObjParam* /*ip*/, ULONG /*flags*/,
                                 Animatable* /*prev*/ = nullptr) {}
    virtual void EndEditParams(IObjParam* /*ip*/, ULONG /*flags*/, Animatable* /*next*/ = nullptr) {
    }

    // The object's custom attributes; null until allocated.
    ICustAttribContainer* GetCustAttribContainer() const { return custAttribs; }
    // Makes an empty container when there is none.
    void AllocCustAttribContainer();
    void DeleteCustAttribContainer();

    void SetAFlag(DWORD mask) { aflag |= mask; }
    void ClearAFlag(DWORD mask) { aflag &= ~mask; }
    BOOL TestAFlag(DWORD mask) const { return (aflag & mask) != 0 ? TRUE : FALSE; }
    DWORD GetAFlags() const { return aflag; }

private:
    DWORD aflag = 0;
    ICustAttribContainer* custAttribs = nullptr;  // owned; deleted through DeleteThis
};

namespace host {
// Animatables made since the process started, gone or not: what an operation costs in
// objects, throwaway ones included.
std::uint64_t AnimatablesMade();
}  // namespace host
