#pragma once
// Class descriptors: what the host knows of a scene class before it has an object of it.
// A plug-in derives one global descriptor per class from ClassDesc2 and hands them out
// through LibClassDesc. Descriptors are borrowed by the host; the plug-in owns them.

#include <vector>

#include "host/base/max_types.h"
#include "host/base/win_types.h"
#include "host/pb2/param_types.h"

class ActionTable;
class Animatable;
class IObjParam;
class IParamMap2;
class ParamMap2UserDlgProc;
class FPInterface;
class IAutoEParamDlg;
class IAutoMParamDlg;
class IMtlParams;
class IRendParams;
class IParamBlock2;
class ParamBlockDesc2;
class ReferenceMaker;
class ReferenceTarget;
class SpecialFX;

using BlockID = short;

// The host's answer to InitialRollupPageState when a descriptor does not override it:
// every rollup page open.
constexpr DWORD DefaultRollupPageState = 0x7fffffff;

class ClassDesc {
public:
    ClassDesc() = default;
    ClassDesc(const ClassDesc&) = delete;
    ClassDesc& operator=(const ClassDesc&) = delete;
    virtual ~ClassDesc();

    virtual int IsPublic() = 0;
    // A new object; `loading` is TRUE when the scene loader creates it to read it back.
    virtual void* Create(BOOL loading = FALSE) = 0;
    virtual const MCHAR* ClassName() = 0;
    virtual SClass_ID SuperClassID() = 0;
    virtual Class_ID ClassID() = 0;
    virtual const MCHAR* Category() = 0;
    virtual BOOL OkToCreate() { return TRUE; }
    virtual DWORD InitialRollupPageState() { return DefaultRollupPageState; }
    // Scripting name; null when the class has none.
    virtual const MCHAR* InternalName() { return nullptr; }
    virtual HINSTANCE HInstance() { return nullptr; }
    virtual int NumActionTables() { return 0; }
    virtual ActionTable* GetActionTable(int) { return nullptr; }

    // Function-published interfaces bound to the class (FPInterfaceDesc::SetClassDesc).
    // Borrowed: each interface is owned by the module that declares it.
    void AddInterface(FPInterface* fpi);
    void RemoveInterface(FPInterface* fpi);
    int NumInterfaces() const { return static_cast<int>(interfaces.size()); }
    FPInterface* GetInterfaceAt(int i) const;
    FPInterface* GetInterface(Interface_ID id) const;

private:
    std::vector<FPInterface*> interfaces;
};

// The descriptor with parameter-block services. Block descriptors register here when
// they are built with this descriptor or bound to it later, in that order.
class ClassDesc2 : public ClassDesc {
public:
    ClassDesc2();
    ~ClassDesc2() override;

    // Every descriptor alive in the process, listed by a module or not (a class a module
    // makes only for its own objects, such as a material's internal shader), in the order
    // they were built: how a dump of stored data reaches the blocks of unlisted classes.
    static std::vector<ClassDesc2*> Alive();

    virtual int NumParamBlockDescs() { return static_cast<int>(pbDescs.size()); }
    // Null for an index out of range.
    virtual ParamBlockDesc2* GetParamBlockDesc(int i);
    ParamBlockDesc2* GetParamBlockDescByID(BlockID id) const;
    // Called by ParamBlockDesc2; a descriptor is listed once.
    void AddParamBlockDesc(ParamBlockDesc2* desc);
    void RemoveParamBlockDesc(ParamBlockDesc2* desc);

    // Builds every block whose descriptor has P_AUTO_CONSTRUCT and puts it into the
    // owner's reference slot the descriptor names (ReplaceReference).
    virtual void MakeAutoParamBlocks(ReferenceMaker* owner);
    // Resets each of the object's blocks made from this class's descriptors.
    void Reset(ReferenceTarget* obj, BOOL updateUI = TRUE, BOOL callSetHandlers = TRUE);

    // The automatic rollouts of obj's blocks in the render dialog or the material editor
    // (null ip: the stand-in's own); the caller deletes the answer through DeleteThis.
    IAutoEParamDlg* CreateParamDialogs(IRendParams* ip, SpecialFX* obj);
    IAutoMParamDlg* CreateParamDlgs(HWND hwMtlEdit, IMtlParams* ip, ReferenceTarget* obj);
    // Rollouts remember nothing between showings here, so there is nothing to restore.
    void RestoreRolloutState() {}

    // The command panel's automatic rollouts of obj's blocks (host/pb2/auto_rollouts.h):
    // shown by BeginEditParams, where an open rollout of this class is switched to obj;
    // closed by EndEditParams. GetParamMap answers the open rollout of a block descriptor
    // or null; SetUserDlgProc gives the open rollout its procedure, or keeps it for the
    // next rollout made.
    virtual void BeginEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags, Animatable* prev);
    virtual void EndEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags, Animatable* next);
    IParamMap2* GetParamMap(ParamBlockDesc2* pbd, MapID id = 0);
    void SetUserDlgProc(ParamBlockDesc2* pbd, ParamMap2UserDlgProc* proc = nullptr);

private:
    std::vector<ParamBlockDesc2*> pbDescs;
};
