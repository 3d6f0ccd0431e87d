#include "frame/host_version.h"

ULONG Lnt4HostSdkVersion() { return 0x42682C00; }  // 3ds Max 2015
