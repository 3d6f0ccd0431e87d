#pragma once
// IMaterialViewportShading, a material's viewport shading models.

#include "host/shade/material_viewport_shading.h"
