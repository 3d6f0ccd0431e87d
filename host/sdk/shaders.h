#pragma once
// Shaders of the standard material.

#include "host/shade/shader.h"
