#pragma once
// TimeValue, Class_ID, SClass_ID and Interface_ID.

#include "host/base/max_types.h"
