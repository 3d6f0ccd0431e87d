#pragma once
// What a modifier's edit session tells the scene: its dependents hear that editing began
// (and that the modifier's display is on) or ended, over the current instant, and the host's
// being-edited flag follows.

#include "host/base/max_types.h"

class Modifier;

void MarkModifierEditBegun(Modifier& mod, TimeValue t);
void MarkModifierEditEnded(Modifier& mod, TimeValue t);
