#pragma once
// The path configuration manager.

#include "host/core/path_config_mgr.h"
