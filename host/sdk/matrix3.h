#pragma once
// Matrix3 and the vector functions beside it.

#include "host/base/matrix3.h"
