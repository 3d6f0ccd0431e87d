#pragma once
// IUtilityPanel, opening utilities in the command panel.

#include "host/core/utility_panel.h"
