#pragma once
// What parameter blocks and descriptors tell the parameter maps (host/pb2 only).

#include "host/pb2/param_types.h"

class IParamBlock2;
class IParamMap2;
class ParamBlockDesc2;

namespace host::pb2_internal {

// A parameter of the block changed (id -1: all of them).
void BlockChanged(IParamBlock2* pb, ParamID id, int tabIndex);
// The block is being destroyed; its maps let go of it.
void BlockDeleted(IParamBlock2* pb);
void InvalidateDescUI(ParamBlockDesc2* desc, ParamID id, int tabIndex);
IParamMap2* MapOfBlock(IParamBlock2* pb, MapID id);
// The newest live map `id` on a block of the descriptor, or null.
IParamMap2* MapOfDesc(const ParamBlockDesc2* desc, MapID id);

}  // namespace host::pb2_internal
