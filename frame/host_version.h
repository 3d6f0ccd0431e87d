#pragma once
// What differs between the builds for the supported host versions. Each deliverable
// compiles exactly one of the dlt/host_version_<year>.cpp files.

#include "host/base/win_types.h"

// The host SDK's version constant that LibVersion reports.
ULONG Lnt4HostSdkVersion();
// Whether the host has viewport shader managers (none before 3ds Max 2016): without them the
// toon material answers the viewport's request for one with none.
bool Lnt4HostHasViewportShaderManager();
