#pragma once
// The standard material and StdCubic.

#include "host/shade/std_cubic.h"
#include "host/shade/std_mtl.h"
