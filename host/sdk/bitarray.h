#pragma once
// BitArray.

#include "host/base/bit_array.h"
