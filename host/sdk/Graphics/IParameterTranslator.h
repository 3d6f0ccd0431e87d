#pragma once
// IParameterTranslator, the viewport shader's parameter translation.

#include "host/shade/parameter_translator.h"
