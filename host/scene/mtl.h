#pragma once
// The material type the node's material slot holds.

#include "host/shade/mtl.h"
