#pragma once
// Texture utilities: noise and MapSampler.

#include "host/base/noise.h"
#include "host/shade/map_sampler.h"
