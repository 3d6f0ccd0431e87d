#pragma once
// Parameter maps: IParamMap2, their dialog procedures and the automatic rollouts.

#include "host/pb2/auto_rollouts.h"
#include "host/pb2/param_map2.h"
