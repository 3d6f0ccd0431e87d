#pragma once
// The host's window utilities: centring, 3D rectangles and the fixed font.

#include "host/ui/ui_helpers.h"
