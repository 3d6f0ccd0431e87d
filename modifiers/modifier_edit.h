#pragma once
// A modifier in the modify panel: as editing starts and stops, its dependents hear the
// begin-edit and display-on messages (the reverse at the end) over the current instant, and
// the being-edited flag that the viewport display reads follows.

#include "host/base/win_types.h"

class Animatable;
class ClassDesc2;
class IObjParam;
class Modifier;

// Sends begin-edit and display-on, then sets the flag.
void NotifyModifierEditBegins(Modifier& mod, IObjParam* ip);

// While `kept` holds the interface of an edit: closes the class's automatic rollouts, clears
// `kept` and the flag, then sends end-edit and display-off. Without one only clears the flag.
void EndModifierEdit(Modifier& mod, ClassDesc2* desc, IObjParam*& kept, IObjParam* ip, ULONG flags,
                     Animatable* next);
