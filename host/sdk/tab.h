#pragma once
// Tab, the host's resizable table.

#include "host/base/tab.h"
