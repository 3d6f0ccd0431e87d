#pragma once
// IReshadeFragment, the interactive renderer's reshading fragments.

#include "host/shade/reshading.h"
