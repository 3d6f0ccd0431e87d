#pragma once
// What differs between the builds for the supported host versions. Each deliverable
// compiles exactly one of the dlt/host_version_<year>.cpp files.

#include "host/base/win_types.h"

// The host SDK's version constant that LibVersion reports.
ULONG Lnt4HostSdkVersion();
