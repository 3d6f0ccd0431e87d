#pragma once
// The host's current time, as the plug-in's objects read it.

#include <maxtypes.h>

// The core interface's time; 0 before the host has one.
TimeValue CurrentTime();
