#pragma once
// The standard material, the multi/sub-object material and the reflect/refract map.

#include "host/shade/std_mat_interfaces.h"
