#include "modifiers/modifier_edit.h"

#include <iparamm2.h>
#include <maxapi.h>
#include <object.h>

namespace {

Interval CurrentInstant(IObjParam* ip) {
    const TimeValue t = ip ? ip->GetTime() : 0;
    return Interval(t, t);
}

}  // namespace

void NotifyModifierEditBegins(Modifier& mod, IObjParam* ip) {
    const Interval now = CurrentInstant(ip);
    mod.NotifyDependents(now, PART_ALL, REFMSG_BEGIN_EDIT);
    mod.NotifyDependents(now, PART_ALL, REFMSG_MOD_DISPLAY_ON);
    mod.SetAFlag(A_MOD_BEING_EDITED);
}

void EndModifierEdit(Modifier& mod, ClassDesc2* desc, IObjParam*& kept, IObjParam* ip, ULONG flags,
                     Animatable* next) {
    if (!kept) {
        mod.ClearAFlag(A_MOD_BEING_EDITED);
        return;
    }
    desc->EndEditParams(ip, &mod, flags, next);
    kept = nullptr;
    const Interval now = CurrentInstant(ip);
    mod.ClearAFlag(A_MOD_BEING_EDITED);
    mod.NotifyDependents(now, PART_ALL, REFMSG_END_EDIT);
    mod.NotifyDependents(now, PART_ALL, REFMSG_MOD_DISPLAY_OFF);
}
