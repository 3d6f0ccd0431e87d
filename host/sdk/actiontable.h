#pragma once
// Action tables, action items and callbacks, and the action manager.

#include "host/core/action_manager.h"
#include "host/core/action_table.h"
