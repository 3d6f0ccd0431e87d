#pragma once
// The undo system: Hold, RestoreObj and theHold.

#include "host/ref/hold.h"
