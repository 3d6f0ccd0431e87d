#pragma once
// The colour manager of the host's user interface.

#include "host/ui/color_manager.h"
