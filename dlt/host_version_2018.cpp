#include "frame/host_version.h"

ULONG Lnt4HostSdkVersion() { return 0x4E203200; }  // 3ds Max 2018
