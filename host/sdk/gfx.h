#pragma once
// The viewport's graphics window.

#include "host/scene/viewport.h"
