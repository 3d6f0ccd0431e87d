#pragma once
// IShaderManager and IShaderManagerCreator, a material's viewport shader.

#include "host/shade/shader_manager.h"
