#pragma once
// The gamma manager.

#include "host/ui/gamma_mgr.h"
