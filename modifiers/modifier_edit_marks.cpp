#include "modifiers/modifier_edit_marks.h"

#include "host/scene/modifier.h"

void MarkModifierEditBegun(Modifier& mod, TimeValue t) {
    mod.NotifyDependents(Interval(t, t), PART_ALL, REFMSG_BEGIN_EDIT);
    mod.NotifyDependents(Interval(t, t), PART_ALL, REFMSG_MOD_DISPLAY_ON);
    mod.SetAFlag(A_MOD_BEING_EDITED);
}

void MarkModifierEditEnded(Modifier& mod, TimeValue t) {
    mod.ClearAFlag(A_MOD_BEING_EDITED);
    mod.NotifyDependents(Interval(t, t), PART_ALL, REFMSG_END_EDIT);
    mod.NotifyDependents(Interval(t, t), PART_ALL, REFMSG_MOD_DISPLAY_OFF);
}
