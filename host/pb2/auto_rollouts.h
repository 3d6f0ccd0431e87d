#pragma once
// The automatic rollouts of a class: one command-panel parameter map per block whose
// descriptor asks for a rollout (P_AUTO_UI without P_NO_AUTO_ROLLOUT), made from the
// descriptor's dialog and title ids in the class's module. These are the services a class
// descriptor offers its objects' BeginEditParams and EndEditParams.

#include "host/base/win_types.h"
#include "host/pb2/param_types.h"
#include "host/render/effect_param_dlg.h"
#include "host/shade/param_dlg.h"

class Animatable;
class ClassDesc2;
class Interface;
class IMtlParams;
class IParamMap2;
class IRendParams;
class ParamBlockDesc2;
class ParamMap2UserDlgProc;
class ReferenceMaker;
class ReferenceTarget;

// The automatic rollouts of one object in the render dialog or the material editor: one
// parameter map per block whose descriptor asks for a rollout. Deleting the dialog destroys
// the maps (and their procedures). GetMap answers the first such block's map; the others are
// reached through their blocks (IParamBlock2::GetMap).
class IAutoEParamDlg : public EffectParamDlg {
public:
    virtual IParamMap2* GetMap() = 0;
};

class IAutoMParamDlg : public ParamDlg {
public:
    virtual IParamMap2* GetMap() = 0;
    // A secondary dialog shown with the rollouts (a map's coordinates rollout): it follows the
    // master's time, reload and activation, is pointed at a new object through that object's
    // SetDlgThing, and is deleted (DeleteThis) with the master.
    virtual void AddDlg(ParamDlg* dlg) = 0;
};

namespace host {

// Made by ClassDesc2::CreateParamDialogs and ClassDesc2::CreateParamDlgs; null without a
// descriptor or object. SetThing switches every map to the new object's block and hands the
// object to each map's procedure.
IAutoEParamDlg* CreateAutoEffectParamDlg(ClassDesc2* cd, IRendParams* ip, ReferenceTarget* obj);
IAutoMParamDlg* CreateAutoMtlParamDlg(ClassDesc2* cd, HWND hwMtlEdit, IMtlParams* ip,
                                      ReferenceTarget* obj);

// Shows the rollouts of obj's blocks. A rollout still open for the same descriptor (the
// previous object was of the same class) is switched to obj's block instead of made anew.
void BeginAutoRollouts(ClassDesc2* cd, Interface* ip, ReferenceMaker* obj, ULONG flags,
                       Animatable* prev);
// Closes the class's rollouts (their procedures are deleted with them).
void EndAutoRollouts(ClassDesc2* cd, Interface* ip, ReferenceMaker* obj, ULONG flags,
                     Animatable* next);
// The procedure of the descriptor's rollout: given to the open map (which owns it from
// then on), or kept for the next rollout made when none is open.
void SetAutoRolloutDlgProc(ParamBlockDesc2* desc, ParamMap2UserDlgProc* proc);
// The open automatic rollout of a descriptor, or null.
IParamMap2* AutoRolloutMap(ParamBlockDesc2* desc);

}  // namespace host
