#include "frame/host_version.h"

ULONG Lnt4HostSdkVersion() { return 0x4A383000; }  // 3ds Max 2017
