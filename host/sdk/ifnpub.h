#pragma once
// Function publishing: FPInterface, its descriptors, values and parameters.

#include "host/pb2/function_publishing.h"
