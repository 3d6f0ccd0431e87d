#pragma once
// IRefTargMonitor and RefTargMonitorRefMaker, watching a target without owning it.

#include "host/ref/indirect_reference.h"
