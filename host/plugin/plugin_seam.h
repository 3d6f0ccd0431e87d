#pragma once
// What the stand-in offers the plug-in under names of its own, where the real host has no
// single call of the same use: the plug-in reaches these only through its host seam
// (frame/host_seam.h), which says what the real host offers in their place.

#include <cstddef>

#include "host/ref/reference_target.h"

class IRendParams;

namespace Lnt4HostSeam {

// The render effects dialog, for a rollout made without one.
IRendParams* RenderEffectsParams();

// Asks for large pages over the whole pages inside [p, p + bytes); only a hint.
void AdviseLargePages(void* p, std::size_t bytes);

// Keeps a target from being deleted while it lives, without becoming one of its
// dependents; on release the target goes if nothing references or keeps it.
using TargetKeepAlive = host::TargetKeepAlive;

}  // namespace Lnt4HostSeam
