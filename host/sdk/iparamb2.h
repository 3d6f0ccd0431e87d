#pragma once
// Parameter blocks: IParamBlock2, ParamBlockDesc2, ClassDesc2, parameter types, accessors,
// validators and PBBitmap.

#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/pb2/param_types.h"
#include "host/pb2/pb_accessor.h"
#include "host/pb2/pb_validator.h"
#include "host/render/pb_bitmap.h"
