#pragma once
// A modifier in the modify panel: as editing starts and stops, its dependents hear the
// begin-edit and display-on messages (the reverse at the end) over the current instant, and
// the being-edited flag that the viewport display reads follows.

#include <iparamm2.h>
#include <plugapi.h>
#include <windows.h>

class Animatable;
class IObjParam;
class Modifier;
class ParamBlockDesc2;

// Opens the class's automatic rollouts for mod. The block's rollout gets a new Proc as it
// opens; one kept open from another modifier of the class (shown answers which) is handed
// mod.
template <class Proc, class Mod>
void BeginModifierRollouts(Mod& mod, ParamBlockDesc2& block, ClassDesc2* desc, IObjParam* ip,
                           ULONG flags, Animatable* prev, Mod* (Proc::*shown)() const) {
    if (!desc->GetParamMap(&block)) desc->SetUserDlgProc(&block, new Proc(&mod));
    desc->BeginEditParams(ip, &mod, flags, prev);
    if (IParamMap2* map = desc->GetParamMap(&block))
        if (auto* proc = dynamic_cast<Proc*>(map->GetUserDlgProc());
            proc && (proc->*shown)() != &mod)
            proc->SetThing(&mod);
}

// Sends begin-edit and display-on, then sets the flag.
void NotifyModifierEditBegins(Modifier& mod, IObjParam* ip);

// While `kept` holds the interface of an edit: closes the class's automatic rollouts, clears
// `kept` and the flag, then sends end-edit and display-off. Without one only clears the flag.
void EndModifierEdit(Modifier& mod, ClassDesc2* desc, IObjParam*& kept, IObjParam* ip, ULONG flags,
                     Animatable* next);
