#pragma once
// The macro recorder.

#include "host/core/macro_recorder.h"
