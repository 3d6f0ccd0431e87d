#include "frame/module_seams.h"

// The SDK version constant of 3ds Max 2015.
ULONG Lnt4HostSdkVersion() {
    return 0x42682C00;
}

bool Lnt4HostHasViewportShaderManager() {
    return false;
}
