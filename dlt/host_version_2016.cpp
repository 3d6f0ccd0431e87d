#include "frame/host_version.h"

ULONG Lnt4HostSdkVersion() { return 0x46502E00; }  // 3ds Max 2016
