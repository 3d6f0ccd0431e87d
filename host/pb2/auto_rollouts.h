#pragma once
// The automatic rollouts of a class: one command-panel parameter map per block whose
// descriptor asks for a rollout (P_AUTO_UI without P_NO_AUTO_ROLLOUT), made from the
// descriptor's dialog and title ids in the class's module. These are the services a class
// descriptor offers its objects' BeginEditParams and EndEditParams.

#include "host/base/win_types.h"
#include "host/pb2/param_types.h"

class Animatable;
class ClassDesc2;
class Interface;
class IParamMap2;
class ParamBlockDesc2;
class ParamMap2UserDlgProc;
class ReferenceMaker;

namespace host {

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
