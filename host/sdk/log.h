#pragma once
// LogSys, the host's log.

#include "host/core/log_sys.h"
