#pragma once
// The plug-in's seam to the stand-in host (frame/host_seam.h includes it, and nothing else
// of the plug-in may): what the stand-in answers under names of its own where the real
// host has no single call of the same use. A build for the real host puts its own header
// of this name on the include path, answering them through the SDK.

#include "host/plugin/plugin_seam.h"
